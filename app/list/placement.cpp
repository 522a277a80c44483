// Placing a window beside another within the screen.
#include "placement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace dimvaro {

QRect placeBeside(const QRect &main, QSize wanted, QSize least, const QRect &available)
{
    if (!available.isValid())
        return QRect(QPoint(main.right() + 1, main.top()), wanted);
    least = least.boundedTo(available.size());
    QSize size = wanted.expandedTo(least).boundedTo(available.size());

    const int right = available.right() - main.right();
    const int left = main.left() - available.left();
    QRect placed(QPoint(), size);
    if (std::max(right, left) >= least.width()) {
        // Beside it, as wide as the room there allows.
        const bool onTheRight = right >= left;
        placed.setWidth(std::min(size.width(), onTheRight ? right : left));
        if (onTheRight)
            placed.moveLeft(main.right() + 1);
        else
            placed.moveRight(main.left() - 1);
        placed.moveTop(main.top());
    } else {
        // Over it, centred on it.
        placed.moveCenter(main.center());
    }
    // Within the screen.
    placed.moveTop(std::max(available.top(), std::min(placed.top(), available.bottom() - placed.height() + 1)));
    placed.moveLeft(std::max(available.left(), std::min(placed.left(), available.right() - placed.width() + 1)));
    return placed;
}

void placeWindowBeside(QWidget *window, const QWidget *main)
{
    // Beside the window, on the side with more room, as wide as the
    // room allows down to the width the list needs; over it on a screen
    // too small for both; within the screen's free area always. Its
    // frame is taken to be as wide as this window's; where the window
    // manager has not told this one yet (both shown at once), as wide
    // as the style's title bar.
    QRect frame = main->frameGeometry();
    QMargins decoration(main->geometry().left() - frame.left(), main->geometry().top() - frame.top(),
                        frame.right() - main->geometry().right(), frame.bottom() - main->geometry().bottom());
    if (decoration.isNull()) {
        const int border = main->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        decoration = QMargins(border, main->style()->pixelMetric(QStyle::PM_TitleBarHeight), border, border);
        frame = main->geometry().marginsAdded(decoration);
    }
    const QSize framing(decoration.left() + decoration.right(), decoration.top() + decoration.bottom());
    const QRect screen = main->screen() ? main->screen()->availableGeometry() : QRect();
    const QRect placed = placeBeside(frame, window->size() + framing, window->minimumSizeHint() + framing, screen);
    // The geometry of the window within its frame.
    window->setGeometry(QRect(placed.topLeft() + QPoint(decoration.left(), decoration.top()), placed.size() - framing));
}

} // namespace dimvaro
