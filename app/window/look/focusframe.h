#pragma once

// The style's focus frame drawn on controls that Qt leaves without one:
// the instructions box, and the logo's picture box.

#include <QPlainTextEdit>
#include <QRect>

class QWidget;

namespace dimvaro {

// Draws the style's focus frame on a widget that has the keyboard focus, in
// the band between its edge and `inside`, never over what it shows there.
// The style draws it only once the keyboard has moved the focus in the
// window, as it does for any control.
void paintFocusFrame(QWidget *widget, const QRect &inside);

// The instructions: a plain text box that shows the focus as an entry box
// does, which the style leaves out for scrolled boxes.
class InstructionsBox : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool event(QEvent *event) override;
};

} // namespace dimvaro
