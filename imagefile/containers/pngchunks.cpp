// The walk over a PNG file's chunks, and their checksums (zlib's CRC-32).
#include "pngchunks.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace dimvaro::containers {

namespace {

bool isLetter(char c)
{
    // A plain ASCII range test, so no locale can widen what counts as a letter.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::optional<std::vector<PngChunk>> pngChunks(Source &source, PngWalkEnd until)
{
    if (source.read(0, pngSignature.size()) != pngSignature)
        return std::nullopt;
    std::vector<PngChunk> chunks;
    // Every chunk takes at least 12 bytes: the walk ends.
    for (qint64 at = pngSignature.size();;) {
        const auto head = source.read(at, 8);
        if (!head)
            return std::nullopt;
        PngChunk chunk;
        chunk.offset = at;
        chunk.length = qFromBigEndian<quint32>(head->constData());
        std::copy_n(head->constData() + 4, 4, chunk.type.begin());
        // A length above 2^31 - 1, a type with anything but letters, or a first chunk other than
        // IHDR all make the whole walk fail, not just end it.
        if (chunk.length > 0x7fffffffu || !std::all_of(chunk.type.begin(), chunk.type.end(), isLetter)
            || (chunks.empty() && !chunk.is("IHDR")))
            return std::nullopt;
        // `last` marks the chunk the walk stops at: the first IDAT or IEND, as chosen.
        const bool last = chunk.is(until == PngWalkEnd::FirstImageData ? "IDAT" : "IEND");
        // Every chunk must fit whole, CRC included, except a stopping IDAT. For example, a chunk
        // at 33 with length 100 ends at 33 + 8 + 100 + 4 = 145.
        if (!(last && until == PngWalkEnd::FirstImageData) && chunk.end() > source.size())
            return std::nullopt;
        chunks.push_back(chunk);
        if (last)
            return chunks;
        at = chunk.end();
    }
}

bool pngCrcMatches(Source &source, const PngChunk &chunk)
{
    const auto stored = source.read(chunk.crcOffset(), 4);
    if (!stored)
        return false;
    // The data is read in pieces, whatever its length.
    constexpr qint64 piece = 1 << 20;
    // zlib's starting CRC value.
    uLong crc = crc32(0, nullptr, 0);
    // The CRC covers the type and the data, from typeOffset up to crcOffset; the length field is
    // left out.
    for (qint64 at = chunk.typeOffset(); at < chunk.crcOffset(); at += piece) {
        const auto bytes = source.read(at, std::min(piece, chunk.crcOffset() - at));
        if (!bytes)
            return false;
        // Each piece is at most 1 MiB, so its size fits uInt.
        crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes->constData()), uInt(bytes->size()));
    }
    // The stored CRC is big-endian, whatever the host order.
    return crc == qFromBigEndian<quint32>(stored->constData());
}

} // namespace dimvaro::containers
