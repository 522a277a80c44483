// The dialog "Prepara per la stampa": its controls, the frame as it is moved
// and resized, the copy's plan shown as it changes (in the words of
// copyplanwords.h), and the copy made.
#include "printcopydialog.h"

#include "copyplanwords.h"
#include "copytexts.h"
#include "copyworker.h"
#include "frameview.h"
#include "lightpalette.h"
#include "previewloader.h"
#include "printfitwords.h"
#include "verdictlook.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace dimvaro {
namespace {

// The default folder chooser. setFolderChooser can replace it, and onChooseFolder treats an empty
// answer as no choice.
QString chooseCopyFolder(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Cartella per le copie"), start);
}

} // namespace

// Builds the controls, lays them out, connects them, and then makes the first plan through
// resetFrame. The preview is not asked for here but on the first show, once the view has its real
// size.
PrintCopyDialog::PrintCopyDialog(QWidget *parent, Separators separators, PrintCopySubject subject,
                                 const CopyFormat &format, bool turned, std::shared_ptr<ImageModule> module,
                                 Purpose purpose)
    : QDialog(parent),
      m_separators(separators),
      m_subject(std::move(subject)),
      m_purpose(purpose),
      m_module(std::move(module)),
      m_dialogs(printCopyDialogs()),
      m_chooseFolder(&chooseCopyFolder),
      m_turned(turned)
{
    setObjectName(QStringLiteral("PrintCopyDialog"));
    setWindowTitle(purpose == Purpose::Save
                       ? printCopyTitle()
                       : QStringLiteral("%1: %2").arg(printCopyTitle(), QFileInfo(m_subject.path).fileName()));
    // The dialog takes the light palette whatever its parent uses.
    setPalette(lightPalette()); // a window of its own: it inherits nothing

    m_view = new FrameView(this);
    m_view->setObjectName(QStringLiteral("frame"));
    m_view->setImageSize(m_subject.width, m_subject.height);
    m_view->setAccessibleName(QStringLiteral("Immagine con la cornice del ritaglio"));
    m_view->setToolTip(QStringLiteral("Trascinate la cornice per spostarla, o un suo angolo per ingrandirla o "
                                      "ridurla. Con la tastiera: le frecce la spostano (con Maiusc di più), "
                                      "+ e - la ingrandiscono e la riducono."));

    // The formats: the one typed on the page, if any, then the list's.
    if (format.listedName.isEmpty())
        m_formatList.push_back(format);
    // Listed sizes are in millimetres and are divided by ten: 100 × 150 mm becomes 10 × 15 cm. The
    // custom entry of the list is left out.
    for (const PrintFormat &listed : printFormats()) {
        if (!listed.isCustom())
            m_formatList.push_back(CopyFormat{listed.widthMm / 10.0, listed.heightMm / 10.0, listed.name.toString()});
    }
    auto *formatLabel = new QLabel(QStringLiteral("&Formato:"), this);
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("formats"));
    m_formats->setAccessibleName(QStringLiteral("Formato di stampa"));
    // Stays 0 when the typed format leads the list or when no listed name matches.
    int chosen = 0;
    for (std::size_t i = 0; i < m_formatList.size(); ++i) {
        const CopyFormat &entry = m_formatList[i];
        // An entry without a name is shown by its centimetres, written with the decimal separator
        // given to the dialog.
        m_formats->addItem(entry.listedName.isEmpty()
                               ? QStringLiteral("%1 × %2 cm").arg(copyCentimetresText(entry.firstCm, m_separators),
                                                                  copyCentimetresText(entry.secondCm, m_separators))
                               : entry.listedName);
        if (!format.listedName.isEmpty() && entry.listedName == format.listedName)
            chosen = int(i);
    }
    m_formats->setCurrentIndex(chosen);
    formatLabel->setBuddy(m_formats);
    m_turn = new QPushButton(QStringLiteral("&Ruota"), this);
    m_turn->setObjectName(QStringLiteral("turn"));
    m_turn->setToolTip(QStringLiteral("Gira il formato dall'altro verso: orizzontale o verticale"));
    m_cut = new QRadioButton(QStringLiteral("Ri&taglia"), this);
    m_cut->setObjectName(QStringLiteral("cut"));
    m_cut->setToolTip(QStringLiteral("La copia è la parte dell'immagine dentro la cornice"));
    m_cut->setChecked(true);
    m_whiteEdges = new QRadioButton(QStringLiteral("&Bordi bianchi"), this);
    m_whiteEdges->setObjectName(QStringLiteral("whiteEdges"));
    m_whiteEdges->setToolTip(QStringLiteral("La copia è l'immagine intera, al centro del formato, con margini bianchi: "
                                            "è sempre ricodificata"));

    // The shape's choice and the folder's are two of their own.
    auto *shapes = new QButtonGroup(this);
    shapes->addButton(m_cut);
    shapes->addButton(m_whiteEdges);

    m_centre = new QPushButton(QStringLiteral("&Centra"), this);
    m_centre->setObjectName(QStringLiteral("centre"));
    m_centre->setToolTip(QStringLiteral("Mette la cornice al centro dell'immagine"));
    m_top = new QPushButton(QStringLiteral("In &alto"), this);
    m_top->setObjectName(QStringLiteral("top"));
    m_top->setToolTip(QStringLiteral("Mette la cornice in alto, al centro in larghezza: per i ritratti"));
    auto *hint = new QLabel(QStringLiteral("Trascinate la cornice o i suoi angoli"), this);
    hint->setObjectName(QStringLiteral("hint"));

    m_numbers = new QLabel(this);
    m_numbers->setObjectName(QStringLiteral("numbers"));
    m_numbers->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("verdict"));
    m_encoding = new QLabel(this);
    m_encoding->setObjectName(QStringLiteral("encoding"));
    m_encoding->setWordWrap(true);
    // Two lines kept for it, so that the picture does not jump as the frame
    // is dragged and the sentence grows or shrinks by a line.
    m_encoding->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_encoding->setMinimumHeight(2 * m_encoding->fontMetrics().lineSpacing());

    m_besideOriginal = new QRadioButton(QStringLiteral("Accanto all'&originale"), this);
    m_besideOriginal->setObjectName(QStringLiteral("besideOriginal"));
    m_besideOriginal->setChecked(true);
    m_inFolder = new QRadioButton(QStringLiteral("&In una cartella…"), this);
    m_inFolder->setObjectName(QStringLiteral("inFolder"));
    m_chooseFolderButton = new QPushButton(QStringLiteral("Sc&egli…"), this);
    m_chooseFolderButton->setObjectName(QStringLiteral("chooseFolder"));
    m_chooseFolderButton->setToolTip(QStringLiteral("Sceglie la cartella in cui salvare la copia"));
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("folder"));
    auto *folders = new QButtonGroup(this);
    folders->addButton(m_besideOriginal);
    folders->addButton(m_inFolder);

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("busy"));
    m_busy->setRange(0, 0); // no end known: it shows that work goes on
    m_busy->setTextVisible(false);
    m_busy->setMaximumWidth(120);
    m_busy->setAccessibleName(QStringLiteral("Copia in corso"));
    m_busy->hide();
    m_buttons = new QDialogButtonBox(this);
    // Save has its own accept button and Close. Choose uses Ok and Cancel, and onSave only accepts
    // in that case.
    if (purpose == Purpose::Save) {
        m_save = m_buttons->addButton(QStringLiteral("&Salva copia"), QDialogButtonBox::AcceptRole);
        m_save->setToolTip(QStringLiteral("Salva la copia in un nuovo file: l'originale non cambia"));
        m_buttons->addButton(QDialogButtonBox::Close)->setText(QStringLiteral("Chiudi"));
    } else {
        m_save = m_buttons->addButton(QDialogButtonBox::Ok);
        m_save->setToolTip(QStringLiteral("Usa questa cornice per la copia di questo file"));
        m_buttons->addButton(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    }
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);

    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(m_formats);
    formatRow->addWidget(m_turn);
    formatRow->addSpacing(12);
    formatRow->addWidget(m_cut);
    formatRow->addWidget(m_whiteEdges);
    formatRow->addStretch();
    auto *frameRow = new QHBoxLayout;
    frameRow->addWidget(m_centre);
    frameRow->addWidget(m_top);
    frameRow->addSpacing(8);
    frameRow->addWidget(hint, 1);
    auto *numbersRow = new QHBoxLayout;
    numbersRow->addWidget(m_numbers);
    numbersRow->addWidget(m_verdict);
    numbersRow->addStretch();
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Salvate la copia:"), this));
    folderRow->addWidget(m_besideOriginal);
    folderRow->addWidget(m_inFolder);
    folderRow->addWidget(m_chooseFolderButton);
    folderRow->addWidget(m_folderLabel, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_result, 1);
    bottom->addWidget(m_busy);
    bottom->addWidget(m_buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(formatRow);
    layout->addLayout(frameRow);
    layout->addLayout(numbersRow);
    layout->addWidget(m_encoding);
    layout->addLayout(folderRow);
    layout->addLayout(bottom);
    // When choosing, the folder row is hidden: requestFor leaves the folder empty for that purpose
    // anyway.
    if (purpose == Purpose::Choose) {
        for (int i = 0; i < folderRow->count(); ++i) {
            if (QWidget *widget = folderRow->itemAt(i)->widget())
                widget->hide();
        }
    }
    setTabOrder(m_view, m_formats);

    m_loader = new PreviewLoader(m_module, this);
    m_worker = new CopyWorker(m_module, this);
    // Each previewSizeNeeded restarts this single-shot timer, so a new preview is asked for only
    // once resizing has rested 200 ms.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(200);

    connect(m_formats, &QComboBox::activated, this, &PrintCopyDialog::onFormatChosen);
    connect(m_turn, &QPushButton::clicked, this, &PrintCopyDialog::onTurn);
    connect(m_cut, &QRadioButton::clicked, this, &PrintCopyDialog::onShapeChosen);
    connect(m_whiteEdges, &QRadioButton::clicked, this, &PrintCopyDialog::onShapeChosen);
    connect(m_centre, &QPushButton::clicked, this, &PrintCopyDialog::onCentre);
    connect(m_top, &QPushButton::clicked, this, &PrintCopyDialog::onTop);
    connect(m_view, &FrameView::dragStarted, this, &PrintCopyDialog::onDragStarted);
    connect(m_view, &FrameView::moveRequested, this, &PrintCopyDialog::onMoveRequested);
    connect(m_view, &FrameView::resizeRequested, this, &PrintCopyDialog::onResizeRequested);
    connect(m_view, &FrameView::previewSizeNeeded, this, &PrintCopyDialog::onPreviewSizeNeeded);
    connect(m_previewTimer, &QTimer::timeout, this, &PrintCopyDialog::onPreviewTimer);
    connect(m_loader, &PreviewLoader::loaded, this, &PrintCopyDialog::onPreviewLoaded);
    connect(m_besideOriginal, &QRadioButton::clicked, this, &PrintCopyDialog::onBesideOriginal);
    connect(m_inFolder, &QRadioButton::clicked, this, &PrintCopyDialog::onInFolder);
    connect(m_chooseFolderButton, &QPushButton::clicked, this, &PrintCopyDialog::onChooseFolder);
    connect(m_save, &QPushButton::clicked, this, &PrintCopyDialog::onSave);
    // Goes to the overridden reject, which refuses while a copy is being made.
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PrintCopyDialog::reject);
    connect(m_worker, &CopyWorker::copyDone, this, &PrintCopyDialog::onCopyDone);
    connect(m_worker, &CopyWorker::finished, this, &PrintCopyDialog::onCopiesFinished);

    // Starts in Loading, so the spinner turns until the first load reports.
    m_view->setPreview({}, FrameView::PreviewState::Loading);
    updateFolder();
    // Comes after every widget exists, because showPlan sets them, and after updateFolder, because
    // the plan's request carries m_folder.
    resetFrame(FrameAnchor::Centre);

    // As large as a photo needs, within the screen.
    const QScreen *screen = parent ? parent->screen() : this->screen();
    // 90% of the screen's free area, or 900×700 without a screen. For example, a 1024×600 screen
    // gives 921×540, so the dialog opens at 900×540 unless its minimum size is larger.
    const QSize room = screen ? screen->availableGeometry().size() * 0.9 : QSize(900, 700);
    resize(QSize(900, 700).boundedTo(room).expandedTo(minimumSizeHint()));
}

