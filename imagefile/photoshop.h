#pragma once

// Photoshop's own resolution record, ResolutionInfo (resource 0x03ED), found
// in a run of Photoshop image resource blocks: the image resources section of
// a PSD file, or the joined APP13 "Photoshop 3.0" segments of a JPEG file.
// Exiv2 reads IPTC from these blocks but not the resolution. A small
// bounds-checked walk of its own, pure and free of any library, so that the
// image writer can use it to find the record it rewrites.

#include <QByteArrayView>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace dimvaro::photoshop {

inline constexpr std::uint16_t resolutionInfoId = 0x03ED;
// The record's data: big-endian
//   0  hRes, 16.16 fixed, pixels per inch    4  hResUnit, 16 bits
//   6  widthUnit, 16 bits                    8  vRes, 16.16 fixed, pixels per inch
//  12  vResUnit, 16 bits                    14  heightUnit, 16 bits
// hResUnit and vResUnit (1 inch, 2 centimetre) are only the unit Photoshop
// shows the resolution in: the resolution itself is stored per inch either
// way (exiftool and ImageMagick read it so, 300 with unit 2 is 118.11 per cm).
inline constexpr qsizetype resolutionInfoSize = 16;

// Where the data of the first ResolutionInfo block of at least
// resolutionInfoSize bytes starts in `resources`, a run of image resource
// blocks, each (big-endian):
//
//   signature "8BIM" (or the older "AgHg", "DCSR", "PHUT"), 4 bytes
//   resource id, 16 bits
//   name, a Pascal string (length byte and characters) padded to an even size
//   data size, 32 bits
//   data, padded to an even size
//
// The walk stops at the end of `resources`, at a block that does not start
// with a signature, or at one whose name or data runs past the end. Empty
// when no such block comes before that.
std::optional<qsizetype> resolutionOffset(QByteArrayView resources);

// The record's two resolutions as stored, in 1/65536 pixels per inch.
struct Resolution
{
    std::uint32_t horizontal = 0;
    std::uint32_t vertical = 0;
};

// The ResolutionInfo record in `resources` (above), or empty without one.
std::optional<Resolution> resolution(QByteArrayView resources);

} // namespace dimvaro::photoshop
