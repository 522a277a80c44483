#pragma once

// The EXIF orientations as the standard words them, owned by the tests: the
// stored pixel that each pixel as seen shows, and the stored rectangle of a
// rectangle as seen, worked out from its corners.

#include <QRect>
#include <QtGlobal>

#include <algorithm>
#include <utility>

// The stored pixel (sx, sy) that the seen pixel (x, y) shows, for an image
// stored storedWidth × storedHeight: where the stored 0th row and 0th column
// lie once seen.
inline std::pair<qint64, qint64> storedPixel(qint64 x, qint64 y, qint64 storedWidth, qint64 storedHeight,
                                             int orientation)
{
    switch (orientation) {
    case 2: // 0th row at the top, 0th column on the right
        return {storedWidth - 1 - x, y};
    case 3: // 0th row at the bottom, 0th column on the right
        return {storedWidth - 1 - x, storedHeight - 1 - y};
    case 4: // 0th row at the bottom, 0th column on the left
        return {x, storedHeight - 1 - y};
    case 5: // 0th row on the left, 0th column at the top
        return {y, x};
    case 6: // 0th row on the right, 0th column at the top
        return {y, storedHeight - 1 - x};
    case 7: // 0th row on the right, 0th column at the bottom
        return {storedWidth - 1 - y, storedHeight - 1 - x};
    case 8: // 0th row on the left, 0th column at the bottom
        return {storedWidth - 1 - y, x};
    default:
        return {x, y};
    }
}

// The stored rectangle holding the seen one: its two opposite corners mapped.
inline QRect storedRectangle(const QRect &seen, qint64 storedWidth, qint64 storedHeight, int orientation)
{
    const auto [ax, ay] = storedPixel(seen.left(), seen.top(), storedWidth, storedHeight, orientation);
    const auto [bx, by] = storedPixel(seen.right(), seen.bottom(), storedWidth, storedHeight, orientation);
    return QRect(QPoint(int(std::min(ax, bx)), int(std::min(ay, by))),
                 QPoint(int(std::max(ax, bx)), int(std::max(ay, by))));
}
