#pragma once

// Qt presents a plain widget as a "filler" to assistive technology even
// when it is a window; the program's window and its list are application
// windows, named by their captions. Each window's class says so once, when
// its first window is made.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace dimvaro {

template<class Window>
void presentAsApplicationWindow()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
            auto *window = qobject_cast<Window *>(object);
            return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace dimvaro
