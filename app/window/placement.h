#pragma once

// Where a second window goes beside the main one, within a screen's
// available area: pure geometry, in the screen's coordinates.

#include <QRect>
#include <QSize>

namespace dimvaro {

// The frame of a window that would be `wanted` large and needs at least
// `least`, placed beside the frame `main` on the side with more room when
// that room is at least `least` wide, otherwise over it; never larger than
// `available` nor past its edges.
QRect placeBeside(const QRect &main, QSize wanted, QSize least, const QRect &available);

} // namespace dimvaro
