// Opening the dialog "Prepara per la stampa" from the page "Da pixel a dpi".
#include "printcopycommand.h"

#include "page.h"
#include "printformatpage.h"

#include <QDialog>
#include <QPushButton>

namespace dimvaro {

// Holds references to the dialogs, the opened image, the page and the window's module pointer, so
// each of them must outlive this command.
PrintCopyCommand::PrintCopyCommand(QPushButton *button, QWidget *window, Separators separators,
                                   const Dialogs &dialogs, const OpenedImage &opened, const PrintFormatPage &page,
                                   const std::shared_ptr<ImageModule> &module)
    : m_button(button),
      m_window(window),
      m_separators(separators),
      m_dialogs(dialogs),
      m_opened(opened),
      m_page(page),
      m_module(module)
{
    pressOnReturn(m_button);
    connect(m_button, &QPushButton::clicked, this, &PrintCopyCommand::open);
}

void PrintCopyCommand::update()
{
    QString why; // the dialog cannot open
    // The page's current pixel texts are set against the opened image, so typing over them
    // disables the button.
    switch (m_opened.writability(m_page.heightText(), m_page.widthText())) {
    case OpenedImage::Writability::NoFile:
        why = QStringLiteral("Aprite un'immagine (trascinatela sulla finestra o premete Ctrl+O) "
                             "per prepararne una copia per la stampa");
        break;
    case OpenedImage::Writability::SizeTypedOver:
        why = QStringLiteral("Le dimensioni in pixel non sono più quelle di «%1»: riaprite l'immagine")
                  .arg(m_opened.fileName());
        break;
    case OpenedImage::Writability::Refused: // a copy is a new file: the original need not take a resolution
    case OpenedImage::Writability::Writable:
        // Refused and Writable leave one gate: copyFormat, which stays empty until the page shows
        // its resolutions.
        if (!m_page.copyFormat())
            why = QStringLiteral("Scegliete un formato, o scrivete le dimensioni di stampa, e calcolate la risoluzione");
        break;
    }
    // The button is enabled exactly when no reason was set; otherwise the tooltip gives that
    // reason.
    m_button->setEnabled(why.isEmpty());
    m_button->setToolTip(why.isEmpty() ? QStringLiteral("Prepara una copia di «%1» ritagliata o con bordi bianchi "
                                                        "per il formato, da mandare in stampa (Ctrl+R)")
                                             .arg(m_opened.fileName())
                                       : why);
}

void PrintCopyCommand::press()
{
    // Ctrl+R does nothing while the button is hidden or disabled.
    if (m_button->isVisible() && m_button->isEnabled())
        open();
}

void PrintCopyCommand::open()
{
    const std::optional<CopyFormat> format = m_page.copyFormat();
    // Checked again, since the button's state is only as fresh as the last update call.
    if (!m_opened.isOpen() || !format)
        return;
    // A dialog already open is brought forward instead of a second one being made; the QPointer
    // turns null once the dialog is deleted.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    const PrintCopySubject subject{m_opened.path(), m_opened.width(), m_opened.height(), m_opened.stamp()};
    // Sides typed the other way round from the image's shape keep their way.
    const PrintSides asImage = sidesTurnedTo(format->firstCm, format->secondCm, subject.width, subject.height);
    // True when sidesTurnedTo gives a width other than firstCm, meaning the page's sides were
    // swapped to lie as the image does.
    const bool turned = asImage.widthCm != format->firstCm;
    const LaterWindows *windows = laterWindows();
    if (!windows) {
        if (m_dialogs.reportError)
            m_dialogs.reportError(m_window, QStringLiteral("La finestra Prepara per la stampa non si apre: il modulo "
                                                           "che la mostra non si carica."));
        return;
    }
    // The module passed is the one the window holds at this moment.
    m_dialog = windows->makePrintCopyDialog(m_window, m_separators, subject, *format, turned, m_module);
    // Deleted when closed, so the next open builds a fresh dialog.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
}

} // namespace dimvaro
