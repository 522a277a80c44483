// Drawing the logo's SVG into pixmaps and the window icon.
#include "logo.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace dimvaro {

QPixmap svgPixmap(const QString &file, qreal devicePixelRatio, QSize logicalSize)
{
    QSvgRenderer renderer(file);
    // An empty size falls back to the SVG's own default size.
    if (logicalSize.isEmpty())
        logicalSize = renderer.defaultSize();
    // The image holds logical size times ratio in device pixels, for example 16×16 at 2.0 gives
    // 32×32. It is cleared to transparent because a new QImage's pixels are uninitialised.
    QImage image(logicalSize * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // The ratio is set only after painting, so the renderer fills every device pixel of the image.
    image.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(image);
}

QIcon logoIcon()
{
    QIcon icon;
    // At ratio 1.0, the 16-pixel entry comes from the simplified small design and the larger sizes
    // from the full logo.
    icon.addPixmap(svgPixmap(QStringLiteral(":/dimvaro/logo-16.svg"), 1.0, {16, 16}));
    for (int size : {32, 64, 128})
        icon.addPixmap(svgPixmap(QStringLiteral(":/dimvaro/logo.svg"), 1.0, {size, size}));
    return icon;
}

} // namespace dimvaro
