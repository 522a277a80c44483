// Writing the resolution into the image's file, from the page in front.
#include "writecommand.h"

#include "page.h"
#include "printsize.h"
#include "refusaltext.h"

#include <QPushButton>

namespace dimvaro {
namespace {

// A resolution a file can hold whatever it is: whole, and within every
// field's range.
constexpr double anyResolution = 300;

// Whether the writer refuses a file for what it holds, which no value and
// no change of permissions alters: no place for a resolution, metadata it
// cannot edit, a damaged structure.
bool refusedForWhatItHolds(const WriteResult &result)
{
    switch (result.refusal.value_or(Refusal::WriteError)) {
    case Refusal::NotAReadableImage:
    case Refusal::NotAWritableType:
    case Refusal::Gif:
    case Refusal::Os2Bmp:
    case Refusal::BmpWithoutField:
    case Refusal::WebpWithoutMetadata:
    case Refusal::BigTiff:
    case Refusal::Damaged:
    case Refusal::DamagedMetadata:
    case Refusal::DamagedExif:
    case Refusal::DamagedXmp:
    case Refusal::DamagedTiff:
    case Refusal::MetadataTooLarge:
    case Refusal::ExifTooLarge:
    case Refusal::XmpTooLarge:
    case Refusal::XmpNotEditable:
    case Refusal::WithoutExifOrXmp:
    case Refusal::ExifWithoutResolution:
    case Refusal::CompressedMetadata:
    case Refusal::MetadataInPieces:
    case Refusal::FileTooLarge:
    case Refusal::TiffChainLoops:
    case Refusal::ExifOutsideBlock:
    case Refusal::TrailerWithOffsets:
        return true;
    default:
        return false;
    }
}

} // namespace

WriteCommand::WriteCommand(QPushButton *button, QWidget *window, Separators separators, const Dialogs &dialogs,
                           OpenedImage &opened, const std::shared_ptr<ImageModule> &module)
    : m_button(button),
      m_window(window),
      m_separators(separators),
      m_dialogs(dialogs),
      m_opened(opened),
      m_module(module)
{
    pressOnReturn(m_button);
    connect(m_button, &QPushButton::clicked, this, &WriteCommand::write);
}

void WriteCommand::setPage(ImagePage *page)
{
    m_page = page;
}

void WriteCommand::imageOpened()
{
    if (!m_opened.isOpen())
        return;
    std::optional<WriteResult> refused = m_module->check(m_opened.path(), anyResolution, m_opened.stamp());
    if (refused && !refusedForWhatItHolds(*refused))
        refused.reset(); // the state the file is in may change: said when pressed
    m_opened.setRefusal(std::move(refused));
}

void WriteCommand::update()
{
    if (!m_page)
        return;
    QString why; // the command cannot run
    switch (m_opened.writability(m_page->heightText(), m_page->widthText())) {
    case OpenedImage::Writability::NoFile:
        why = QStringLiteral("Aprite un'immagine (trascinatela sulla finestra o premete Ctrl+O) "
                             "per scriverne la risoluzione nel file");
        break;
    case OpenedImage::Writability::SizeTypedOver:
        why = QStringLiteral("Le dimensioni in pixel non sono più quelle di «%1»: riaprite l'immagine")
                  .arg(m_opened.fileName());
        break;
    case OpenedImage::Writability::Refused:
        why = QStringLiteral("Non si può scrivere la risoluzione nel file «%1»: %2")
                  .arg(m_opened.fileName(), notWrittenText(*m_opened.refusal()));
        break;
    case OpenedImage::Writability::Writable:
        why = m_page->notReadyReason();
        break;
    }
    m_button->setEnabled(why.isEmpty());
    m_button->setToolTip(why.isEmpty() ? QStringLiteral("Scrive la risoluzione nel file «%1», senza toccarne i pixel (Ctrl+S)")
                                             .arg(m_opened.fileName())
                                       : why);
}

void WriteCommand::press()
{
    if (m_button->isVisible() && m_button->isEnabled())
        write();
}

void WriteCommand::write()
{
    if (!m_opened.isOpen() || !m_page)
        return;
    const std::optional<double> dotsPerInch = m_page->resolutionToWrite();
    const QString dpiText = dotsPerInch ? realToText(*dotsPerInch, m_separators) : QString();
    const auto size = dotsPerInch
        ? pixelsToCentimetres(m_page->heightText(), m_page->widthText(), dpiText, m_separators)
        : std::nullopt;
    if (!size) {
        if (m_dialogs.reportError)
            m_dialogs.reportError(m_window, badEntriesMessage());
        m_page->resolutionRefused();
        return;
    }
    const auto shown = [this](QString centimetres) {
        if (centimetres.endsWith(m_separators.decimal))
            centimetres.chop(1);
        return centimetres;
    };
    const QString name = m_opened.fileName();
    const std::optional<DotsPerInch> declared = m_opened.declaredResolution();
    const std::optional<QString> declaredText =
        declared ? shortTwoDecimals(declared->value(), m_separators) : std::nullopt;
    const QString now = declaredText
        ? QStringLiteral("Il file «%1» dichiara %2 dpi").arg(name, *declaredText)
        : QStringLiteral("Il file «%1» non dichiara una risoluzione").arg(name);
    QString explanation = m_page->roundingNote();
    if (!explanation.isEmpty())
        explanation += u' ';
    explanation += QStringLiteral("Stampata a %1 dpi misurerà %2 × %3 cm; i pixel non cambiano.")
                       .arg(dpiText, shown(size->width), shown(size->height));
    // A file that cannot take this value, or cannot be written now, is
    // said so at once, not after a question whose yes could not be kept.
    if (const std::optional<WriteResult> refused = m_module->check(m_opened.path(), *dotsPerInch, m_opened.stamp())) {
        reportNotWritten(*refused);
        return;
    }
    const QString question = QStringLiteral("%1: scrivere %2 dpi?\n\n%3").arg(now, dpiText, explanation);
    if (!m_dialogs.ask || !m_dialogs.ask(m_window, question))
        return;

    const WriteResult result = m_module->write(m_opened.path(), *dotsPerInch, m_opened.stamp());
    switch (result.outcome) {
    case WriteResult::Outcome::Failed:
        reportNotWritten(result);
        return;
    case WriteResult::Outcome::AlreadySo:
        if (m_dialogs.notify) {
            m_dialogs.notify(m_window,
                             QStringLiteral("Il file «%1» dichiara già %2 dpi: non è stato riscritto.").arg(name, dpiText));
        }
        return;
    case WriteResult::Outcome::Written:
        break;
    }
    // What the file says now, as the writer read it back before it
    // replaced the original; and what it is now, to know it again.
    m_opened.setStamp(result.stamp);
    const std::optional<ImageHeader> &image = result.header;
    // Without it, the file declares what was written into it.
    m_opened.setDeclaredResolution(image ? image->resolution : writableResolution(*dotsPerInch));
    if (!image) {
        update();
        if (m_dialogs.notify)
            m_dialogs.notify(m_window, QStringLiteral("Il file «%1» dichiara ora %2 dpi.").arg(name, dpiText));
        return;
    }
    m_page->showWritten(*image);
    update();
    if (m_dialogs.notify)
        m_dialogs.notify(m_window, QStringLiteral("Il file «%1» dichiara ora %2 dpi.")
                                       .arg(name, resolutionText(*image, m_separators)));
}

void WriteCommand::reportNotWritten(const WriteResult &result)
{
    if (m_dialogs.reportError) {
        m_dialogs.reportError(m_window, QStringLiteral("Impossibile scrivere la risoluzione nel file «%1»: %2.")
                                            .arg(m_opened.fileName(), notWrittenText(result)));
    }
}

} // namespace dimvaro