PrintCopyDialog::~PrintCopyDialog() = default;

// The format is matched on all three fields. If none matches, the current one stays. setChecked
// does not emit clicked, so onShapeChosen does not run; resetFrame plans for the new shape
// instead.
void PrintCopyDialog::setChoice(const LabCopyRequest &request)
{
    for (std::size_t i = 0; i < m_formatList.size(); ++i) {
        const CopyFormat &entry = m_formatList[i];
        if (entry.listedName == request.format.listedName && entry.firstCm == request.format.firstCm
            && entry.secondCm == request.format.secondCm)
            m_formats->setCurrentIndex(int(i));
    }
    // Set before resetFrame, because sides() and the plan read it.
    m_turned = request.turned;
    (request.shape == CopyShape::Cut ? m_cut : m_whiteEdges)->setChecked(true);
    resetFrame(request.position.anchor == FrameAnchor::Top ? FrameAnchor::Top : FrameAnchor::Centre);
    // For a stored position, the frame reset above is overwritten by the stored one and planned
    // again. Replan, not resetFrame, is used so the stored frame is kept.
    if (request.position.anchor == FrameAnchor::At) {
        const FramePosition &at = request.position;
        m_hand = {at.x, at.y, at.largestWidth, at.largestHeight};
        replan();
    }
}

