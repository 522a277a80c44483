// The page "Da pixel a dpi", its command and its list of formats, and what
// it does with an image.
#include "printformatpage.h"

#include "printformat.h"
#include "resolutionentry.h"
#include "windowfonts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dimvaro {

PrintFormatPage::PrintFormatPage(QWidget *window, Separators separators, const Dialogs &dialogs,
                                 QWidget *writeCommand)
    : ImagePage(Owner::PrintFormat, window, separators, dialogs),
      m_height(control<QLineEdit>("Text12")),
      m_width(control<QLineEdit>("Text13")),
      m_formats(control<QComboBox>("Combo1")),
      m_printHeight(control<QLineEdit>("Text15")),
      m_printWidth(control<QLineEdit>("Text14")),
      m_fit(control<QLineEdit>("Text16")),
      m_cover(control<QLineEdit>("Text17")),
      m_fitVerdict(control<QLabel>("Label25")),
      m_coverVerdict(control<QLabel>("Label26")),
      m_command(control<QPushButton>("Command3"))
{
    QWidget *pixels = control("Frame7");
    setShownControls({pixels, control("Frame8"), m_command, control("Frame9"), writeCommand});
    for (const PrintFormat &format : printFormats())
        m_formats->addItem(format.name.toString());
    connect(m_formats, &QComboBox::activated, this, &PrintFormatPage::onFormatChosen);
    for (QLineEdit *box : {m_height, m_width, m_printHeight, m_printWidth})
        makeEntry(box);
    // A centimetre typed is a size of the user's own, no longer the format's.
    connect(m_printWidth, &QLineEdit::textEdited, this, &PrintFormatPage::onPrintSizeEdited);
    connect(m_printHeight, &QLineEdit::textEdited, this, &PrintFormatPage::onPrintSizeEdited);
    m_fit->setToolTip(QStringLiteral("L'immagine entra tutta nel formato"));
    m_cover->setToolTip(QStringLiteral("L'immagine copre tutto il formato: una parte è tagliata"));
    pressOnReturn(m_command);
    connect(m_command, &QPushButton::clicked, this, &PrintFormatPage::run);
    // The page that images fill says how to bring one.
    pixels->setToolTip(QStringLiteral("Trascina qui un'immagine oppure premi Ctrl+O"));
}

QWidget *PrintFormatPage::firstControl() const
{
    return m_height;
}

void PrintFormatPage::clear()
{
    for (QLineEdit *box : {m_height, m_width, m_printWidth, m_printHeight, m_fit, m_cover})
        box->clear();
    clearResults();
    m_formats->setCurrentIndex(0);
}

void PrintFormatPage::runCommand()
{
    // A format chosen from the list lies as the image does now.
    turnFormatToImage();
    const auto print = pixelsToDotsPerInch(m_height->text(), m_width->text(), m_printWidth->text(),
                                           m_printHeight->text(), m_separators);
    if (!print) {
        clear();
        reportBadEntries();
        return;
    }
    m_fit->setText(print->fit.dpi);
    m_cover->setText(print->cover.dpi);
    const auto describe = [](const Resolution &resolution, const std::optional<Leftover> &leftover,
                             const char *what) {
        if (!leftover)
            return resolution.verdict;
        const QString side = leftover->side == Side::Width ? QStringLiteral("in larghezza")
                                                           : QStringLiteral("in altezza");
        return QStringLiteral("%1; %2 %3 cm %4").arg(resolution.verdict, QLatin1String(what),
                                                      leftover->centimetres, side);
    };
    setFittedTexts({{m_fitVerdict, describe(print->fit, print->margin, "margine")},
                    {m_coverVerdict, describe(print->cover, print->crop, "tagliati")}});
    m_fit->setAccessibleDescription(m_fitVerdict->text());
    m_cover->setAccessibleDescription(m_coverVerdict->text());
    emit changed();
}

void PrintFormatPage::showImage(const ImageHeader &image)
{
    m_height->setText(QString::number(image.height));
    m_width->setText(QString::number(image.width));
    turnFormatToImage();
    if (!m_printWidth->text().isEmpty() && !m_printHeight->text().isEmpty()) {
        run();
        return;
    }
    // The results of an earlier image would belong to no entries on the page.
    clearResults();
    (m_printHeight->text().isEmpty() ? m_printHeight : m_printWidth)->setFocus();
}

QString PrintFormatPage::heightText() const
{
    return m_height->text();
}

QString PrintFormatPage::widthText() const
{
    return m_width->text();
}

std::optional<double> PrintFormatPage::resolutionToWrite() const
{
    const std::optional<double> fit = readResolution(m_fit->text(), m_separators);
    return fit ? std::optional(wholeDotsPerInchToFit(*fit)) : std::nullopt;
}

QString PrintFormatPage::notReadyReason() const
{
    return m_fit->text().isEmpty() ? QStringLiteral("Calcolate prima la risoluzione per il formato") : QString();
}

void PrintFormatPage::onFormatChosen(int index)
{
    if (printFormats()[index].isCustom())
        return;
    turnFormatToImage();
    if (!m_height->text().isEmpty() && !m_width->text().isEmpty())
        run();
}

void PrintFormatPage::onPrintSizeEdited()
{
    m_formats->setCurrentIndex(0);
}

void PrintFormatPage::turnFormatToImage()
{
    const auto size = formatForImage(printFormats()[m_formats->currentIndex()], m_width->text(), m_height->text(),
                                     m_separators);
    if (!size)
        return;
    m_printWidth->setText(size->width);
    m_printHeight->setText(size->height);
}

void PrintFormatPage::clearResults()
{
    m_fit->clear();
    m_cover->clear();
    for (QLabel *verdict : {m_fitVerdict, m_coverVerdict})
        verdict->clear();
    m_fit->setAccessibleDescription({});
    m_cover->setAccessibleDescription({});
    emit changed();
}

} // namespace dimvaro
