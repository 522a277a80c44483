// The cut or the canvas of a copy for a print format, its resolution, and
// the cut on a JPEG file's grid of blocks.
#include "cropframe.h"

#include "printsize.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dimvaro {

namespace {

// The pixels of a side of `centimetres` at `dotsPerInch`, whole.
qint64 pixelsFor(double centimetres, double dotsPerInch)
{
    return std::llround(centimetres / centimetresPerInch * dotsPerInch);
}

bool printsWithinTolerance(qint64 pixels, double dotsPerInch, double centimetres)
{
    return std::abs(printCentimetres(double(pixels), dotsPerInch) - centimetres) <= copyToleranceCentimetres + 1e-9;
}

// A copy of width × height pixels at `dpi`, and the size it prints at.
CopyGeometry sizedAt(qint64 width, qint64 height, DotsPerInch dpi)
{
    CopyGeometry geometry;
    geometry.width = width;
    geometry.height = height;
    geometry.resolution = dpi;
    geometry.printWidthCm = printCentimetres(double(width), dpi.value());
    geometry.printHeightCm = printCentimetres(double(height), dpi.value());
    return geometry;
}

// A resolution in hundredths, and whether the copy at it is one the caller
// takes: the sides it gives, checked.
using Accepts = std::function<std::optional<CopyGeometry>(DotsPerInch)>;

// The first resolution, from `exact` downwards (a cut) or upwards (a
// canvas), that the file holds and the caller takes: whole dpi within 1 %
// of the nearest whole one, then hundredths within 5 % of the exact one.
std::optional<CopyGeometry> firstAccepted(double exact, bool downwards, const HoldsResolution &holds,
                                          const Accepts &accepts)
{
    if (!std::isfinite(exact) || exact <= 0)
        return std::nullopt;
    const int step = downwards ? -1 : 1;
    const auto tryEach = [&](std::int64_t from, std::int64_t to, std::int64_t unit) -> std::optional<CopyGeometry> {
        for (std::int64_t n = from; downwards ? n >= to : n <= to; n += step) {
            if (n < 1 || std::uint64_t(n) * std::uint64_t(unit) > largestWritableResolution.hundredths)
                break;
            const DotsPerInch dpi{std::uint64_t(n) * std::uint64_t(unit)};
            if (holds && !holds(dpi))
                continue;
            if (auto geometry = accepts(dpi))
                return geometry;
        }
        return std::nullopt;
    };
    // A hair's width of the arithmetic (300.0000000001) does not make a
    // whole dpi the next one.
    const auto whole = std::int64_t(downwards ? std::floor(exact + 1e-9) : std::ceil(exact - 1e-9));
    const auto wholeLimit = std::int64_t(downwards ? std::ceil(whole * 0.99) : std::floor(whole * 1.01));
    if (auto geometry = tryEach(whole, wholeLimit, 100))
        return geometry;
    const auto hundredths = std::int64_t(downwards ? std::floor(exact * 100 + 1e-7) : std::ceil(exact * 100 - 1e-7));
    const auto hundredthsLimit =
        std::int64_t(downwards ? std::ceil(hundredths * 0.95) : std::floor(hundredths * 1.05));
    return tryEach(hundredths, hundredthsLimit, 1);
}

bool usable(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

PrintSides sidesTurnedTo(double firstCm, double secondCm, qint64 widthPx, qint64 heightPx)
{
    const double shorter = std::min(firstCm, secondCm);
    const double longer = std::max(firstCm, secondCm);
    if (widthPx > heightPx)
        return {longer, shorter};
    return {shorter, longer};
}

std::optional<CopyGeometry> cutToPrint(qint64 widthPx, qint64 heightPx, PrintSides sides,
                                       const FramePosition &position, const HoldsResolution &holds)
{
    if (widthPx <= 0 || heightPx <= 0 || !usable(sides.widthCm) || !usable(sides.heightCm))
        return std::nullopt;
    // The room the cut may take: the image, or less where it was made smaller.
    const auto room = [](qint64 largest, qint64 image) { return largest > 0 ? std::min(largest, image) : image; };
    const qint64 roomWidth = room(position.largestWidth, widthPx);
    const qint64 roomHeight = room(position.largestHeight, heightPx);
    // The largest part of the print's proportions covers it at the smaller
    // of the two sides' resolutions.
    const double cover = std::min(roomWidth / (sides.widthCm / centimetresPerInch),
                                  roomHeight / (sides.heightCm / centimetresPerInch));
    return firstAccepted(cover, true, holds, [&](DotsPerInch dpi) -> std::optional<CopyGeometry> {
        const double d = dpi.value();
        const qint64 width = pixelsFor(sides.widthCm, d);
        const qint64 height = pixelsFor(sides.heightCm, d);
        if (width < 1 || height < 1 || width > roomWidth || height > roomHeight
            || !printsWithinTolerance(width, d, sides.widthCm) || !printsWithinTolerance(height, d, sides.heightCm))
            return std::nullopt;
        CopyGeometry geometry = sizedAt(width, height, dpi);
        qint64 x = (widthPx - width) / 2;
        qint64 y = (heightPx - height) / 2;
        if (position.anchor == FrameAnchor::Top) {
            y = 0;
        } else if (position.anchor == FrameAnchor::At) {
            x = position.x;
            y = position.y;
        }
        geometry.frame = {x, y, width, height};
        return geometry;
    });
}

std::optional<CopyGeometry> padToPrint(qint64 widthPx, qint64 heightPx, PrintSides sides,
                                       const HoldsResolution &holds)
{
    if (widthPx <= 0 || heightPx <= 0 || !usable(sides.widthCm) || !usable(sides.heightCm))
        return std::nullopt;
    // The side that fills the print when the whole image fits: the larger
    // of the two resolutions.
    const double fit = std::max(widthPx / (sides.widthCm / centimetresPerInch),
                                heightPx / (sides.heightCm / centimetresPerInch));
    return firstAccepted(fit, false, holds, [&](DotsPerInch dpi) -> std::optional<CopyGeometry> {
        const double d = dpi.value();
        const qint64 width = pixelsFor(sides.widthCm, d);
        const qint64 height = pixelsFor(sides.heightCm, d);
        if (width < widthPx || height < heightPx || !printsWithinTolerance(width, d, sides.widthCm)
            || !printsWithinTolerance(height, d, sides.heightCm))
            return std::nullopt;
        CopyGeometry geometry = sizedAt(width, height, dpi);
        geometry.frame = {(width - widthPx) / 2, (height - heightPx) / 2, widthPx, heightPx};
        return geometry;
    });
}

bool swapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

PixelRect storedRect(const PixelRect &seen, qint64 seenWidth, qint64 seenHeight, int orientation)
{
    const auto [x, y, w, h] = seen;
    const qint64 W = seenWidth, H = seenHeight;
    switch (orientation) {
    case 2: // mirrored left to right
        return {W - x - w, y, w, h};
    case 3: // turned half round
        return {W - x - w, H - y - h, w, h};
    case 4: // mirrored top to bottom
        return {x, H - y - h, w, h};
    case 5: // rows and columns swapped
        return {y, x, h, w};
    case 6: // turned a quarter clockwise to be seen
        return {y, W - x - w, h, w};
    case 7: // swapped and turned half round
        return {H - y - h, W - x - w, h, w};
    case 8: // turned a quarter anticlockwise to be seen
        return {H - y - h, x, h, w};
    default:
        return seen;
    }
}

PixelRect seenRect(const PixelRect &stored, qint64 storedWidth, qint64 storedHeight, int orientation)
{
    const auto [x, y, w, h] = stored;
    const qint64 W = storedWidth, H = storedHeight;
    switch (orientation) {
    case 2:
        return {W - x - w, y, w, h};
    case 3:
        return {W - x - w, H - y - h, w, h};
    case 4:
        return {x, H - y - h, w, h};
    case 5:
        return {y, x, h, w};
    case 6:
        return {H - y - h, x, h, w};
    case 7:
        return {H - y - h, W - x - w, h, w};
    case 8:
        return {y, W - x - w, h, w};
    default:
        return stored;
    }
}

SnappedFrame snappedToBlocks(const PixelRect &seen, qint64 seenWidth, qint64 seenHeight, int orientation,
                             int blockWidth, int blockHeight)
{
    const bool swapped = swapsSides(orientation);
    const qint64 storedWidth = swapped ? seenHeight : seenWidth;
    const qint64 storedHeight = swapped ? seenWidth : seenHeight;
    PixelRect stored = storedRect(seen, seenWidth, seenHeight, orientation);
    // The grid line at or before the corner, or the one after it when that
    // is nearer and the cut still fits.
    const auto snap = [](qint64 at, qint64 block, qint64 room) {
        if (block <= 1)
            return at;
        const qint64 before = at / block * block;
        const qint64 after = before + block;
        return after <= room && after - at < at - before ? after : before;
    };
    stored.x = snap(stored.x, blockWidth, storedWidth - stored.width);
    stored.y = snap(stored.y, blockHeight, storedHeight - stored.height);
    SnappedFrame snapped;
    snapped.frame = seenRect(stored, storedWidth, storedHeight, orientation);
    snapped.movedX = snapped.frame.x - seen.x;
    snapped.movedY = snapped.frame.y - seen.y;
    return snapped;
}

} // namespace dimvaro