void PrintCopyDialog::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

void PrintCopyDialog::setFolderChooser(FolderChooser chooser)
{
    m_chooseFolder = std::move(chooser);
}

CopyShape PrintCopyDialog::shape() const
{
    return m_whiteEdges->isChecked() ? CopyShape::WhiteEdges : CopyShape::Cut;
}

// The sides come from the format fitted to the image's width and height, then swapped when the
// person has turned it.
PrintSides PrintCopyDialog::sides() const
{
    const CopyFormat &format = m_formatList[std::size_t(m_formats->currentIndex())];
    PrintSides sides = sidesTurnedTo(format.firstCm, format.secondCm, m_subject.width, m_subject.height);
    if (m_turned)
        std::swap(sides.widthCm, sides.heightCm);
    return sides;
}

// The folder is empty when choosing. openedAs carries the subject's stamp, so the module can
// compare it with the file as it is now.
LabCopyRequest PrintCopyDialog::requestFor(const HandFrame &frame, bool reencode) const
{
    LabCopyRequest request;
    request.path = m_subject.path;
    request.format = m_formatList[std::size_t(m_formats->currentIndex())];
    request.shape = shape();
    request.turned = m_turned;
    request.position = framePosition(frame);
    request.folder = m_purpose == Purpose::Save ? m_folder : QString();
    request.reencodeJpeg = reencode;
    request.openedAs = m_subject.stamp;
    return request;
}

