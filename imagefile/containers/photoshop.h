#pragma once

// Photoshop image resource blocks: the image resources section of a PSD
// file, or the joined APP13 "Photoshop 3.0" segments of a JPEG file, hold a
// run of them. Each block's id, name and where its data lies, and the
// resolution record among them, ResolutionInfo (resource 0x03ED), which
// Exiv2 does not read.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

namespace dimvaro::containers {

// A block starts with one of these. "8BIM" is what Photoshop writes; the
// rest come from older or related programs (PhotoDeluxe "PHUT", DCS files
// "DCSR", ImageReady "MeSa", and "AgHg"), and Photoshop and exiftool read
// blocks with them alike.
bool isImageResourceSignature(QByteArrayView four);

struct ImageResource
{
    qint64 offset = 0; // of its signature, in the run walked
    std::uint16_t id = 0;
    QByteArray name;   // the characters of its Pascal string, often none
    qint64 dataOffset = 0;
    std::uint32_t dataLength = 0;
    // After its data's padding, or the run's end where the last block leaves
    // that padding out.
    qint64 end = 0;
};

// The blocks of a run, in order. Each block (big-endian):
//
//   signature, 4 bytes (above)
//   resource id, 16 bits
//   name, a Pascal string (length byte and characters) padded to an even size
//   data length, 32 bits
//   data, padded to an even size
//
// The walk stops at the end of the run, at a block that does not start with
// a signature, or at one whose name or data runs past the end; the blocks
// before it are listed.
std::vector<ImageResource> imageResources(QByteArrayView run);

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
// resolutionInfoSize bytes starts in `run`; empty when no such block comes
// before the walk stops.
std::optional<qsizetype> resolutionInfoOffset(QByteArrayView run);

// The record's two resolutions as stored, in 1/65536 pixels per inch.
struct PhotoshopResolution
{
    std::uint32_t horizontal = 0;
    std::uint32_t vertical = 0;
};

// The ResolutionInfo record in `run` (above), or empty without one.
std::optional<PhotoshopResolution> photoshopResolution(QByteArrayView run);

} // namespace dimvaro::containers
