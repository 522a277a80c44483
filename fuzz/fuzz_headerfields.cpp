// Arbitrary bytes as the start of a BMP file and as a run of Photoshop image
// resource blocks, walked by containers/bmpheader.h and containers/photoshop.h.
//
// Properties: no crash and no sanitizer report; a BMP header comes back only
// for bytes that start with "BM", with both sides of at least one pixel and
// no more than 2^31, and no resolution from a 12-byte header; the resource
// blocks listed start where a plain reference walk, in 64-bit arithmetic,
// finds blocks, each with its data within the input, and the Photoshop record
// is found where that walk finds it, its 16 bytes within the input.

#include "fuzzinput.h"

#include "containers/bmpheader.h"
#include "containers/photoshop.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace dimvaro;
using namespace dimvaro::containers;

namespace {

// The walk photoshop.h describes, written plainly: where each block starts,
// and where the record's data starts (-1 for none).
struct ReferenceWalk
{
    std::vector<std::int64_t> blocks;
    std::int64_t record = -1;
};

ReferenceWalk referenceWalk(const std::uint8_t *data, std::int64_t size)
{
    ReferenceWalk walk;
    const auto be = [data](std::int64_t at, int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | data[at + i];
        return value;
    };
    std::int64_t at = 0;
    while (at + 7 <= size) {
        bool signature = false;
        for (const char *s : {"8BIM", "MeSa", "AgHg", "DCSR", "PHUT"})
            signature = signature || std::memcmp(data + at, s, 4) == 0;
        if (!signature)
            break;
        const std::int64_t start = at;
        const std::uint64_t id = be(at + 4, 2);
        std::int64_t name = 1 + data[at + 6];
        name += name % 2;
        at += 6 + name;
        if (at + 4 > size)
            break;
        const auto length = static_cast<std::int64_t>(be(at, 4));
        at += 4;
        if (at + length > size)
            break;
        walk.blocks.push_back(start);
        if (walk.record < 0 && id == 0x03ED && length >= 16)
            walk.record = at;
        at += length + length % 2;
    }
    return walk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(length));
    const QString shown = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 64)).toByteArray().toHex());

    if (const auto header = bmpHeader(bytes)) {
        const QString size = QString::number(header->width) + u'x' + QString::number(header->height);
        FUZZ_CHECK(bytes.startsWith("BM"), shown, size);
        FUZZ_CHECK(header->width > 0 && header->height > 0, shown, size);
        FUZZ_CHECK(header->width <= 0x80000000LL && header->height <= 0x80000000LL, shown, size);
        FUZZ_CHECK(bytes.size() >= 18 && (bytes[14] != 12 || bytes[15] || bytes[16] || bytes[17]
                                          || (header->horizontal == 0 && header->vertical == 0)),
                   shown, size);
    }

    const ReferenceWalk reference = referenceWalk(data, static_cast<std::int64_t>(length));
    const std::vector<ImageResource> blocks = imageResources(bytes);
    const QString count = QString::number(blocks.size());
    FUZZ_CHECK(blocks.size() == reference.blocks.size(), shown, count);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const ImageResource &block = blocks[i];
        const QString at = QString::number(block.offset);
        FUZZ_CHECK(block.offset == reference.blocks[i], shown, at);
        FUZZ_CHECK(block.dataOffset + block.dataLength <= bytes.size() && block.end <= bytes.size(), shown, at);
        FUZZ_CHECK(i + 1 == blocks.size() || block.end == blocks[i + 1].offset, shown, at);
    }

    const auto found = resolutionInfoOffset(bytes);
    const std::int64_t offset = found ? *found : -1;
    const QString where = QString::number(offset);
    FUZZ_CHECK(offset == reference.record, shown, where);
    FUZZ_CHECK(offset < 0 || offset + resolutionInfoSize <= bytes.size(), shown, where);
    return 0;
}