LabCopyRequest PrintCopyDialog::request() const
{
    return requestFor(m_hand, m_needsReencoding);
}

// Asks first without re-encoding. Only a refusal for NeedsReencoding leads to a second ask with
// it, so the plan shown is the copy as it would be after a yes.
LabCopyResult PrintCopyDialog::planFor(const HandFrame &frame) const
{
    LabCopyResult result = m_module->planLabCopy(requestFor(frame, false));
    // A JPEG that is not cut without loss: what its copy would be once the
    // person agrees to re-encode it.
    if (result.refusal == Refusal::NeedsReencoding)
        result = m_module->planLabCopy(requestFor(frame, true));
    return result;
}

// m_needsReencoding is true only for a cut whose plan is re-encoded and whose plain request is
// refused for NeedsReencoding. Files re-encoded in any case are not asked about. This costs one
// more planLabCopy call than planFor made.
void PrintCopyDialog::replan()
{
    m_plan = planFor(m_hand);
    m_needsReencoding = false;
    if (m_plan.copy && shape() == CopyShape::Cut && m_plan.copy->encoding == CopyEncoding::Reencoded) {
        // Re-encoded: a JPEG that needed the person's yes, or another type.
        m_needsReencoding = m_module->planLabCopy(requestFor(m_hand, false)).refusal == Refusal::NeedsReencoding;
    }
    showPlan();
}

