// Moving, placing and resizing a cut by hand.
#include "handframe.h"

#include <algorithm>
#include <cmath>

namespace dimvaro {

FramePosition framePosition(const HandFrame &frame)
{
    // Always At, so the cut keeps the corner the hand gave it; a room of 0 lets it take the whole
    // image.
    FramePosition position{FrameAnchor::At, frame.x, frame.y};
    position.largestWidth = frame.roomWidth;
    position.largestHeight = frame.roomHeight;
    return position;
}

HandFrame keptInside(HandFrame frame, qint64 width, qint64 height, qint64 imageWidth, qint64 imageHeight)
{
    // The upper bound is held at 0 when the cut is wider than the image, which keeps std::clamp's
    // bounds in order; the corner then goes to the left edge.
    frame.x = std::clamp<qint64>(frame.x, 0, std::max<qint64>(imageWidth - width, 0));
    frame.y = std::clamp<qint64>(frame.y, 0, std::max<qint64>(imageHeight - height, 0));
    return frame;
}

HandFrame placed(HandFrame frame, FrameAnchor anchor, qint64 width, qint64 height, qint64 imageWidth,
                 qint64 imageHeight)
{
    switch (anchor) {
    case FrameAnchor::Centre:
        // Halving rounds toward zero: a 1001-pixel side and a 400-pixel cut give 300, leaving the
        // spare pixel on the right. A cut larger than the image gives a negative value, which
        // keptInside brings to 0.
        frame.x = (imageWidth - width) / 2;
        frame.y = (imageHeight - height) / 2;
        break;
    case FrameAnchor::Top:
        frame.x = (imageWidth - width) / 2;
        frame.y = 0;
        break;
    case FrameAnchor::At:
        break;
    }
    return keptInside(frame, width, height, imageWidth, imageHeight);
}

namespace {

bool onLeft(Corner corner)
{
    return corner == Corner::TopLeft || corner == Corner::BottomLeft;
}

bool onTop(Corner corner)
{
    return corner == Corner::TopLeft || corner == Corner::TopRight;
}

} // namespace

PixelRect resizedRoom(const PixelRect &current, Corner corner, double x, double y, PrintSides sides,
                      qint64 imageWidth, qint64 imageHeight)
{
    // Sides that are not above 0, NaN included, would divide by zero in the scale below, so the
    // frame stays as it was.
    if (!(sides.widthCm > 0) || !(sides.heightCm > 0))
        return current;
    // The corner that stays, and how far the room may reach from it.
    const qint64 stayX = onLeft(corner) ? current.x + current.width : current.x;
    const qint64 stayY = onTop(corner) ? current.y + current.height : current.y;
    const double roomX = onLeft(corner) ? double(stayX) : double(imageWidth - stayX);
    const double roomY = onTop(corner) ? double(stayY) : double(imageHeight - stayY);
    // A pointer dragged past the corner that stays gives a reach of 0, so the room shrinks to
    // nothing instead of turning over.
    const double reachX = std::max(0.0, onLeft(corner) ? stayX - x : x - stayX);
    const double reachY = std::max(0.0, onTop(corner) ? stayY - y : y - stayY);
    // Pixels per centimetre of the print: as far as the pointer goes, as
    // far as the image lets.
    const double scale = std::min({std::max(reachX / sides.widthCm, reachY / sides.heightCm),
                                   roomX / sides.widthCm, roomY / sides.heightCm});
    // A hair of the arithmetic does not lose a pixel the image has.
    const auto pixels = [](double value, double limit) {
        // 10 cm at 29.9999999 pixels per centimetre comes to 299.999999, which counts as 300
        // rather than 299. The cap at the room keeps it within the image.
        return qint64(std::min(std::floor(value + 1e-6), limit));
    };
    const qint64 width = pixels(scale * sides.widthCm, roomX);
    const qint64 height = pixels(scale * sides.heightCm, roomY);
    // The left and top are worked back from the corner that stays, so that corner keeps its place
    // whatever the rounding did.
    return {onLeft(corner) ? stayX - width : stayX, onTop(corner) ? stayY - height : stayY, width, height};
}

HandFrame anchoredIn(const PixelRect &room, Corner corner, qint64 width, qint64 height)
{
    HandFrame frame;
    // The cut may be smaller than its room. Measuring from the room's corner that stayed puts the
    // cut's staying corner exactly there.
    frame.x = onLeft(corner) ? room.x + room.width - width : room.x;
    frame.y = onTop(corner) ? room.y + room.height - height : room.y;
    frame.roomWidth = room.width;
    frame.roomHeight = room.height;
    return frame;
}

} // namespace dimvaro
