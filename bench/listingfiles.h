#pragma once

// The folders the listing benchmarks read: small pictures as JPEG, PNG, TIFF
// (64 x 48, 300 dpi) and HEIC (the benchmarks' smooth 48-megapixel picture,
// which libheif codes small), in turn; and photos as large as a phone's, HEIC
// and AVIF.

#include "heiffiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace dimvaro::bench {

// `count` files in `folder`, made beside it in `scratch`; their paths, or
// none when one could not be made.
inline QStringList makeListingFolder(const QString &scratch, const QString &folder, int count)
{
    QDir().mkpath(folder);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(120, 160, 200));
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const QString heic = scratch + u"/one.heic"_qs;
    if (!writeHeif(heic, heif_compression_HEVC)) {
        std::fprintf(stderr, "could not make a HEIC file\n");
        return {};
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const char *suffix = i % 4 == 0 ? "jpg" : i % 4 == 1 ? "png" : i % 4 == 2 ? "tif" : "heic";
        const QString path = folder + u"/%1.%2"_qs.arg(i, 5, 10, QChar(u'0')).arg(QString::fromLatin1(suffix));
        if (!(i % 4 == 3 ? QFile::copy(heic, path) : image.save(path))) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return {};
        }
        files << path;
    }
    return files;
}

// `count` names in `folder` for two 12-megapixel photos with grain (3.4 MB
// as HEIC, 3.5 MB as AVIF), made beside it in `scratch`: hard links to one
// and the other in turn, as many as a listing needs without as many
// encodings. Their paths, or none when one could not be made.
inline QStringList makePhotoFolder(const QString &scratch, const QString &folder, int count)
{
    QDir().mkpath(folder);
    const QString photos[] = {scratch + u"/photo.heic"_qs, scratch + u"/photo.avif"_qs};
    if (!writeHeif(photos[0], heif_compression_HEVC, photoPicture)
        || !writeHeif(photos[1], heif_compression_AV1, photoPicture)) {
        std::fprintf(stderr, "could not make the photos\n");
        return {};
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString &photo = photos[i % 2];
        const QString path = folder + u"/%1.%2"_qs.arg(i, 5, 10, QChar(u'0')).arg(photo.right(4));
        if (::link(QFile::encodeName(photo).constData(), QFile::encodeName(path).constData()) != 0) {
            std::fprintf(stderr, "could not link %s\n", qPrintable(path));
            return {};
        }
        files << path;
    }
    return files;
}

} // namespace dimvaro::bench
