#pragma once

// The logo, drawn from its SVG source for the screen's scale, and the
// window icon made from it.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace dimvaro {

// An SVG drawn for a screen of the given device pixel ratio: the pixmap holds
// logicalSize × ratio device pixels and carries the ratio, so it shows at its
// logical size and stays sharp at any scale. An empty logicalSize stands for
// the SVG's own size.
QPixmap svgPixmap(const QString &file, qreal devicePixelRatio, QSize logicalSize = {});

// The window icon: the logo at 16, 32, 64 and 128 pixels, so that a screen at
// 200 % finds each of the usual sizes drawn at twice its pixels. The 16-pixel
// image comes from the design simplified for small sizes.
QIcon logoIcon();

} // namespace dimvaro
