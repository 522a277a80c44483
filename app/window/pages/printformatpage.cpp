// The page "Da pixel a dpi", its command and its list of formats, and what
// it does with an image.
#include "printformatpage.h"

#include "printfitwords.h"
#include "entries.h"
#include "resolutionentry.h"
#include "verdictlook.h"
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
    setShownControls({pixels, control("Frame8"), m_command, control("Frame9"), writeCommand, control("Command5")});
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
    pixels->setToolTip(QStringLiteral("Trascinate qui un'immagine oppure premete Ctrl+O"));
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
    const std::optional<PrintFit> fit = printFitOfEntries(m_height->text(), m_width->text(), m_printWidth->text(),
                                                          m_printHeight->text(), m_separators);
    const std::optional<QString> fitDpi = fit ? shortTwoDecimals(fit->fitDpi, m_separators) : std::nullopt;
    const std::optional<QString> coverDpi = fit ? shortTwoDecimals(fit->coverDpi, m_separators) : std::nullopt;
    // The image is centred on the print: what is left over lies at both ends
    // of a side, and the words say the centimetres at each. Where the label
    // is too narrow for the whole of it, even in the smallest font, the side
    // is left out there; the label's tooltip and the box's description for
    // a screen reader keep it.
    const auto describe = [this](Verdict verdict, const std::optional<SideLeftover> &leftover,
                                 const char *what) -> std::optional<QStringList> {
        const QString word = verdictWord(verdict);
        if (!leftover)
            return QStringList{word};
        const std::optional<QString> centimetres = shortTwoDecimals(leftover->centimetresPerSide, m_separators);
        if (!centimetres)
            return std::nullopt;
        return QStringList{QStringLiteral("%1; %2 %3 %4 cm per lato")
                               .arg(word, QLatin1String(what), sideWords(leftover->side), *centimetres),
                           QStringLiteral("%1; %2 %3 cm per lato").arg(word, QLatin1String(what), *centimetres)};
    };
    const auto fitWords = fit ? describe(fit->fitVerdict, fit->margin, "margine") : std::nullopt;
    const auto coverWords = fit ? describe(fit->coverVerdict, fit->crop, "tagliati") : std::nullopt;
    // A value too near the largest number to be written fails as an entry
    // that is no number does.
    if (!fitDpi || !coverDpi || !fitWords || !coverWords) {
        clear();
        reportBadEntries();
        return;
    }
    m_fitShown = *fit;
    m_fit->setText(*fitDpi);
    m_cover->setText(*coverDpi);
    setFittedTexts({{m_fitVerdict, *fitWords}, {m_coverVerdict, *coverWords}});
    for (const auto &[label, box, words, verdict] :
         {std::tuple{m_fitVerdict, m_fit, &*fitWords, fit->fitVerdict},
          std::tuple{m_coverVerdict, m_cover, &*coverWords, fit->coverVerdict}}) {
        const QString &whole = words->front();
        label->setToolTip(label->text() == whole ? QString() : whole);
        box->setAccessibleDescription(whole);
        // The colour says the quality at a glance; the word says it too.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, verdictColour(verdict));
        label->setPalette(palette);
    }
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
    if (m_fit->text().isEmpty() || !m_fitShown)
        return std::nullopt;
    return m_fitShown->wholeDpiToFit;
}

QString PrintFormatPage::roundingNote() const
{
    const std::optional<double> written = resolutionToWrite();
    const std::optional<double> shown = readResolution(m_fit->text(), m_separators);
    if (!written || !shown || *written == *shown)
        return {};
    return QStringLiteral("%1 dpi arrotondati per eccesso a %2, perché l'immagine stia tutta nel formato.")
        .arg(m_fit->text(), realToText(*written, m_separators));
}

QString PrintFormatPage::notReadyReason() const
{
    return m_fit->text().isEmpty() ? QStringLiteral("Calcolate prima la risoluzione per il formato") : QString();
}

void PrintFormatPage::choosePrintSize(int formatIndex, double widthCm, double heightCm)
{
    if (formatIndex < 0 || formatIndex >= m_formats->count())
        return;
    m_formats->setCurrentIndex(formatIndex);
    if (!printFormats()[formatIndex].isCustom())
        return; // turned to the image when it comes
    m_printWidth->setText(realToText(widthCm, m_separators));
    m_printHeight->setText(realToText(heightCm, m_separators));
}

std::optional<CopyFormat> PrintFormatPage::copyFormat() const
{
    if (!m_fitShown)
        return std::nullopt;
    const auto sides = readEntries<2>({m_printWidth->text(), m_printHeight->text()}, m_separators);
    if (!sides)
        return std::nullopt;
    const PrintFormat &format = printFormats()[m_formats->currentIndex()];
    return CopyFormat{(*sides)[0], (*sides)[1], format.isCustom() ? QString() : format.name.toString()};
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
    // Pixels that are no numbers lie as the format is listed.
    const auto pixels = readEntries<2>({m_width->text(), m_height->text()}, m_separators);
    const auto sides = formatSidesForImage(printFormats()[m_formats->currentIndex()], pixels ? (*pixels)[0] : 0.0,
                                           pixels ? (*pixels)[1] : 0.0);
    if (!sides)
        return;
    m_printWidth->setText(centimetresText(sides->widthMm));
    m_printHeight->setText(centimetresText(sides->heightMm));
}

QString PrintFormatPage::centimetresText(int millimetres) const
{
    QString text = QString::number(millimetres / 10);
    if (millimetres % 10 != 0)
        text += m_separators.decimal + QString::number(millimetres % 10);
    return text;
}

void PrintFormatPage::clearResults()
{
    m_fitShown.reset();
    m_fit->clear();
    m_cover->clear();
    for (QLabel *verdict : {m_fitVerdict, m_coverVerdict}) {
        verdict->clear();
        verdict->setToolTip({});
    }
    m_fit->setAccessibleDescription({});
    m_cover->setAccessibleDescription({});
    emit changed();
}

} // namespace dimvaro
