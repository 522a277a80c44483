// The window's message boxes and file dialog, in its light colours.
#include "dialogs.h"

#include "imagetypes.h"
#include "lightpalette.h"

#include <QFileDialog>
#include <QMessageBox>

namespace dimvaro {

QString badEntriesMessage()
{
    return QStringLiteral("Inserire i dati Correttamente");
}

void showErrorMessage(QWidget *window, const QString &message)
{
    // Parented to the window, so the box opens over it, and exec() blocks until OK or a close.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Dimvaro - Errore"), message, QMessageBox::Ok, window);
    box.setPalette(lightPalette()); // a separate window: it inherits nothing
    box.exec();
}

bool askQuestion(QWidget *window, const QString &question)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Dimvaro"), question, QMessageBox::Yes | QMessageBox::No,
                    window);
    // With No as the default, a stray Enter answers no and nothing is written.
    box.setDefaultButton(QMessageBox::No);
    box.setPalette(lightPalette());
    // Only the Yes button gives true; No or closing the box in any other way counts as no.
    return box.exec() == QMessageBox::Yes;
}

void showNotice(QWidget *window, const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Dimvaro"), message, QMessageBox::Ok, window);
    box.setPalette(lightPalette());
    box.exec();
}

QString imageFileFilters()
{
    // Gathers the patterns of every readable type into one filter; for example "*.jpg *.jpeg" and
    // "*.png" give "Immagini (*.jpg *.jpeg *.png);;Tutti i file (*)".
    QStringList patterns;
    for (const ImageType &type : readableImageTypes())
        patterns << QString::fromLatin1(type.patterns);
    return QStringLiteral("Immagini (%1);;Tutti i file (*)").arg(patterns.join(u' '));
}

QStringList chooseImageFiles(QWidget *window, const QString &folder, const QString &filters)
{
    // Qt gives an empty list when the dialog is cancelled, so callers must treat empty as "nothing
    // chosen".
    return QFileDialog::getOpenFileNames(window, QStringLiteral("Aprite un'immagine"), folder, filters);
}

} // namespace dimvaro
