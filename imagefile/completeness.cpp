// Whether an image file is cut short: a few reads at known places, through
// the walks over its container.
#include "completeness.h"

#include "containers/jpegsegments.h"
#include "containers/pngchunks.h"
#include "containers/psdsections.h"
#include "containers/tiffdirectory.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>

namespace dimvaro::completeness {

using namespace containers;

namespace {

constexpr qint64 block = 64 * 1024;

const QByteArray endOfImage("\xff\xd9", 2);

// The entropy of the bytes, in bits a byte: near 8 for compressed data,
// much less for text, tables of numbers or padding.
double entropy(QByteArrayView bytes)
{
    std::array<qsizetype, 256> counts{};
    for (const char c : bytes)
        ++counts[static_cast<std::uint8_t>(c)];
    double bits = 0;
    for (const qsizetype count : counts) {
        if (count > 0) {
            const double p = double(count) / double(bytes.size());
            bits -= p * std::log2(p);
        }
    }
    return bits;
}

// Whether `bytes`, the last of a JPEG file, read as the coded data of a
// scan: compressed (an entropy near 8 bits a byte, as a photo's scan has,
// where text or a table of numbers has far less); every 0xFF byte (after
// any fill bytes, 0xFF too) followed by a 0 (a stuffed byte), by a restart
// marker, or by a marker whose segment comes between the scans of a
// progressive file, which is passed over, where other compressed data,
// a movie, has 0xFF bytes followed by anything; and at least a few stuffed
// bytes or restart markers, which coded data of any length has.
bool readsAsCodedData(QByteArrayView bytes)
{
    constexpr double compressed = 7.0;
    if (entropy(bytes) < compressed)
        return false;
    const auto at = [&](qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); };
    const qsizetype n = bytes.size();
    int stuffed = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (at(i) != 0xFF)
            continue;
        qsizetype code = i + 1;
        while (code < n && at(code) == 0xFF)
            ++code;
        if (code == n)
            break; // cut right after a 0xFF
        const std::uint8_t marker = at(code);
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++stuffed;
        } else if (marker == 0xC4 || marker == 0xCC || marker == 0xDA || marker == 0xDB || marker == 0xDD
                   || marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF)) {
            // Tables, a scan header, a comment: its length, then its data.
            if (code + 2 >= n)
                break;
            const qsizetype length = qFromBigEndian<quint16>(bytes.data() + code + 1);
            if (length < 2)
                return false;
            code += length;
        } else {
            return false;
        }
        i = code;
    }
    constexpr int fewest = 4;
    return stuffed >= fewest;
}

// The values of a SHORT or LONG field, read from `bytes`, its value whole.
std::vector<qint64> unsignedValues(const QByteArray &bytes, const TiffEntry &entry, const TiffByteOrder &order)
{
    const int size = tiffTypeSize(entry.type);
    std::vector<qint64> values;
    values.reserve(entry.count);
    for (qsizetype at = 0; at + size <= bytes.size(); at += size)
        values.push_back(size == 2 ? order.u16(bytes.constData() + at) : order.u32(bytes.constData() + at));
    return values;
}

} // namespace

bool jpegCutShort(Source &source, qint64 scanData)
{
    const qint64 size = source.size();
    if (source.read(size - 2, 2) == endOfImage)
        return false;

    // Zeros at the end set aside: padding after the end marker, as some
    // cameras write, or where a cut file was filled out.
    qint64 end = size;
    while (end > scanData) {
        const qint64 start = std::max(scanData, end - block);
        const auto bytes = source.read(start, end - start);
        if (!bytes)
            return false;
        qsizetype kept = bytes->size();
        while (kept > 0 && bytes->at(kept - 1) == '\0')
            --kept;
        end = start + kept;
        if (kept > 0)
            break;
    }
    if (end - scanData < 2)
        return true; // no coded data at all
    if (source.read(end - 2, 2) == endOfImage)
        return false;

    // Something appended after the marker.
    const auto tail = source.read(size - std::min<qint64>(size, 16), std::min<qint64>(size, 16));
    if (!tail || jpegEndsWithTrailerWithOffsets(*tail))
        return false;
    const qint64 from = std::max(scanData, end - jpegEndMarkerReach);
    if (jpegEndMarkerWithin(source, from, end) != false)
        return false;
    // No end marker after the first scan's header at all.
    if (from == scanData)
        return true;

    // Only the last bytes were looked through: a phone's movie appended
    // after the marker may be longer than that.
    const qint64 start = std::max(scanData, end - block);
    const auto last = source.read(start, end - start);
    return last && readsAsCodedData(*last);
}

