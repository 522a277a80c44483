// Reading a BMP file's header.
#include "bmpheader.h"

#include <QtEndian>

#include <algorithm>

namespace dimvaro::containers {

namespace {

// Callers check that `at` + 4 (or + 2) lies within `bytes`.
std::uint32_t u32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

std::uint16_t u16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

qint32 i32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<qint32>(bytes.data() + at);
}

// A resolution field holds a signed count; zero or negative declares none.
std::uint32_t perMetre(qint32 stored)
{
    return stored > 0 ? static_cast<std::uint32_t>(stored) : 0;
}

} // namespace

std::optional<BmpHeader> bmpHeader(QByteArrayView start)
{
    constexpr qsizetype fileHeader = 14;
    // Eighteen bytes at least: the 14-byte file header plus the 4-byte info-header size at offset
    // 14, which decides every later field's layout.
    if (start.size() < fileHeader + 4 || start[0] != 'B' || start[1] != 'M')
        return std::nullopt;
    BmpHeader header;
    header.pixelsOffset = u32(start, 10);
    header.infoSize = u32(start, fileHeader);
    // The 12-byte layout keeps width, height and bits a pixel as 16-bit unsigned numbers at 18, 20
    // and 24 (planes at 22 are skipped), so it never marks a file top-down.
    if (header.infoSize == 12) {
        if (start.size() < fileHeader + 12)
            return std::nullopt;
        header.width = u16(start, 18);
        header.height = u16(start, 20);
        header.bitsPerPixel = u16(start, 24);
    } else if (header.infoSize >= 16) {
        // Thirty bytes cover width, height, planes and bits a pixel (bytes 18 to 29).
        if (start.size() < fileHeader + 16)
            return std::nullopt;
        header.width = i32(start, 18);
        header.height = i32(start, 22); // in a qint64, turning INT32_MIN round is safe
        // A stored height of -64 gives topDown true and a height of 64.
        header.topDown = header.height < 0;
        if (header.topDown)
            header.height = -header.height;
        header.bitsPerPixel = u16(start, 28);
        // A 16-byte header ends at byte 30, so compression stays 0 there; a longer header cut
        // short before byte 34 also leaves it 0 rather than failing.
        if (header.infoSize >= 20 && start.size() >= fileHeader + 20)
            header.compression = u32(start, 30);
        if (header.infoSize >= 40) {
            // The resolution fields end at byte 46, inside the 54 bytes bmpHeader(Source&) reads.
            if (start.size() < fileHeader + 40)
                return std::nullopt;
            header.horizontal = perMetre(i32(start, bmpHorizontalResolutionOffset));
            header.vertical = perMetre(i32(start, bmpVerticalResolutionOffset));
        }
    } else {
        return std::nullopt;
    }
    // Also rejects a negative width, which the 32-bit signed field can hold.
    if (header.width <= 0 || header.height <= 0)
        return std::nullopt;
    return header;
}

std::optional<BmpHeader> bmpHeader(Source &source)
{
    // A file shorter than 54 bytes is read whole; the view overload then rejects it if it stops
    // before a field it needs.
    const auto start = source.read(0, std::min<qint64>(source.size(), bmpHeaderBytes));
    return start ? bmpHeader(*start) : std::nullopt;
}

} // namespace dimvaro::containers
