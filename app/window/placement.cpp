// Placing a window beside another within the screen.
#include "placement.h"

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

} // namespace dimvaro
