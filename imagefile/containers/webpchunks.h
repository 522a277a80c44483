#pragma once

// The chunks of a WebP file, a RIFF container: "RIFF", the size of what
// follows as a 32-bit little-endian count, "WEBP", then chunks, each a
// four-letter type, the size of its data (32 bits, little-endian) and the
// data, padded to an even size. Offsets are from the start of the file.

#include "bytesource.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace dimvaro::containers {

struct WebpChunk
{
    qint64 offset = 0; // of its type
    std::array<char, 4> type{};
    std::uint32_t size = 0; // of its data, as stored

    bool is(QByteArrayView name) const { return QByteArrayView(type.data(), 4) == name; }
    qint64 dataOffset() const { return offset + 8; }
    // After its data's padding.
    qint64 end() const { return dataOffset() + size + (size & 1); }
};

struct WebpChunks
{
    // Where the RIFF size says the file ends: past the end of a file cut
    // short.
    qint64 riffEnd = 0;
    // In file order, every chunk whose 8-byte header lies within both the
    // RIFF size and the source. The last may run past the end of a file cut
    // short; every other lies whole within it, padding and all.
    std::vector<WebpChunk> chunks;
};

// Walks the chunks of the WebP file in `source`. Empty when it does not
// start with the RIFF header of a WebP, or a chunk runs past the RIFF size.
std::optional<WebpChunks> webpChunks(Source &source);

} // namespace dimvaro::containers
