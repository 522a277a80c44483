// Arbitrary bytes as the start of a BMP file and as a run of Photoshop image
// resource blocks: the two parses of headers the reader does itself, without
// a library (bmpheader.h, photoshop.h).
//
// Properties: no crash and no sanitizer report; a BMP header comes back only
// for bytes that start with "BM", with both sides of at least one pixel and
// no more than 2^31, and no resolution from a 12-byte header; the Photoshop
// record is found where a plain reference walk, in 64-bit arithmetic, finds
// it, and its 16 bytes lie within the input.

#include "fuzzinput.h"

#include "bmpheader.h"
#include "photoshop.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace dimvaro;

namespace {

// The walk photoshop.h describes, written plainly.
std::int64_t referenceOffset(const std::uint8_t *data, std::int64_t size)
{
    const auto be = [data](std::int64_t at, int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | data[at + i];
        return value;
    };
    std::int64_t at = 0;
    while (at + 7 <= size) {
        bool signature = false;
        for (const char *s : {"8BIM", "AgHg", "DCSR", "PHUT"})
            signature = signature || std::memcmp(data + at, s, 4) == 0;
        if (!signature)
            return -1;
        const std::uint64_t id = be(at + 4, 2);
        std::int64_t name = 1 + data[at + 6];
        name += name % 2;
        at += 6 + name;
        if (at + 4 > size)
            return -1;
        const auto length = static_cast<std::int64_t>(be(at, 4));
        at += 4;
        if (at + length > size)
            return -1;
        if (id == 0x03ED && length >= 16)
            return at;
        at += length + length % 2;
        if (at > size)
            return -1;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(length));
    const QString shown = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 64)).toByteArray().toHex());

    if (const auto header = bmp::readHeader(bytes)) {
        const QString size = QString::number(header->width) + u'x' + QString::number(header->height);
        FUZZ_CHECK(bytes.startsWith("BM"), shown, size);
        FUZZ_CHECK(header->width > 0 && header->height > 0, shown, size);
        FUZZ_CHECK(header->width <= 0x80000000LL && header->height <= 0x80000000LL, shown, size);
        FUZZ_CHECK(bytes.size() >= 18 && (bytes[14] != 12 || bytes[15] || bytes[16] || bytes[17]
                                          || (header->horizontal == 0 && header->vertical == 0)),
                   shown, size);
    }

    const auto found = photoshop::resolutionOffset(bytes);
    const std::int64_t offset = found ? *found : -1;
    const QString where = QString::number(offset);
    FUZZ_CHECK(offset == referenceOffset(data, static_cast<std::int64_t>(length)), shown, where);
    FUZZ_CHECK(offset < 0 || offset + photoshop::resolutionInfoSize <= bytes.size(), shown, where);
    return 0;
}
