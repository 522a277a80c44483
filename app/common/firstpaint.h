#pragma once

// Something done once a window has painted its first frame.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace dimvaro {

// Watches a window's paint events. The window's own paint event comes first
// in a repaint, so a zero timer started from it fires once the whole frame,
// children included, has been painted and flushed to the screen; then `then`
// runs, once, and the watcher goes.
class FirstPaintWatcher : public QObject
{
public:
    FirstPaintWatcher(QWidget *window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return false;
    }

private:
    const std::function<void()> m_then;
};

// Runs `then` once `window` has painted its first frame.
inline void afterFirstPaint(QWidget *window, std::function<void()> then)
{
    new FirstPaintWatcher(window, std::move(then));
}

} // namespace dimvaro
