#pragma once

// A copy of an image for a print lab, as numbers: the part of the image that
// a print format's shape keeps (a cut), or the canvas of that shape that
// holds the whole image with margins (white edges), and the resolution that
// makes the copy print at the format's size. Then where such a part lies in
// the image as its file stores it, which may be turned or mirrored, and the
// part moved onto the grid of blocks a JPEG file is coded in, so that it can
// be cut without decoding a pixel.
//
// Sizes are in pixels of the image as it is seen, unless said otherwise.

#include "dotsperinch.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace dimvaro {

// How far the printed sides of a copy may be from the format's: a tenth of a
// millimetre.
inline constexpr double copyToleranceCentimetres = 0.01;

// A print's sides in centimetres, as the image lies on it.
struct PrintSides
{
    double widthCm = 0;
    double heightCm = 0;
};

// Sides given either way round, turned to an image of widthPx × heightPx: a
// landscape image (wider than high) gets the long side across, any other
// the short one.
PrintSides sidesTurnedTo(double firstCm, double secondCm, qint64 widthPx, qint64 heightPx);

struct PixelRect
{
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 0;
    qint64 height = 0;
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

// Where a cut lies in the image: centred, at the top and centred across (for
// a portrait whose faces are near its top), or with its top-left corner at
// x, y, as a window that lets the cut be moved says (it stays where it is
// put, inside the image or not: the caller tells a cut that leaves it).
enum class FrameAnchor { Centre, Top, At };
struct FramePosition
{
    FrameAnchor anchor = FrameAnchor::Centre;
    qint64 x = 0;
    qint64 y = 0;
    // The most pixels the cut may take across and down, where a window lets
    // it be made smaller than the largest: the cut is then the largest that
    // these allow, placed in the whole image as the anchor says. 0 (or more
    // than the image has): the image's.
    qint64 largestWidth = 0;
    qint64 largestHeight = 0;
};

// Whether the file the copy goes into can declare a resolution exactly:
// some fields hold only counts per metre (PNG, BMP). Empty: any.
using HoldsResolution = std::function<bool(DotsPerInch)>;

// A copy's size and resolution.
struct CopyGeometry
{
    // A cut: the part of the image kept. White edges: where the whole image
    // lies on the canvas.
    PixelRect frame;
    qint64 width = 0; // the copy's pixels: the cut's, or the canvas's
    qint64 height = 0;
    DotsPerInch resolution;
    double printWidthCm = 0; // width / resolution, in centimetres
    double printHeightCm = 0;
};

// The cut of an image of widthPx × heightPx for a print of `sides`: the
// part with the print's proportions, the largest that the resolution allows,
// where `position` puts it. The resolution is the whole number of dots per
// inch at which the largest part of those proportions would cover the print
// (the smaller of its two sides' resolutions, rounded down), and each side of
// the cut its centimetres at that resolution in whole pixels, so that both
// print within copyToleranceCentimetres of the print's sides. Where they do
// not (below 127 dpi a pixel is more than that), a whole dpi at most 1 % lower
// is tried, then resolutions in hundredths below the exact one, at most 5 %
// lower, that the file holds. Never more pixels than the image has: nothing
// is enlarged. Empty when no resolution is found, or a size is not above 0.
std::optional<CopyGeometry> cutToPrint(qint64 widthPx, qint64 heightPx, PrintSides sides,
                                       const FramePosition &position, const HoldsResolution &holds = {});

// The canvas of `sides`' proportions that holds the whole image, centred,
// and its resolution: the whole dpi at which the image's fitting side fills
// the print (rounded up), each side of the canvas its centimetres at it in
// whole pixels, never fewer than the image's. Where a side would print off by
// more than copyToleranceCentimetres, a whole dpi at most 1 % higher, then
// hundredths at most 5 % higher, as for a cut.
std::optional<CopyGeometry> padToPrint(qint64 widthPx, qint64 heightPx, PrintSides sides,
                                       const HoldsResolution &holds = {});

// The EXIF orientations, 1 to 8: how the image as stored is turned or
// mirrored to be seen. Any other value is 1.
//
// A rectangle of the image as seen (seenWidth × seenHeight), in the image as
// the file stores it; and back, from the stored image (storedWidth ×
// storedHeight) to the one seen.
PixelRect storedRect(const PixelRect &seen, qint64 seenWidth, qint64 seenHeight, int orientation);
PixelRect seenRect(const PixelRect &stored, qint64 storedWidth, qint64 storedHeight, int orientation);

// Whether an orientation turns the image by a quarter, swapping its sides.
bool swapsSides(int orientation);

// A cut moved so that its top-left corner in the stored image lies on a grid
// of blockWidth × blockHeight stored pixels, the nearest such place to where
// it was that keeps it inside the image; by how many pixels it moved, as
// seen (negative: left, up).
struct SnappedFrame
{
    PixelRect frame; // as seen
    qint64 movedX = 0;
    qint64 movedY = 0;
};
SnappedFrame snappedToBlocks(const PixelRect &seen, qint64 seenWidth, qint64 seenHeight, int orientation,
                             int blockWidth, int blockHeight);

} // namespace dimvaro
