#pragma once

// The folder the listing benchmarks read: small pictures as JPEG, PNG, TIFF
// (64 x 48, 300 dpi) and HEIC (the benchmarks' 48-megapixel photo, which
// libheif codes small), in turn.

#include "heiffiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <cstdio>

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

} // namespace dimvaro::bench
