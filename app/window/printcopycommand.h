#pragma once

// "Per la stampa…" on the page "Da pixel a dpi" (and Ctrl+R): opens the
// dialog "Prepara per la stampa" for the image last opened, in the format of
// the page. Disabled, with a tooltip that says why, until an image is open
// and the resolutions for a format are shown.

#include "conversions.h"
#include "imagemodule.h"
#include "openedimage.h"
#include "dialogs.h"
#include "laterwindows.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class QPushButton;

namespace dimvaro {

class PrintFormatPage;

class PrintCopyCommand : public QObject
{
    Q_OBJECT

public:
    PrintCopyCommand(QPushButton *button, QWidget *window, Separators separators, const Dialogs &dialogs,
                     const OpenedImage &opened, const PrintFormatPage &page,
                     const std::shared_ptr<ImageModule> &module);

    // Enables the button, or disables it, and says why in its tooltip.
    void update();

    // Ctrl+R: opens the dialog, where the button shows and is enabled.
    void press();

    // The dialog while it is open.
    QDialog *dialog() const { return m_dialog; }

private:
    void open();

    QPushButton *const m_button;
    QWidget *const m_window;
    const Separators m_separators;
    const Dialogs &m_dialogs;
    const OpenedImage &m_opened;
    const PrintFormatPage &m_page;
    const std::shared_ptr<ImageModule> &m_module; // the window's, as it is when the dialog opens
    QPointer<QDialog> m_dialog;
};

} // namespace dimvaro
