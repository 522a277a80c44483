#pragma once

// "Scrivi nel file" (and Ctrl+S): writes the resolution of the page in
// front into the file of the image last opened, after asking with what the
// file declares and what it is to declare, and tells what it declares then. Disabled, with a tooltip that says why,
// while there is nothing to write.

#include "conversions.h"
#include "dialogs.h"
#include "imagemodule.h"
#include "openedimage.h"

#include <QObject>

class QPushButton;

namespace dimvaro {

class ImagePage;

class WriteCommand : public QObject
{
    Q_OBJECT

public:
    // The command behind `button`, which writes into `opened` through the
    // image module (the window's, as it is when the command runs).
    WriteCommand(QPushButton *button, QWidget *window, Separators separators, const Dialogs &dialogs,
                 OpenedImage &opened, const std::shared_ptr<ImageModule> &module);

    // The page whose resolution is written: the one in front, where images
    // go.
    void setPage(ImagePage *page);

    // Asks the writer whether the image just opened can take a resolution
    // at all: a file with no place for one disables the command, which
    // says why before anything is asked.
    void imageOpened();

    // Enables the button, or disables it, and says why in its tooltip.
    void update();

    // Ctrl+S: writes, where the button shows and is enabled.
    void press();

private:
    void write();
    void reportNotWritten(const WriteResult &result);

    QPushButton *const m_button;
    QWidget *const m_window;
    const Separators m_separators;
    const Dialogs &m_dialogs;
    OpenedImage &m_opened;
    const std::shared_ptr<ImageModule> &m_module;
    ImagePage *m_page = nullptr;
};

} // namespace dimvaro