// A default HandFrame is planned to learn the largest cut the format allows, and that size is then
// placed at the anchor. For white edges, or when no copy can be made, the default frame is kept.
void PrintCopyDialog::resetFrame(FrameAnchor anchor)
{
    const HandFrame whole;
    const LabCopyResult largest = planFor(whole);
    m_hand = whole;
    if (largest.copy && shape() == CopyShape::Cut) {
        const CopyGeometry &g = largest.copy->geometry;
        m_hand = placed(whole, anchor, g.width, g.height, m_subject.width, m_subject.height);
    }
    replan();
}

// With no copy, only the image is shown and the numbers show the reason in the colour of an
// insufficient verdict. The early return leaves the view's editable state as it was.
void PrintCopyDialog::showPlan()
{
    const bool cut = shape() == CopyShape::Cut;
    m_centre->setEnabled(cut && m_plan.copy);
    m_top->setEnabled(cut && m_plan.copy);
    m_save->setEnabled(m_plan.copy && !isSaving());
    QPalette numbersPalette = palette();
    if (!m_plan.copy) {
        m_view->showImageOnly();
        numbersPalette.setColor(QPalette::WindowText, verdictColour(Verdict::Insufficient));
        m_numbers->setPalette(numbersPalette);
        m_numbers->setText(copyImpossibleText(m_plan));
        m_verdict->clear();
        m_encoding->clear();
        return;
    }
    // The window text colour is reset, so a reason shown earlier in the insufficient colour does
    // not carry over to real numbers.
    m_numbers->setPalette(numbersPalette);
    const LabCopy &copy = *m_plan.copy;
    const CopyGeometry &g = copy.geometry;
    if (cut)
        m_view->showCut(g.frame, {m_hand.x, m_hand.y, g.width, g.height});
    else
        m_view->showCanvas(g.width, g.height, g.frame);
    // Dragging is allowed only for a cut and only while no copy is being made.
    m_view->setEditable(cut && !isSaving());

    m_numbers->setText(copyNumbersText(g, shape(), m_separators));
    const Verdict verdict = verdictOn(g.resolution.value());
    m_verdict->setText(verdictWord(verdict));
    QPalette verdictPalette = palette();
    verdictPalette.setColor(QPalette::WindowText, verdictColour(verdict));
    m_verdict->setPalette(verdictPalette);

    m_encoding->setText(copyEncodingText(copy, shape(), m_needsReencoding));
}

void PrintCopyDialog::onFormatChosen(int)
{
    // activated is emitted only on the person's choice, not on setCurrentIndex, so setChoice does
    // not pass through here.
    resetFrame(FrameAnchor::Centre);
}

void PrintCopyDialog::onTurn()
{
    m_turned = !m_turned;
    resetFrame(FrameAnchor::Centre);
}

void PrintCopyDialog::onShapeChosen()
{
    replan();
}

void PrintCopyDialog::onCentre()
{
    if (!m_plan.copy)
        return;
    const CopyGeometry &g = m_plan.copy->geometry;
    m_hand = placed(m_hand, FrameAnchor::Centre, g.width, g.height, m_subject.width, m_subject.height);
    replan();
}

void PrintCopyDialog::onTop()
{
    if (!m_plan.copy)
        return;
    const CopyGeometry &g = m_plan.copy->geometry;
    m_hand = placed(m_hand, FrameAnchor::Top, g.width, g.height, m_subject.width, m_subject.height);
    replan();
}

void PrintCopyDialog::onDragStarted()
{
    if (!m_plan.copy)
        return;
    const CopyGeometry &g = m_plan.copy->geometry;
    // A snapshot of the frame at its current cut size. onResizeRequested computes every step of
    // the drag from it, so the steps do not drift.
    m_dragFrom = {m_hand.x, m_hand.y, g.width, g.height};
}

