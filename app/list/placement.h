#pragma once

// Where a second window goes beside the main one, within a screen's
// available area: the geometry, in the screen's coordinates, and the
// window placed by it.

#include <QRect>
#include <QSize>

class QWidget;

namespace dimvaro {

// The frame of a window that would be `wanted` large and needs at least
// `least`, placed beside the frame `main` on the side with more room when
// that room is at least `least` wide, otherwise over it; never larger than
// `available` nor past its edges.
QRect placeBeside(const QRect &main, QSize wanted, QSize least, const QRect &available);

// Gives `window` (not shown yet) its geometry beside `main`, by
// placeBeside() within the free area of `main`'s screen, frames included.
void placeWindowBeside(QWidget *window, const QWidget *main);

} // namespace dimvaro
