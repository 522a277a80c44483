#pragma once

// Quitting right after the window's first painted frame, for the start-up
// benchmark.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace dimvaro {

// The environment variable that makes a program quit as soon as its window
// has painted its first frame. Only the start-up benchmark sets it, so that
// Dimvaro and the empty window it is compared with stop at the same moment.
inline constexpr const char *quitAfterFirstPaintVariable = "DIMVARO_QUIT_AFTER_FIRST_PAINT";

// Watches a window's paint events. The window's own paint event comes first
// in a repaint, so a zero timer started from it fires once the whole frame,
// children included, has been painted and flushed to the screen.
class FirstPaintQuitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }
};

// When quitAfterFirstPaintVariable is set, quits the application right after
// the window's first frame; otherwise does nothing.
inline void quitAfterFirstPaintWhenAsked(QWidget *window)
{
    if (qEnvironmentVariableIsSet(quitAfterFirstPaintVariable))
        window->installEventFilter(new FirstPaintQuitter(window));
}

} // namespace dimvaro
