#pragma once

// What the PNG and JPEG libraries read from a file's header: its pixel size
// and the resolution field of the format itself (PNG pHYs, JFIF density),
// which Exiv2 does not read; and from a JPEG file the Photoshop image
// resource blocks of its APP13 segments, which hold Photoshop's resolution.

#include <cstdint>
#include <cstdio>
#include <string>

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
    // JPEG: the image resource blocks of every APP13 "Photoshop 3.0" segment
    // before the first scan, joined in order (a block may go on in the next
    // segment). Empty when there are none.
    std::string photoshopResources;
};

// Read with libpng up to the image data. False when libpng refuses the header.
bool readPng(std::FILE *file, Fields *fields) noexcept;

// Read with libjpeg up to the first scan. False when libjpeg refuses the
// header, except for 12 bits a sample: libjpeg built for 8 bits refuses those
// only once it has read and checked every marker up to the first scan, size
// and JFIF included, and the header holds all that is needed.
bool readJpeg(std::FILE *file, Fields *fields) noexcept;

} // namespace dimvaro::formatfields
