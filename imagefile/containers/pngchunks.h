#pragma once

// The chunks of a PNG file: each one's type, where it lies, how long its data
// is and where its checksum (CRC) sits. Offsets are from the start of the
// file, for the reader to read fields and for the writer to patch them.

#include "bytesource.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace dimvaro::containers {

inline constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);

struct PngChunk
{
    qint64 offset = 0;        // of its length field
    std::uint32_t length = 0; // of its data, at most 2^31 - 1
    std::array<char, 4> type{};

    bool is(QByteArrayView name) const { return QByteArrayView(type.data(), 4) == name; }
    qint64 typeOffset() const { return offset + 4; }
    qint64 dataOffset() const { return offset + 8; }
    qint64 crcOffset() const { return dataOffset() + length; }
    qint64 end() const { return crcOffset() + 4; }
};

// Where the walk stops: with the first image data chunk (IDAT), all that
// comes before the pixels, or with the end chunk (IEND).
enum class PngWalkEnd { FirstImageData, End };

// Walks the chunks of the PNG file in `source`: after the 8-byte signature,
// chunks of a 32-bit big-endian data length, a four-letter type, the data and
// a 32-bit CRC over type and data. The first chunk must be the header, IHDR.
// The walk lists every chunk up to and with the one it stops at; that one,
// with PngWalkEnd::FirstImageData, need only have its length and type within
// the source (a file cut short in its pixels still has all that comes before
// them), every other chunk lies whole within it. Empty when the source does
// not start with the signature, the first chunk is not IHDR, a length is
// over 2^31 - 1, a type is not four ASCII letters, a chunk runs past the end
// of the source, or the source ends before the chunk the walk stops at.
std::optional<std::vector<PngChunk>> pngChunks(Source &source, PngWalkEnd until);

// Whether the CRC stored after the chunk's data is the one of its type and
// data. False when they cannot be read.
bool pngCrcMatches(Source &source, const PngChunk &chunk);

} // namespace dimvaro::containers