bool pngCutShort(Source &source)
{
    // The end chunk: no data, and the CRC of its type alone.
    static const QByteArray endChunk("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    if (source.read(source.size() - endChunk.size(), endChunk.size()) == endChunk)
        return false;
    return !pngChunks(source, PngWalkEnd::End);
}

bool tiffCutShort(Source &source)
{
    const auto start = source.read(0, 8);
    const auto header = start ? tiffHeader(*start) : std::nullopt;
    if (!header)
        return false;
    const TiffByteOrder &order = header->order;
    // The first directory itself cut short; its link to the next one, which
    // some writers leave out after the last, is not needed.
    const auto first = tiffDirectory(source, header->firstDirectory, order, TiffLink::Skipped);
    if (!first)
        return true;
    // Strips, or tiles: where each lies, and how long it is.
    constexpr std::uint16_t pieces[][2] = {{273, 279}, {324, 325}};
    for (const auto &[offsetsTag, lengthsTag] : pieces) {
        const TiffEntry *offsetsEntry = first->find(offsetsTag);
        const TiffEntry *lengthsEntry = first->find(lengthsTag);
        if (!offsetsEntry || !lengthsEntry)
            continue;
        const auto wholeNumbers = [](const TiffEntry &e) { return e.type == tiffShort || e.type == tiffLong; };
        if (!wholeNumbers(*offsetsEntry) || !wholeNumbers(*lengthsEntry))
            return false;
        const auto offsetBytes = tiffValue(source, *offsetsEntry, order);
        const auto lengthBytes = tiffValue(source, *lengthsEntry, order);
        if (!offsetBytes || !lengthBytes)
            return true; // the lists themselves lie past the end
        const std::vector<qint64> offsets = unsignedValues(*offsetBytes, *offsetsEntry, order);
        const std::vector<qint64> lengths = unsignedValues(*lengthBytes, *lengthsEntry, order);
        qint64 reach = 0;
        for (size_t i = 0; i < std::min(offsets.size(), lengths.size()); ++i)
            reach = std::max(reach, offsets[i] + lengths[i]);
        return reach > source.size();
    }
    return false;
}

bool webpCutShort(Source &source)
{
    const auto header = source.read(0, 12);
    return header && 8 + qint64(qFromLittleEndian<quint32>(header->constData() + 4)) > source.size();
}

bool bmpCutShort(Source &source, const BmpHeader &header)
{
    constexpr std::uint32_t rgb = 0, rle8 = 1, rle4 = 2, bitFields = 3, alphaBitFields = 6;
    // OS/2 2.x's 64-byte header numbers its compressions otherwise (3 is
    // Huffman coding there).
    constexpr std::uint32_t os2Header = 64;
    const qint64 pixels = header.pixelsOffset;
    if (header.infoSize == os2Header && header.compression != rgb)
        return false;
    switch (header.compression) {
    case rgb:
    case bitFields:
    case alphaBitFields: {
        if (header.bitsPerPixel == 0)
            return false;
        // Rows padded to 4 bytes; by division, as a header's product may not
        // fit in 64 bits.
        const qint64 row = (header.width * header.bitsPerPixel + 31) / 32 * 4;
        const qint64 room = source.size() - pixels;
        return room < 0 || header.height > room / row;
    }
    case rle8:
    case rle4: {
        // The size of the coded pixels, which the header must give for them.
        constexpr qint64 imageSizeOffset = 34;
        if (header.infoSize < 40)
            return false;
        const auto imageSize = source.read(imageSizeOffset, 4);
        return imageSize && pixels + qint64(qFromLittleEndian<quint32>(imageSize->constData())) > source.size();
    }
    default:
        return false;
    }
}

bool psdCutShort(Source &source)
{
    const auto sections = psdSections(source);
    if (!sections)
        return false;
    const PsdHeader &header = sections->header;
    // The layer and mask information: its length, then the layers' own
    // length. Only a document without layers is looked at further.
    const auto layers = source.read(sections->layerAndMaskOffset(), 8);
    if (!layers)
        return false;
    const quint32 layersLength = qFromBigEndian<quint32>(layers->constData());
    if (layersLength >= 4 && qFromBigEndian<quint32>(layers->constData() + 4) != 0)
        return false;
    // The image data: its compression, then its rows, channel after channel.
    const qint64 imageData = sections->layerAndMaskOffset() + 4 + layersLength;
    const auto compression = source.read(imageData, 2);
    if (!compression)
        return true;
    const qint64 rows = qint64(header.channels) * header.height;
    switch (qFromBigEndian<quint16>(compression->constData())) {
    case 0: {
        const qint64 row = (qint64(header.width) * header.depth + 7) / 8;
        const qint64 room = source.size() - (imageData + 2);
        return room < 0 || (row > 0 && rows > room / row);
    }
    case 1: {
        // PackBits: the length of each row coded, then the rows.
        const qint64 table = imageData + 2;
        if (table + rows * 2 > source.size())
            return true;
        qint64 coded = 0;
        for (qint64 at = 0; at < rows * 2; at += block) {
            const auto lengths = source.read(table + at, std::min(block, rows * 2 - at));
            if (!lengths)
                return true;
            for (qsizetype i = 0; i + 2 <= lengths->size(); i += 2)
                coded += qFromBigEndian<quint16>(lengths->constData() + i);
        }
        return table + rows * 2 + coded > source.size();
    }
    default:
        return false;
    }
}

} // namespace dimvaro::completeness
