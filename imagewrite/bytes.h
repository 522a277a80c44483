#pragma once

// Reading and writing the fixed-size integers of file headers, in either byte
// order. Every read takes its bounds from the caller's QByteArray: callers
// check the length first, these only index.

#include <QByteArray>

#include <cstdint>

namespace dimvaro::imagewrite::bytes {

inline std::uint8_t u8(const QByteArray &b, qsizetype i)
{
    return static_cast<std::uint8_t>(b[i]);
}

inline std::uint16_t u16(const QByteArray &b, qsizetype i, bool bigEndian)
{
    return bigEndian ? std::uint16_t(u8(b, i) << 8 | u8(b, i + 1)) : std::uint16_t(u8(b, i + 1) << 8 | u8(b, i));
}

inline std::uint32_t u32(const QByteArray &b, qsizetype i, bool bigEndian)
{
    const std::uint32_t high = u16(b, bigEndian ? i : i + 2, bigEndian);
    const std::uint32_t low = u16(b, bigEndian ? i + 2 : i, bigEndian);
    return high << 16 | low;
}

inline void put16(QByteArray &b, qsizetype i, std::uint16_t v, bool bigEndian)
{
    b[bigEndian ? i : i + 1] = char(v >> 8);
    b[bigEndian ? i + 1 : i] = char(v & 0xff);
}

inline void put32(QByteArray &b, qsizetype i, std::uint32_t v, bool bigEndian)
{
    put16(b, bigEndian ? i : i + 2, std::uint16_t(v >> 16), bigEndian);
    put16(b, bigEndian ? i + 2 : i, std::uint16_t(v & 0xffff), bigEndian);
}

inline QByteArray of16(std::uint16_t v, bool bigEndian)
{
    QByteArray b(2, '\0');
    put16(b, 0, v, bigEndian);
    return b;
}

inline QByteArray of32(std::uint32_t v, bool bigEndian)
{
    QByteArray b(4, '\0');
    put32(b, 0, v, bigEndian);
    return b;
}

} // namespace dimvaro::imagewrite::bytes
