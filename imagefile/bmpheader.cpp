/*
 * Reads a BMP file's opening bytes into a Header: it checks the "BM" signature, picks the layout
 * by the info header's size at offset 14, then takes width, height and, when that header has 40
 * bytes or more, both resolutions in counts per metre. Any start too short for its layout fails.
 */
#include "bmpheader.h"

#include <QtEndian>

namespace dimvaro::bmp {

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

std::optional<Header> readHeader(QByteArrayView start)
{
    constexpr qsizetype fileHeader = 14;
    // Eighteen bytes at least, so the info size itself can be read.
    if (start.size() < fileHeader + 4 || start[0] != 'B' || start[1] != 'M')
        return std::nullopt;
    const std::uint32_t infoSize = u32(start, fileHeader);
    Header header;
    // A 12-byte header stores unsigned 16-bit dimensions; 16 bytes or more store signed 32-bit
    // ones; sizes 13 to 15 or under 12 fail.
    if (infoSize == 12) {
        if (start.size() < fileHeader + 12)
            return std::nullopt;
        header.width = u16(start, 18);
        header.height = u16(start, 20);
    } else if (infoSize >= 16) {
        if (start.size() < fileHeader + 16)
            return std::nullopt;
        header.width = i32(start, 18);
        header.height = i32(start, 22); // in a qint64, turning INT32_MIN round is safe
        // A negative height, e.g. -480, is taken as 480.
        if (header.height < 0)
            header.height = -header.height;
        if (infoSize >= 40) {
            if (start.size() < fileHeader + 40)
                return std::nullopt;
            header.horizontal = perMetre(i32(start, 38));
            header.vertical = perMetre(i32(start, 42));
        }
    } else {
        return std::nullopt;
    }
    // A zero or negative width, or a zero dimension, gives no header.
    if (header.width <= 0 || header.height <= 0)
        return std::nullopt;
    return header;
}

} // namespace dimvaro::bmp
