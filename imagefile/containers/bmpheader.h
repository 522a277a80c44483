#pragma once

// The header of a BMP file: its size, its resolution and where its fields
// lie. A small parse of its own: Exiv2 0.27 reads the 12-byte header of OS/2
// and early Windows files with the layout of the 40-byte one (a 127 x 64
// picture comes out 4194431 x 524289), and no library reads the resolution
// without the pixels.

#include "bytesource.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace dimvaro::containers {

// How many bytes from the start of a file bmpHeader needs at most.
inline constexpr qsizetype bmpHeaderBytes = 14 + 40;

// Where the two resolution fields lie, in a header of 40 bytes and more.
inline constexpr qint64 bmpHorizontalResolutionOffset = 38;
inline constexpr qint64 bmpVerticalResolutionOffset = 42;

struct BmpHeader
{
    std::uint32_t pixelsOffset = 0; // where the pixels start, as stored
    std::uint32_t infoSize = 0;     // the info header's size: 12, or 16 and more
    qint64 width = 0;  // > 0
    qint64 height = 0; // > 0; a top-down file's negative height is turned round
    bool topDown = false;
    // With a header of 16 bytes and more; 0 when the header stops before them.
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    // Pixels per metre as stored, horizontal and vertical; 0 when the header
    // has no such field or declares none (0 or negative).
    std::uint32_t horizontal = 0;
    std::uint32_t vertical = 0;
};

// Reads the file header and the info header that follows it, all numbers
// little-endian (offsets from the start of the file):
//
//   0  "BM"            14  header size: 12, or 16 and more
//   2  file size       with a 12-byte header (OS/2 1.x, Windows 2.x):
//   6  reserved        18  width, 16 bits unsigned   20  height, 16 bits unsigned
//  10  pixels' offset      (no resolution)
//                      with 16 bytes and more (Windows 3.x BITMAPINFOHEADER
//                      and its V4 and V5 extensions, OS/2 2.x):
//                      18  width, 32 bits signed     22  height, 32 bits
//                          signed, negative when the rows run top-down
//                      26  planes, 16 bits           28  bits a pixel, 16 bits
//                      with 20 bytes and more:
//                      30  compression, 32 bits
//                      with 40 bytes and more:
//                      38  horizontal and 42 vertical pixels per metre,
//                          32 bits signed
//
// Empty when `start` is not a BMP, stops before a field the header size says
// it holds, has a header size under 12 or from 13 to 15, or a size of zero or
// less.
std::optional<BmpHeader> bmpHeader(QByteArrayView start);

// The same, from the first bmpHeaderBytes of `source` (or all of it when
// it is shorter).
std::optional<BmpHeader> bmpHeader(Source &source);

} // namespace dimvaro::containers
