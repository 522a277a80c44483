#pragma once

// What the header of a PNG or JPEG file says of itself, read by walking its
// chunks or segments: the pixel size and the resolution field of the format
// itself (PNG pHYs, JFIF density), which Exiv2 does not read; and from a JPEG
// file the Photoshop image resource blocks of its APP13 segments, which hold
// Photoshop's resolution. A file that a decoder would refuse before its
// pixels (a broken header, an unknown critical chunk, a coding process
// that libjpeg does not decode) gives nothing.

#include "containers/bytesource.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace dimvaro::formatfields {

// The density units, in the formats' own numbering.
inline constexpr int pngPerMetre = 1;     // PNG pHYs; 0 is aspect ratio only
inline constexpr int jfifPerInch = 1;     // JFIF; 0 is aspect ratio only
inline constexpr int jfifPerCentimetre = 2;

struct Fields
{
    std::uint32_t width = 0;  // > 0
    std::uint32_t height = 0; // > 0
    // The density as stored, and its unit (above). All zero when the file
    // has no such field.
    std::uint32_t horizontal = 0;
    std::uint32_t vertical = 0;
    int unit = 0;
    // PNG: where the first chunk of image data starts; the size of all that
    // comes before it. JPEG: where the coded data of the first scan starts,
    // right after its header.
    qint64 imageDataOffset = 0;
    // Whether the header holds EXIF, or may: a JPEG APP1 Exif segment; a
    // PNG eXIf chunk, or a text chunk, in which some writers put EXIF.
    bool mayHoldExif = false;
    // JPEG: the image resource blocks of every APP13 "Photoshop 3.0" segment
    // before the first scan, joined in order (a block may go on in the next
    // segment). Empty when there are none.
    QByteArray photoshopResources;
};

// A PNG file up to its first image data chunk. The header chunk (IHDR) must
// be 13 bytes with a correct CRC, a size of 1 to 2^31 - 1 a side and a valid
// colour type and bit depth; the critical chunks before the image data must
// be IHDR and one PLTE with correct CRCs, PLTE there for a palette image. The
// first pHYs chunk of 9 bytes with a correct CRC gives the density.
std::optional<Fields> readPng(containers::Source &source);

// A JPEG file up to its first scan. One frame header (SOF0, SOF1, SOF2, SOF9
// or SOF10: the coding processes libjpeg decodes) must come before the scan,
// with a size of 1 to 65500 a side, 1 to 10 components and 8 or 12 bits a
// sample (the sampling factors of 8-bit ones 1 to 4); the scan header must
// name 1 to 4 components. The last JFIF segment of at least 14 bytes gives
// the density.
std::optional<Fields> readJpeg(containers::Source &source);

} // namespace dimvaro::formatfields
