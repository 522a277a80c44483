#pragma once

// The page "Da cm a pixel": a printed width and height in centimetres and a
// resolution give the image's size in whole pixels.

#include "page.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dimvaro {

class CmToPixelsPage : public Page
{
    Q_OBJECT

public:
    // Makes the page's controls on the window; its resolution box lies in
    // the resolution frame that it shares with the next page.
    CmToPixelsPage(QWidget *window, Separators separators, const Dialogs &dialogs, QWidget *resolutionFrame);

    QWidget *firstControl() const override;
    void clear() override;

protected:
    void runCommand() override;

private:
    QLineEdit *const m_width;      // Text1
    QLineEdit *const m_height;     // Text2
    QLineEdit *const m_resolution; // Text3
    QLineEdit *const m_pixelWidth; // Text4
    QLineEdit *const m_pixelHeight; // Text5
    QLabel *const m_unroundedWidth;  // Label10, in the scratch frame
    QLabel *const m_unroundedHeight; // Label11
    QPushButton *const m_command;    // Command1
};

} // namespace dimvaro
