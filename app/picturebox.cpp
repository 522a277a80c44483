#include "picturebox.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace dimvaro {

void PictureBox::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    // Round the logo, on its sunken border, never over the logo itself.
    painter.setClipRegion(QRegion(rect()).subtracted(contentsRect()));
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

} // namespace dimvaro