void PrintCopyDialog::onMoveRequested(qint64 x, qint64 y)
{
    if (!m_plan.copy || shape() != CopyShape::Cut || isSaving())
        return;
    const CopyGeometry &g = m_plan.copy->geometry;
    m_hand.x = x;
    m_hand.y = y;
    // The position asked for is clamped so the frame of this size stays within the image.
    m_hand = keptInside(m_hand, g.width, g.height, m_subject.width, m_subject.height);
    replan();
}

void PrintCopyDialog::onResizeRequested(Corner corner, QPointF at)
{
    if (!m_plan.copy || shape() != CopyShape::Cut || isSaving())
        return;
    // The room the dragged corner opens from the frame as it was at the start. An empty room is
    // ignored.
    const PixelRect room = resizedRoom(m_dragFrom, corner, at.x(), at.y(), sides(), m_subject.width, m_subject.height);
    if (room.width < 1 || room.height < 1)
        return;
    // The cut that room allows; too small a room leaves the frame as it is.
    const LabCopyResult trial = planFor({room.x, room.y, room.width, room.height});
    if (!trial.copy)
        return;
    // The cut that fits the trial is placed in the room by the dragged corner, so the frame
    // follows the pointer while the opposite side holds.
    m_hand = anchoredIn(room, corner, trial.copy->geometry.width, trial.copy->geometry.height);
    replan();
}

void PrintCopyDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The preview is loaded once, at the first show, because neededPreviewSize depends on the
    // view's real size. An empty m_previewAsked means none has been asked for yet.
    if (m_previewAsked.isEmpty()) {
        m_previewAsked = m_view->neededPreviewSize();
        m_loader->load(m_subject.path, m_previewAsked);
    }
}

void PrintCopyDialog::onPreviewSizeNeeded(QSize size)
{
    // Once the first preview is asked for, a view grown by a quarter asks
    // for a sharper one, when the resizing rests; a thumbnail is all there is.
    if (m_previewAsked.isEmpty() || m_thumbnailShown)
        return;
    // Grown by more than a quarter means 4 × new > 5 × asked. For example, with 800 pixels asked,
    // a new need above 1000 starts the timer.
    if (size.width() * 4 > m_previewAsked.width() * 5 || size.height() * 4 > m_previewAsked.height() * 5)
        m_previewTimer->start();
}

void PrintCopyDialog::onPreviewTimer()
{
    m_previewAsked = m_view->neededPreviewSize();
    m_loader->load(m_subject.path, m_previewAsked);
}

void PrintCopyDialog::onPreviewLoaded(const QImage &image, bool thumbnail)
{
    // Recorded so that later growth asks for nothing more.
    m_thumbnailShown = thumbnail;
    // A sharper preview that cannot be made leaves the one shown.
    if (image.isNull() && m_view->previewState() == FrameView::PreviewState::Shown)
        return;
    m_view->setPreview(image, image.isNull() ? FrameView::PreviewState::Unavailable : FrameView::PreviewState::Shown);
}

bool PrintCopyDialog::isLoadingPreview() const
{
    return m_loader->isLoading();
}

void PrintCopyDialog::waitForPreview()
{
    m_loader->waitForLoaded();
}

void PrintCopyDialog::updateFolder()
{
    // The path is elided in the middle to 260 pixels, and the tool tip shows it whole. The radio
    // buttons follow whether a folder is set, so a cancelled choice puts the check back on the
    // original's side.
    const bool chosen = !m_folder.isEmpty();
    m_folderLabel->setText(chosen ? m_folderLabel->fontMetrics().elidedText(QDir::toNativeSeparators(m_folder),
                                                                            Qt::ElideMiddle, 260)
                                  : QString());
    m_folderLabel->setToolTip(chosen ? QDir::toNativeSeparators(m_folder) : QString());
    (chosen ? m_inFolder : m_besideOriginal)->setChecked(true);
}

void PrintCopyDialog::onBesideOriginal()
{
    m_folder.clear();
    updateFolder();
    // Replanned because the copy's folder is part of the request.
    replan();
}

