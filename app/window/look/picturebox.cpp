// The logo's picture box, with the focus frame round it.
#include "picturebox.h"

#include "focusframe.h"

namespace dimvaro {

void PictureBox::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // Round the logo, on its sunken border, never over the logo itself.
    paintFocusFrame(this, contentsRect());
}

} // namespace dimvaro
