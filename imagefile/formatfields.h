#pragma once

// What the PNG and JPEG libraries read from a file's header: its pixel size
// and the resolution field of the format itself (PNG pHYs, JFIF density),
// which Exiv2 does not read.

#include <cstdint>
#include <cstdio>

namespace dimvaro::formatfields {

// The density units, in the formats' own numbering.
inline constexpr int pngPerMetre = 1;     // PNG pHYs; 0 is aspect ratio only
inline constexpr int jfifPerInch = 1;     // JFIF; 0 is aspect ratio only
inline constexpr int jfifPerCentimetre = 2;

struct Fields
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The density as stored, and its unit (above). All zero when the file
    // has no such field.
    std::uint32_t horizontal = 0;
    std::uint32_t vertical = 0;
    int unit = 0;
    // PNG: where the first chunk of image data starts, which libpng reached
    // when it stopped reading; the size of all that comes before it.
    long imageDataOffset = 0;
};

// Read with libpng up to the image data. False when libpng refuses the header.
bool readPng(std::FILE *file, Fields *fields) noexcept;

// Read with libjpeg up to the first scan. False when libjpeg refuses the header.
bool readJpeg(std::FILE *file, Fields *fields) noexcept;

} // namespace dimvaro::formatfields
