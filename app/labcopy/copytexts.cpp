// The words and the message boxes of the copies for a print lab.
#include "copytexts.h"

#include "lightpalette.h"
#include "refusaltext.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace dimvaro {

QString printCopyTitle()
{
    return QStringLiteral("Prepara per la stampa");
}

namespace {

// A box with a short message is as narrow as its text, and the desktop cuts
// a longer caption ("Prep... mpa"): the box is kept wide enough for its
// caption in a bold face, with room for the title bar's icon and buttons.
void fitCaption(QMessageBox &box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    const int titleBar = 6 * QFontMetrics(bold).height(); // icon, three buttons and the gaps
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(caption + titleBar, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void showCopyMessage(QWidget *window, const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, printCopyTitle(), message, QMessageBox::Ok, window);
    box.setPalette(lightPalette()); // a separate window: it inherits nothing
    fitCaption(box);
    box.exec();
}

bool askCopyQuestion(QWidget *window, const QString &question)
{
    QMessageBox box(QMessageBox::NoIcon, printCopyTitle(), question, QMessageBox::Yes | QMessageBox::No, window);
    box.setDefaultButton(QMessageBox::No);
    box.setPalette(lightPalette());
    fitCaption(box);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

Dialogs printCopyDialogs()
{
    Dialogs dialogs;
    dialogs.reportError = &showCopyMessage;
    dialogs.ask = &askCopyQuestion;
    dialogs.notify = &showCopyMessage;
    return dialogs;
}

QString copyDpiText(DotsPerInch resolution, Separators separators)
{
    return shortTwoDecimals(resolution.value(), separators).value_or(QString());
}

QString copyCentimetresText(double centimetres, Separators separators)
{
    return shortTwoDecimals(centimetres, separators).value_or(QString());
}

QString encodingWord(CopyEncoding encoding)
{
    return encoding == CopyEncoding::Lossless ? QStringLiteral("senza perdita") : QStringLiteral("ricodificata");
}

QString copyFacts(const LabCopy &copy, Separators separators)
{
    const CopyGeometry &g = copy.geometry;
    return QStringLiteral("%1 × %2 pixel, %3 × %4 cm a %5 dpi, %6")
        .arg(g.width)
        .arg(g.height)
        .arg(copyCentimetresText(g.printWidthCm, separators), copyCentimetresText(g.printHeightCm, separators),
             copyDpiText(g.resolution, separators), encodingWord(copy.encoding));
}

QString copyOutcomeText(const CopyOutcome &outcome, Separators separators)
{
    if (!outcome.tried)
        return QStringLiteral("non provato (annullato)");
    if (!outcome.result.copy)
        return QStringLiteral("non copiato: %1").arg(notCopiedText(outcome.result));
    const LabCopy &copy = *outcome.result.copy;
    return QStringLiteral("copia «%1», %2 dpi, %3")
        .arg(QFileInfo(copy.path).fileName(), copyDpiText(copy.geometry.resolution, separators),
             encodingWord(copy.encoding));
}

QString copyNotMadeMessage(const QString &fileName, const LabCopyResult &result)
{
    return QStringLiteral("Impossibile fare la copia di «%1»: %2.").arg(fileName, notCopiedText(result));
}

} // namespace dimvaro
