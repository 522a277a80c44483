#pragma once

// The sections of a Photoshop file (PSD, or PSB for large documents): its
// header, and where its colour mode data, image resources and layer and mask
// information lie. Offsets are from the start of the file; each section
// starts with its length, a 32-bit big-endian count of the bytes that follow
// it (64 bits for the layer and mask information of a PSB).

#include "bytesource.h"

#include <cstdint>
#include <optional>

namespace dimvaro::containers {

// The 26-byte file header, big-endian:
//    0  "8BPS"              12  channels, 16 bits
//    4  version, 16 bits:   14  height, 32 bits
//       1 PSD, 2 PSB        18  width, 32 bits
//    6  6 reserved bytes    22  bits a channel, 16 bits
//                           24  colour mode, 16 bits
struct PsdHeader
{
    std::uint16_t version = 0;
    std::uint16_t channels = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint16_t depth = 0;
    std::uint16_t colourMode = 0;
};

inline constexpr qint64 psdHeaderSize = 26;

struct PsdSections
{
    PsdHeader header;
    // Where each section's length field is, and the length it holds.
    qint64 colourModeDataOffset = psdHeaderSize;
    std::uint32_t colourModeDataLength = 0;
    qint64 imageResourcesOffset = 0;
    std::uint32_t imageResourcesLength = 0;

    // The image resource blocks themselves.
    qint64 imageResourcesDataOffset() const { return imageResourcesOffset + 4; }
    // Where the layer and mask information's length field is: right after
    // the image resources, and not checked to lie within the source.
    qint64 layerAndMaskOffset() const { return imageResourcesDataOffset() + imageResourcesLength; }
};

// Reads the header and the lengths of the first two sections of the
// Photoshop file in `source`. Empty when it does not start with "8BPS" and
// version 1 or 2, or when the header, the two length fields or the image
// resources run past the end of the source.
std::optional<PsdSections> psdSections(Source &source);

} // namespace dimvaro::containers
