#pragma once

// Image files cut short in their image data, as a card pulled out of a
// camera or a download stopped leaves them, and the whole files they come
// from. The pictures are noise, the same at every run, so that their data
// is as large and as random as a photo's.

#include "containerfixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace cutfiles {

using fixtures::be16;
using fixtures::be32;
using fixtures::le16;
using fixtures::le32;

// The size of the pictures cutFile() and wholeFile() make.
inline constexpr QSize pictureSize(300, 200);

// Colour noise of `size`, the same at every run.
inline QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::uint64_t state = 0x9e3779b97f4a7c15;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            line[x] = qRgb(int(state >> 56), int(state >> 48) & 0xff, int(state >> 40) & 0xff);
        }
    }
    return image;
}

// `image` as Qt writes it in `format` ("jpeg", "png", "tiff", "webp", "bmp"),
// at its default quality or at `quality`.
inline QByteArray encoded(const QImage &image, const char *format, bool progressive = false, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// A greyscale TIFF of noise, uncompressed, its directory right after the
// header and its pixels after that, as cameras and scanners write it (Qt
// writes the directory last): in strips of 16 rows, or in tiles of 16 × 16.
inline QByteArray tiffWithPixelsLast(QSize size, bool tiled)
{
    const QImage grey = noise(size).convertToFormat(QImage::Format_Grayscale8);
    const int w = size.width(), h = size.height();
    constexpr int side = 16;
    // The pieces' bytes, in order.
    QList<QByteArray> pieces;
    if (tiled) {
        for (int ty = 0; ty < h; ty += side) {
            for (int tx = 0; tx < w; tx += side) {
                QByteArray tile(side * side, '\0');
                for (int y = 0; y < side && ty + y < h; ++y)
                    for (int x = 0; x < side && tx + x < w; ++x)
                        tile[y * side + x] = char(grey.constScanLine(ty + y)[tx + x]);
                pieces << tile;
            }
        }
    } else {
        for (int sy = 0; sy < h; sy += side) {
            QByteArray strip;
            for (int y = sy; y < std::min(h, sy + side); ++y)
                strip.append(reinterpret_cast<const char *>(grey.constScanLine(y)), w);
            pieces << strip;
        }
    }
    struct Entry
    {
        quint16 tag, type;
        QList<quint32> values;
    };
    const auto count = quint32(pieces.size());
    QList<quint32> offsets, lengths;
    QList<Entry> entries{{256, 4, {quint32(w)}}, {257, 4, {quint32(h)}}, {258, 3, {8}}, {259, 3, {1}},
                         {262, 3, {1}}};
    // Offsets filled in below, once the directory's length is known.
    if (tiled) {
        entries << Entry{277, 3, {1}} << Entry{322, 3, {side}} << Entry{323, 3, {side}}
                << Entry{324, 4, QList<quint32>(count)} << Entry{325, 4, QList<quint32>(count)};
    } else {
        entries << Entry{273, 4, QList<quint32>(count)} << Entry{277, 3, {1}} << Entry{278, 4, {side}}
                << Entry{279, 4, QList<quint32>(count)};
    }
    const quint32 directoryEnd = 8 + 2 + quint32(entries.size()) * 12 + 4;
    const quint32 arrays = directoryEnd;             // offsets, then lengths
    const quint32 pixels = arrays + 2 * count * 4;
    quint32 at = pixels;
    for (const QByteArray &piece : pieces) {
        offsets << at;
        lengths << quint32(piece.size());
        at += quint32(piece.size());
    }
    QByteArray file = QByteArray("II*\0", 4) + le32(8) + le16(quint16(entries.size()));
    for (Entry &entry : entries) {
        file += le16(entry.tag) + le16(entry.type) + le32(quint32(entry.values.size()));
        const bool isOffsets = entry.tag == 273 || entry.tag == 324;
        const bool isLengths = entry.tag == 279 || entry.tag == 325;
        if (isOffsets || isLengths) {
            file += le32(count == 1 ? (isOffsets ? offsets[0] : lengths[0]) : arrays + (isLengths ? count * 4 : 0));
        } else {
            file += entry.type == 3 ? le16(quint16(entry.values[0])) + le16(0) : le32(entry.values[0]);
        }
    }
    file += le32(0);
    for (const QList<quint32> *list : {&offsets, &lengths})
        for (const quint32 value : *list)
            file += le32(value);
    for (const QByteArray &piece : pieces)
        file += piece;
    return file;
}

// A Photoshop document of noise without layers, as Photoshop saves a
// flattened picture: its image data, raw, is the picture.
inline QByteArray flatPsd(QSize size)
{
    const QImage image = noise(size);
    QByteArray file = QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(3) + be32(quint32(size.height()))
                      + be32(quint32(size.width())) + be16(8) + be16(3);
    file += be32(0) + be32(0) + be32(0); // no colour mode data, no resources, no layers
    file += be16(0);                     // raw
    for (int channel = 0; channel < 3; ++channel) {
        for (int y = 0; y < size.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < size.width(); ++x)
                file += char(channel == 0 ? qRed(line[x]) : channel == 1 ? qGreen(line[x]) : qBlue(line[x]));
        }
    }
    return file;
}

// A whole file of pictureSize() pixels with the suffix `suffix`: "jpg",
// "png", "tif" (its pixels after its directory), "webp", "bmp" or "psd" (no
// layers).
inline QByteArray wholeFile(const QString &suffix)
{
    if (suffix == u"tif")
        return tiffWithPixelsLast(pictureSize, false);
    if (suffix == u"psd")
        return flatPsd(pictureSize);
    const QByteArray format = suffix == u"jpg" ? QByteArray("jpeg") : suffix.toLatin1();
    return encoded(noise(pictureSize), format.constData());
}

// The same, cut short: its first 60 % of bytes.
inline QByteArray cutFile(const QString &suffix)
{
    const QByteArray whole = wholeFile(suffix);
    return whole.left(whole.size() * 6 / 10);
}

// The suffixes cutFile() knows, one for each type whose cut is told.
inline const QStringList cutSuffixes{u"jpg"_qs, u"png"_qs, u"tif"_qs, u"webp"_qs, u"bmp"_qs, u"psd"_qs};

} // namespace cutfiles
