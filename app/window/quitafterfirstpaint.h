#pragma once

// Quitting right after the window's first painted frame, for the start-up
// benchmark.

#include "firstpaint.h"

#include <QCoreApplication>

namespace dimvaro {

// The environment variable that makes a program quit as soon as its window
// has painted its first frame. Only the start-up benchmark sets it, so that
// Dimvaro and the empty window it is compared with stop at the same moment.
inline constexpr const char *quitAfterFirstPaintVariable = "DIMVARO_QUIT_AFTER_FIRST_PAINT";

// When quitAfterFirstPaintVariable is set, quits the application right after
// the window's first frame; otherwise does nothing.
inline void quitAfterFirstPaintWhenAsked(QWidget *window)
{
    if (qEnvironmentVariableIsSet(quitAfterFirstPaintVariable))
        afterFirstPaint(window, &QCoreApplication::quit);
}

} // namespace dimvaro
