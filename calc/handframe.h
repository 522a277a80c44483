#pragma once

// A cut of a print format's shape placed by hand over an image as it is
// seen: moved, made smaller or larger from a corner with the format's
// proportions kept, put back in the centre or at the top. Numbers only: the
// window draws the frame, and the copy's plan gives the cut's exact size for
// the room the frame may take (cutToPrint, cropframe.h).

#include "cropframe.h"

#include <QtGlobal>

namespace dimvaro {

// Where a person put the cut, and how much of the image they let it take.
struct HandFrame
{
    qint64 x = 0; // the cut's top-left corner
    qint64 y = 0;
    qint64 roomWidth = 0; // the most pixels it may take; 0: the image's
    qint64 roomHeight = 0;

    friend bool operator==(const HandFrame &, const HandFrame &) = default;
};

// The position of a cut put there (FrameAnchor::At), with its room.
FramePosition framePosition(const HandFrame &frame);

// The frame moved so that a cut of width × height at its corner lies inside
// the image; its room stays.
HandFrame keptInside(HandFrame frame, qint64 width, qint64 height, qint64 imageWidth, qint64 imageHeight);

// The frame of a cut of width × height, centred in the image, or at its top
// and centred across (FrameAnchor::At leaves it where it is); its room stays.
HandFrame placed(HandFrame frame, FrameAnchor anchor, qint64 width, qint64 height, qint64 imageWidth,
                 qint64 imageHeight);

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// The room of a cut whose frame `current` has its `corner` dragged to the
// point (x, y) of the image, while the opposite corner stays: the shape of
// `sides`, reaching as far from the corner that stays as the pointer does
// along the side it goes furthest, never beyond the image. Its corner
// opposite `corner` is the one that stays.
PixelRect resizedRoom(const PixelRect &current, Corner corner, double x, double y, PrintSides sides,
                      qint64 imageWidth, qint64 imageHeight);

// The frame of a cut of width × height within `room`, at the room's corner
// opposite `corner` (the one that stayed), with the room's size as its room.
HandFrame anchoredIn(const PixelRect &room, Corner corner, qint64 width, qint64 height);

} // namespace dimvaro