void PrintCopyDialog::onInFolder()
{
    // onChooseFolder returns without updateFolder when the choice is cancelled, so updateFolder is
    // called here too, to move the check back.
    if (m_folder.isEmpty())
        onChooseFolder();
    updateFolder();
}

void PrintCopyDialog::onChooseFolder()
{
    const QString start = m_folder.isEmpty() ? QFileInfo(m_subject.path).absolutePath() : m_folder;
    const QString folder = m_chooseFolder ? m_chooseFolder(this, start) : QString();
    if (folder.isEmpty())
        return;
    // Stored absolute, so the request and the label do not depend on the working folder.
    m_folder = QFileInfo(folder).absoluteFilePath();
    updateFolder();
    replan();
}

void PrintCopyDialog::onSave()
{
    if (!m_plan.copy || isSaving())
        return;
    // When choosing, the dialog just accepts: the caller reads request(), which carries
    // m_needsReencoding.
    if (m_purpose == Purpose::Choose) {
        accept();
        return;
    }
    LabCopyRequest copy = request();
    // Re-encoding is off unless the question below gets a yes. With no ask function set, the
    // answer is taken as no.
    copy.reencodeJpeg = false;
    if (m_needsReencoding && shape() == CopyShape::Cut) {
        const QString question =
            QStringLiteral("Il file «%1» non si può tagliare senza perdita: la copia sarà ricodificata a qualità 95, "
                           "con una piccola perdita di qualità.\n\nSalvare la copia ricodificata?")
                .arg(QFileInfo(m_subject.path).fileName());
        if (!m_dialogs.ask || !m_dialogs.ask(this, question))
            return;
        copy.reencodeJpeg = true;
    }
    // Controls are locked before the run starts, so nothing changes the plan while the copy is
    // made.
    setBusy(true);
    m_result->setText(QStringLiteral("Copia in corso…"));
    m_worker->start({copy});
}

bool PrintCopyDialog::isSaving() const
{
    // Also checks that m_worker is not null.
    return m_worker && m_worker->isRunning();
}

void PrintCopyDialog::waitForSaved()
{
    m_worker->waitForFinished();
}

// When busy ends, only the listed controls are enabled again. Centre, top, save and the view's
// editing are left to showPlan through the replan in onCopiesFinished.
void PrintCopyDialog::setBusy(bool busy)
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_formats, m_turn, m_cut, m_whiteEdges, m_besideOriginal,
                                                             m_inFolder, m_chooseFolderButton, m_buttons})
        control->setEnabled(!busy);
    m_busy->setVisible(busy);
    if (busy) {
        m_centre->setEnabled(false);
        m_top->setEnabled(false);
        m_save->setEnabled(false);
        m_view->setEditable(false);
    }
}

// The index is not used, since only one copy is asked for. A refused or failed copy clears the
// busy text and reports the reason through reportError, if one is set.
void PrintCopyDialog::onCopyDone(int, const LabCopyResult &result)
{
    const QString original = QFileInfo(m_subject.path).fileName();
    if (!result.copy) {
        m_result->clear();
        if (m_dialogs.reportError)
            m_dialogs.reportError(this, copyNotMadeMessage(original, result));
        return;
    }
    const LabCopy &copy = *result.copy;
    const QFileInfo made(copy.path);
    m_result->setText(QStringLiteral("Salvata «%1»: %2.").arg(made.fileName(), copyFacts(copy, m_separators)));
    if (m_dialogs.notify) {
        m_dialogs.notify(this, QStringLiteral("La copia «%1» è salvata nella cartella «%2»: %3.")
                                   .arg(made.fileName(), QDir::toNativeSeparators(made.absolutePath()),
                                        copyFacts(copy, m_separators)));
    }
    // Emitted only for a copy that was made, after the person has been told.
    emit copyMade(copy);
}

void PrintCopyDialog::onCopiesFinished()
{
    setBusy(false);
    // What a copy now would be: the name taken, a file changed.
    replan();
}

void PrintCopyDialog::reject()
{
    // Escape and the close or cancel button all come here, so none of them closes the dialog
    // during a copy.
    if (isSaving())
        return; // the copy in hand is finished first
    QDialog::reject();
}

} // namespace dimvaro
