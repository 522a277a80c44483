#pragma once

// The logo's picture box, which the keyboard reaches and which shows the
// focus.

#include <QLabel>

namespace dimvaro {

// The logo's picture box: a label showing a pixmap that the keyboard can
// reach. While it has the keyboard focus it draws the style's focus frame
// around itself, as any other control that takes focus shows it.
class PictureBox : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace dimvaro
