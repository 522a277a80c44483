#pragma once

// The page "Da pixel a cm": an image's size in pixels and a resolution give
// its printed size in centimetres. An image opened fills it, its declared
// resolution with it, and its resolution can be written into the file.

#include "openedimage.h"
#include "page.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dimvaro {

class PixelsToCmPage : public ImagePage
{
    Q_OBJECT

public:
    // Makes the page's controls on the window; its resolution box lies in
    // the resolution frame that it shares with the page before, and it
    // shows the write command.
    PixelsToCmPage(QWidget *window, Separators separators, const Dialogs &dialogs, OpenedImage &opened,
                   QWidget *resolutionFrame, QWidget *writeCommand);

    QWidget *firstControl() const override;
    void clear() override;

    // The image's height and width; its resolution unless the user has typed
    // one since the last image was opened. With a resolution the command
    // runs at once; without, the cursor waits in the resolution box.
    void showImage(const ImageHeader &image) override;
    QString heightText() const override;
    QString widthText() const override;
    // The resolution typed, or the one the image declared.
    std::optional<double> resolutionToWrite() const override;
    // The resolution the file declares now, and the print size it gives.
    void showWritten(const ImageHeader &image) override;
    void resolutionRefused() override;

protected:
    void runCommand() override;

private:
    void onResolutionEdited();

    OpenedImage &m_opened;
    QLineEdit *const m_height;      // Text6
    QLineEdit *const m_width;       // Text7
    QLineEdit *const m_printHeight; // Text8
    QLineEdit *const m_printWidth;  // Text9
    QLineEdit *const m_resolution;  // Text10
    QLabel *const m_unroundedHeight; // Label12, in the scratch frame
    QLabel *const m_unroundedWidth;  // Label13
    QPushButton *const m_command;    // Command2
};

} // namespace dimvaro
