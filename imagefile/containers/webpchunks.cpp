// The walk over a WebP file's chunks.
#include "webpchunks.h"

#include <QtEndian>

#include <algorithm>

namespace dimvaro::containers {

std::optional<WebpChunks> webpChunks(Source &source)
{
    const auto header = source.read(0, 12);
    if (!header || !header->startsWith("RIFF") || header->sliced(8, 4) != "WEBP")
        return std::nullopt;
    WebpChunks walk;
    // The stored size counts what follows its own field, so the file ends 8 bytes past it: a
    // stored 1000 gives 1008.
    walk.riffEnd = 8 + qint64(qFromLittleEndian<quint32>(header->constData() + 4));
    const qint64 end = std::min(walk.riffEnd, source.size());
    // Each chunk takes at least 8 bytes: the walk ends.
    for (qint64 at = 12; at + 8 <= end;) {
        const auto head = source.read(at, 8);
        if (!head)
            return std::nullopt;
        WebpChunk chunk;
        chunk.offset = at;
        std::copy_n(head->constData(), 4, chunk.type.begin());
        chunk.size = qFromLittleEndian<quint32>(head->constData() + 4);
        // Only the data must lie within the RIFF size; its padding byte may fall past it.
        if (chunk.dataOffset() + chunk.size > walk.riffEnd)
            return std::nullopt;
        walk.chunks.push_back(chunk);
        // The chunk is kept, then the walk stops, so a file cut short still lists its last chunk.
        if (chunk.end() > source.size())
            break;
        at = chunk.end();
    }
    return walk;
}

} // namespace dimvaro::containers
