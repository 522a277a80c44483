// Drawing the style's focus frame in a band round a control.
#include "focusframe.h"

#include <QEvent>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QStylePainter>

namespace dimvaro {

void paintFocusFrame(QWidget *widget, const QRect &inside)
{
    if (!widget->hasFocus())
        return;
    QStylePainter painter(widget);
    painter.setClipRegion(QRegion(widget->rect()).subtracted(inside));
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    option.backgroundColor = widget->palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

bool InstructionsBox::event(QEvent *event)
{
    // The box's own frame is drawn here, not in paintEvent, which draws the
    // text in the viewport. With the focus it is drawn again as the style
    // draws an entry box's frame with the focus, so that the two kinds of
    // text box show it alike.
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
        QStylePainter painter(this);
        painter.setClipRegion(QRegion(rect()).subtracted(viewport()->geometry()));
        QStyleOptionFrame option;
        option.initFrom(this);
        option.lineWidth = frameWidth();
        option.state |= QStyle::State_Sunken;
        painter.drawPrimitive(QStyle::PE_FrameLineEdit, option);
    }
    return handled;
}

} // namespace dimvaro
