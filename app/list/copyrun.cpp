// The list's copies for a print lab: the question, and the run.
#include "copyrun.h"

#include "copytexts.h"
#include "copyworker.h"
#include "imagelistmodel.h"
#include "lightpalette.h"
#include "printcopydialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dimvaro {
namespace {

// Qt returns an empty string when the user cancels, and every caller reads that as no folder
// chosen.
QString chooseFolder(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Cartella per le copie"), start);
}

// Reads the choice only after exec has returned with Accepted, while the dialog is still alive. A
// cancel gives nullopt, and no run starts.
std::optional<CopyRunChoice> askWithDialog(CopyRunDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

// The listed formats, which a run offers: "Personalizzato" is not one.
std::vector<const PrintFormat *> listedFormats()
{
    // The order of printFormats is kept, so combo index i is listed[i]. Both the constructor and
    // choice() depend on this mapping.
    std::vector<const PrintFormat *> listed;
    for (const PrintFormat &format : printFormats()) {
        if (!format.isCustom())
            listed.push_back(&format);
    }
    return listed;
}

// An index into the listed formats, not into printFormats. It stays selected when the offer names
// no listed format.
constexpr int defaultFormat = 1; // 10×15, the most printed

} // namespace

CopyRunDialog::CopyRunDialog(QWidget *parent, CopyRunOffer offer, Separators separators,
                             std::shared_ptr<ImageModule> module)
    : QDialog(parent),
      m_offer(std::move(offer)),
      m_separators(separators),
      m_module(std::move(module)),
      m_chooseFolder(&chooseFolder)
{
    setObjectName(QStringLiteral("copyRunDialog"));
    setWindowTitle(printCopyTitle());
    setPalette(lightPalette());

    // With one path the heading names the file. Otherwise it gives the count.
    const int count = int(m_offer.paths.size());
    auto *heading = new QLabel(count == 1 ? QStringLiteral("Una copia per la stampa di «%1».")
                                                .arg(QFileInfo(m_offer.paths.value(0)).fileName())
                                          : QStringLiteral("Copie per la stampa di %1 immagini.").arg(count),
                               this);
    heading->setWordWrap(true);

    auto *formatLabel = new QLabel(QStringLiteral("&Formato:"), this);
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("formats"));
    m_formats->setAccessibleName(QStringLiteral("Formato di stampa"));
    int chosen = defaultFormat;
    const auto listed = listedFormats();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        m_formats->addItem(listed[i]->name.toString());
        // Matching is by address, because the offer's index counts every format, custom ones
        // included, while chosen counts only listed ones. For example, with one custom entry ahead
        // of it, full index 3 becomes combo index 2. An index of 0 or less keeps the default.
        if (m_offer.formatIndex > 0 && listed[i] == &printFormats()[std::size_t(m_offer.formatIndex)])
            chosen = int(i);
    }
    m_formats->setCurrentIndex(chosen);
    formatLabel->setBuddy(m_formats);

    m_cut = new QRadioButton(QStringLiteral("Ri&taglia"), this);
    m_cut->setObjectName(QStringLiteral("cut"));
    m_cut->setChecked(true);
    m_whiteEdges = new QRadioButton(QStringLiteral("&Bordi bianchi"), this);
    m_whiteEdges->setObjectName(QStringLiteral("whiteEdges"));
    m_whiteEdges->setToolTip(QStringLiteral("L'immagine intera, al centro del formato, con margini bianchi: "
                                            "la copia è sempre ricodificata"));
    // The button groups make each pair exclusive, even though both pairs share the same layout
    // rows.
    auto *shapes = new QButtonGroup(this);
    shapes->addButton(m_cut);
    shapes->addButton(m_whiteEdges);

    m_centre = new QRadioButton(QStringLiteral("Al &centro"), this);
    m_centre->setObjectName(QStringLiteral("centre"));
    m_centre->setChecked(true);
    m_top = new QRadioButton(QStringLiteral("In &alto"), this);
    m_top->setObjectName(QStringLiteral("top"));
    m_top->setToolTip(QStringLiteral("Il ritaglio parte dall'alto dell'immagine: per i ritratti"));
    auto *anchors = new QButtonGroup(this);
    anchors->addButton(m_centre);
    anchors->addButton(m_top);

    m_reencode = new QCheckBox(QStringLiteral("Ricodifica a qualità 95 i JPEG che non si possono tagliare &senza "
                                              "perdita"),
                               this);
    m_reencode->setObjectName(QStringLiteral("reencode"));
    m_reencode->setToolTip(QStringLiteral("Senza questa scelta, un JPEG che non si può tagliare senza perdita "
                                          "non viene copiato"));

    m_beside = new QRadioButton(QStringLiteral("Accanto agli &originali"), this);
    m_beside->setObjectName(QStringLiteral("beside"));
    m_beside->setChecked(true);
    m_inFolder = new QRadioButton(QStringLiteral("&In una cartella…"), this);
    m_inFolder->setObjectName(QStringLiteral("inFolder"));
    auto *folders = new QButtonGroup(this);
    folders->addButton(m_beside);
    folders->addButton(m_inFolder);
    auto *chooseButton = new QPushButton(QStringLiteral("Sc&egli…"), this);
    chooseButton->setObjectName(QStringLiteral("chooseFolder"));
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("folder"));

    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("files"));
    m_files->setAccessibleName(QStringLiteral("Immagini da copiare"));
    for (const QString &path : m_offer.paths)
        m_files->addItem(QFileInfo(path).fileName());
    // Selecting the first file gives Modifica a target before any click.
    m_files->setCurrentRow(0);
    m_edit = new QPushButton(QStringLiteral("&Modifica…"), this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setToolTip(QStringLiteral("Sceglie la cornice dell'immagine selezionata in «Prepara per la stampa»"));
    // With no paths there is no image to open in the cut dialog.
    m_edit->setEnabled(count > 0);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("&Prepara le copie"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));

    auto *grid = new QGridLayout;
    grid->addWidget(formatLabel, 0, 0);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(m_formats);
    formatRow->addSpacing(12);
    formatRow->addWidget(m_cut);
    formatRow->addWidget(m_whiteEdges);
    formatRow->addStretch();
    grid->addLayout(formatRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ritaglio:"), this), 1, 0);
    auto *anchorRow = new QHBoxLayout;
    anchorRow->addWidget(m_centre);
    anchorRow->addWidget(m_top);
    anchorRow->addStretch();
    grid->addLayout(anchorRow, 1, 1);
    grid->addWidget(m_reencode, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Salvate:"), this), 3, 0);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_beside);
    folderRow->addWidget(m_inFolder);
    folderRow->addWidget(chooseButton);
    folderRow->addWidget(m_folderLabel, 1);
    grid->addLayout(folderRow, 3, 1);
    auto *filesRow = new QHBoxLayout;
    filesRow->addWidget(m_files, 1);
    auto *editColumn = new QVBoxLayout;
    editColumn->addWidget(m_edit);
    editColumn->addStretch();
    filesRow->addLayout(editColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(filesRow, 1);
    layout->addWidget(buttons);

    // Only In una cartella has a handler. Choosing the beside option keeps m_folder, and choice()
    // simply ignores it while that option is checked.
    connect(m_inFolder, &QRadioButton::clicked, this, &CopyRunDialog::onInFolder);
    connect(chooseButton, &QPushButton::clicked, this, &CopyRunDialog::onChooseFolder);
    connect(m_edit, &QPushButton::clicked, this, &CopyRunDialog::onEdit);
    // Activating an item, by double-click or Enter, opens the same editor as the button.
    connect(m_files, &QListWidget::itemActivated, this, &CopyRunDialog::onEdit);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CopyRunDialog::setFolderChooser(FolderChooser chooser)
{
    m_chooseFolder = std::move(chooser);
}

// Builds the run's defaults from the current widgets. The hand-chosen cuts go along unchanged, and
// CopyRun::start applies them per file.
CopyRunChoice CopyRunDialog::choice() const
{
    const PrintFormat &format = *listedFormats()[std::size_t(m_formats->currentIndex())];
    CopyRunChoice choice;
    // Millimetres become centimetres. A format of 100 by 150 mm becomes 10 by 15.
    choice.format = CopyFormat{format.widthMm / 10.0, format.heightMm / 10.0, format.name.toString()};
    choice.shape = m_whiteEdges->isChecked() ? CopyShape::WhiteEdges : CopyShape::Cut;
    choice.anchor = m_top->isChecked() ? FrameAnchor::Top : FrameAnchor::Centre;
    choice.reencodeJpeg = m_reencode->isChecked();
    // An empty folder means each copy goes beside its original.
    choice.folder = m_inFolder->isChecked() ? m_folder : QString();
    choice.chosen = m_chosen;
    return choice;
}

void CopyRunDialog::updateFolder()
{
    const bool chosen = !m_folder.isEmpty();
    // The shown path is cut in the middle to fit 240 pixels. The tooltip always holds the full
    // path.
    m_folderLabel->setText(chosen ? m_folderLabel->fontMetrics().elidedText(QDir::toNativeSeparators(m_folder),
                                                                            Qt::ElideMiddle, 240)
                                  : QString());
    m_folderLabel->setToolTip(QDir::toNativeSeparators(m_folder));
    (chosen ? m_inFolder : m_beside)->setChecked(true);
}

void CopyRunDialog::onInFolder()
{
    // Asks for a folder only the first time. After that, clicking the radio reuses the folder
    // already chosen.
    if (m_folder.isEmpty())
        onChooseFolder();
    updateFolder();
}

void CopyRunDialog::onChooseFolder()
{
    // The first chooser opens in the first image's folder. Later ones open in the last folder
    // chosen.
    const QString start = m_folder.isEmpty() ? QFileInfo(m_offer.paths.value(0)).absolutePath() : m_folder;
    // A missing chooser behaves like a cancel: m_folder is left as it was.
    const QString folder = m_chooseFolder ? m_chooseFolder(this, start) : QString();
    if (!folder.isEmpty())
        m_folder = QFileInfo(folder).absoluteFilePath();
    updateFolder();
}

void CopyRunDialog::onEdit()
{
    const int index = m_files->currentRow();
    // Does nothing with no selected row or an out-of-range row, or while a cut dialog is already
    // open.
    if (index < 0 || index >= m_offer.paths.size() || m_cutDialog)
        return;
    const QString path = m_offer.paths[index];
    // Reads the header only to give the dialog the image's pixel size. An unreadable file opens
    // nothing.
    const ImageRead read = m_module->read(path);
    if (!read.header)
        return;
    const CopyRunChoice run = choice();
    LabCopyRequest start;
    // An earlier hand choice for this file is reopened as it was. Otherwise the dialog starts from
    // the run's current format, shape and anchor.
    if (m_chosen.contains(index)) {
        start = m_chosen.value(index);
    } else {
        start.format = run.format;
        start.shape = run.shape;
        start.position.anchor = run.anchor;
    }
    // Remembers which file is being edited, because onCutChosen runs later from the accepted
    // signal.
    m_editing = index;
    // Choose purpose: OK only hands back the cut, and the run makes the copy later. The stamp is
    // the file's as listed.
    m_cutDialog = new PrintCopyDialog(this, m_separators, {path, read.header->width, read.header->height,
                                                          m_offer.stamps.value(index)},
                                      start.format, start.turned, m_module,
                                      PrintCopyDialog::Purpose::Choose);
    m_cutDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_cutDialog->setChoice(start);
    connect(m_cutDialog, &QDialog::accepted, this, &CopyRunDialog::onCutChosen);
    // Opened window-modal with open(), not exec(), so onEdit returns at once.
    m_cutDialog->open();
}

void CopyRunDialog::onCutChosen()
{
    if (!m_cutDialog || m_editing < 0)
        return;
    // Replaces any earlier choice for this file. Index-based keys match CopyRun::start, which uses
    // the same offer order.
    m_chosen.insert(m_editing, m_cutDialog->request());
    m_files->item(m_editing)->setText(QStringLiteral("%1 (cornice scelta a mano)")
                                          .arg(QFileInfo(m_offer.paths[m_editing]).fileName()));
}

// Parented to the window, so the run is deleted with it. The default chooser shows the real
// dialog; tests can replace it with setChooser.
CopyRun::CopyRun(QWidget *window, ImageListModel *model, QProgressBar *progress, QPushButton *cancel,
                 Separators separators)
    : QObject(window),
      m_window(window),
      m_model(model),
      m_progress(progress),
      m_cancel(cancel),
      m_separators(separators),
      m_choose(&askWithDialog),
      m_dialogs(printCopyDialogs())
{
}

CopyRun::~CopyRun()
{
    // The copy in hand is finished; no other is begun, and nothing reported.
    if (m_worker) {
        m_worker->cancel();
        // Disconnecting means that no copyDone or finished still queued from the worker reaches
        // this half-destroyed run.
        m_worker->disconnect(this);
    }
}

void CopyRun::setImageModule(std::shared_ptr<ImageModule> module)
{
    m_module = std::move(module);
}

void CopyRun::setChooser(CopyRunChooser chooser)
{
    m_choose = std::move(chooser);
}

void CopyRun::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

bool CopyRun::isRunning() const
{
    // False before the first start, since the worker is made lazily.
    return m_worker && m_worker->isRunning();
}

void CopyRun::cancel()
{
    if (m_worker)
        m_worker->cancel();
}

void CopyRun::waitForFinished()
{
    if (m_worker)
        m_worker->waitForFinished();
}

void CopyRun::start(const QList<int> &rows)
{
    // A second start while copies are being made is ignored, with no dialog shown.
    if (isRunning())
        return;
    CopyRunOffer offer;
    for (int row : rows) {
        // Unreadable rows are left out, so offer indices count readable rows only and do not match
        // model rows.
        if (!m_model->readable(row))
            continue;
        offer.paths << m_model->path(row);
        offer.stamps << m_model->stamp(row);
    }
    if (offer.paths.isEmpty())
        return;
    offer.formatIndex = m_model->formatIndex();
    CopyRunDialog dialog(m_window, offer, m_separators, m_module);
    // A null chooser counts as a cancel.
    const std::optional<CopyRunChoice> choice = m_choose ? m_choose(dialog) : std::nullopt;
    if (!choice)
        return;

    QList<LabCopyRequest> requests;
    for (int i = 0; i < offer.paths.size(); ++i) {
        LabCopyRequest request;
        // A hand-chosen cut supplies format, shape, turn and frame. Path, stamp, folder and
        // re-encoding always come from the run.
        if (choice->chosen.contains(i)) {
            request = choice->chosen.value(i);
        } else {
            request.format = choice->format;
            request.shape = choice->shape;
            request.position.anchor = choice->anchor;
        }
        request.path = offer.paths[i];
        request.openedAs = offer.stamps[i];
        request.folder = choice->folder;
        request.reencodeJpeg = choice->reencodeJpeg;
        requests << request;
    }
    m_paths = offer.paths;
    // One flag per request is reset on each start, so onWorkerFinished can spot files never
    // reported.
    m_reported = QList<bool>(m_paths.size(), false);
    // The worker is made once and reused by later runs. Its signals are connected only that once.
    if (!m_worker) {
        m_worker = new CopyWorker(m_module, this);
        connect(m_worker, &CopyWorker::copyDone, this, &CopyRun::onCopyDone);
        connect(m_worker, &CopyWorker::finished, this, &CopyRun::onWorkerFinished);
    }
    const QString format = QStringLiteral("Copie: %v di %m");
    m_progress->setFormat(format);
    m_progress->setMaximum(int(requests.size()));
    m_progress->setValue(0);
    const QString largest = QString::number(requests.size());
    const QFontMetrics metrics(m_progress->font());
    // Sizes the bar for its widest text: both numbers become the total, so 120 files measure as
    // "Copie: 120 di 120". Four average characters are added, so the bar does not grow as the
    // count climbs.
    m_progress->setMinimumWidth(metrics.horizontalAdvance(QString(format).replace(u"%v"_qs, largest).replace(u"%m"_qs, largest))
                                + 4 * metrics.averageCharWidth());
    m_progress->show();
    m_cancel->show();
    m_worker->start(requests);
}

void CopyRun::onCopyDone(int index, const LabCopyResult &result)
{
    // Looks the row up by path, because rows can move or vanish while copies run. A missing row is
    // skipped, but the result is still counted.
    const int row = m_model->rowOf(m_paths.value(index));
    if (row >= 0)
        m_model->setCopied(row, CopyOutcome{true, result});
    m_reported[index] = true;
    // The bar shows the count through this file: index 4 sets it to 5.
    m_progress->setValue(index + 1);
}

void CopyRun::onWorkerFinished(int made, int refused, int notTried, bool flushed)
{
    for (int i = 0; i < m_paths.size(); ++i) {
        // Each file with no report was not tried, and its row is marked as not copied.
        const int row = m_reported[i] ? -1 : m_model->rowOf(m_paths[i]);
        if (row >= 0)
            m_model->setCopied(row, CopyOutcome{false, {}});
    }
    m_progress->hide();
    m_cancel->hide();
    QStringList parts;
    // Made, refused and not-tried counts are joined with semicolons. For example, 3 made and 1
    // refused give "3 copie fatte; 1 non fatta.", followed by a pointer to the Stato column.
    parts << (made == 1 ? QStringLiteral("1 copia fatta") : QStringLiteral("%1 copie fatte").arg(made));
    if (refused > 0)
        parts << (refused == 1 ? QStringLiteral("1 non fatta") : QStringLiteral("%1 non fatte").arg(refused));
    if (notTried > 0)
        parts << (notTried == 1 ? QStringLiteral("1 non provata perché le copie sono state annullate")
                                : QStringLiteral("%1 non provate perché le copie sono state annullate").arg(notTried));
    QString summary = parts.join(QStringLiteral("; ")) + u'.';
    if (refused > 0)
        summary += QStringLiteral("\n\nLa colonna Stato dice perché.");
    // Unflushed folders mean the copies reported made may be lost if the system stops suddenly.
    if (!flushed)
        summary += QStringLiteral("\n\nAttenzione: le cartelle delle copie non sono state salvate sul disco: dopo un "
                                  "arresto improvviso del sistema le copie potrebbero mancare.");
    emit finished();
    // With no notify set, the summary is built but never shown.
    if (m_dialogs.notify)
        m_dialogs.notify(m_window, summary);
}

} // namespace dimvaro
