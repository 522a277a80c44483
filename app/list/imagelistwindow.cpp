// The list window: its controls and their layout, the reading as it goes,
// the keys and the rows' menu, drops, and what each control sets going.
#include "imagelistwindow.h"

#include "applicationwindow.h"
#include "copyrun.h"
#include "customsides.h"
#include "droppedfiles.h"
#include "filemanager.h"
#include "help.h"
#include "imagelistmodel.h"
#include "lightpalette.h"
#include "listreader.h"
#include "listsortmodel.h"
#include "listtable.h"
#include "listview.h"
#include "logo.h"
#include "placement.h"
#include "printformat.h"
#include "startfolder.h"
#include "statusline.h"
#include "tabletext.h"
#include "writerun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dimvaro {

namespace {

// The choices of "Mostra", in the order of Shown.
constexpr const char *shownCaptions[] = {"tutte", "solo insufficiente", "insufficiente o sufficiente",
                                         "non leggibili"};

// The chooser onSave uses unless setSavePathChooser replaces it; a cancelled dialog gives an empty
// string, on which onSave stops.
QString defaultSavePath(QWidget *window, const QString &suggested)
{
    return QFileDialog::getSaveFileName(window, QStringLiteral("Salva elenco"), suggested,
                                        QStringLiteral("Tabella CSV (*.csv)"));
}

// The chooser onAddFolderKey uses unless setFolderChooser replaces it; an empty result, as from a
// cancelled dialog, adds nothing.
QString defaultFolder(QWidget *window, const QString &folder)
{
    return QFileDialog::getExistingDirectory(window, QStringLiteral("Aggiungete una cartella"), folder);
}

// Gives the memory freed back to the system, where the C library keeps it
// for later: after a long list, several megabytes in small pieces.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    // A pad of 0 asks the allocator to keep no spare memory at the top of the heap. clear calls
    // this only after the model and the left-out sets are emptied, so that their memory is among
    // what is freed. On other C libraries this does nothing.
    malloc_trim(0);
#endif
}

} // namespace

// The three choosers start as the file dialogs and the file manager, and tests or callers can swap
// them; m_openRow starts unset, so activating a row does nothing until setRowOpener gives it one.
ImageListWindow::ImageListWindow(Separators separators, const Dialogs &dialogs,
                                 std::shared_ptr<ImageModule> module, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_separators(separators),
      m_dialogs(dialogs),
      m_module(std::move(module)),
      m_chooseSavePath(&defaultSavePath),
      m_chooseFolder(&defaultFolder),
      m_showFiles(&showInFileManager)
{
    presentAsApplicationWindow<ImageListWindow>();
    setObjectName(QStringLiteral("ImageList"));
    setWindowTitle(QStringLiteral("Elenco immagini"));
    setWindowIcon(logoIcon());
    setPalette(lightPalette());
    setAcceptDrops(true);

    // Both models are children of the window. The view shows m_sorted, not m_model, so view rows
    // must go through mapToSource before they name a model row, and back through mapFromSource to
    // find where a model row is shown.
    m_model = new ImageListModel(separators, this);
    m_sorted = new ListSortModel(this);
    m_sorted->setSourceModel(m_model);

    auto *formatLabel = new QLabel(QStringLiteral("&Formato:"), this);
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("formats"));
    // One combo entry per printFormats() entry, in the same order, so the combo index is the
    // format index, with the first (custom) entry shown as "nessuno". The extra "Personalizzato"
    // item lands at index printFormats().size(); with five formats it is index 5, which
    // onFormatChosen and onCustomSidesEdited test for.
    for (const PrintFormat &format : printFormats())
        m_formats->addItem(format.isCustom() ? QStringLiteral("nessuno") : format.name.toString());
    m_formats->addItem(QStringLiteral("Personalizzato"));
    m_formats->setAccessibleName(QStringLiteral("Formato di stampa"));
    m_formats->setToolTip(QStringLiteral("Il formato per cui calcolare le risoluzioni Intera e Riempie"));
    formatLabel->setBuddy(m_formats);

    // The sides of a format of one's own, shown under the format with
    // "Personalizzato".
    m_customSides = new CustomSidesEntry(separators, this);
    m_customSides->hide();

    auto *shownLabel = new QLabel(QStringLiteral("&Mostra:"), this);
    m_shown = new QComboBox(this);
    m_shown->setObjectName(QStringLiteral("shown"));
    // These captions must stay in the order of Shown: setShown, onShownChosen and
    // updateShownChoices turn combo indexes into Shown values and back by a plain cast.
    for (const char *caption : shownCaptions)
        m_shown->addItem(QString::fromUtf8(caption));
    m_shown->setAccessibleName(QStringLiteral("Righe mostrate"));
    m_shown->setToolTip(QStringLiteral("Le righe da mostrare, secondo il giudizio sulla risoluzione Intera"));
    shownLabel->setBuddy(m_shown);

    m_add = new QPushButton(QStringLiteral("&Aggiungi…"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setToolTip(QStringLiteral("Aggiunge immagini all'elenco (Ctrl+O)"));
    m_addFolder = new QPushButton(QStringLiteral("Aggiungi &cartella…"), this);
    m_addFolder->setObjectName(QStringLiteral("addFolder"));
    m_addFolder->setToolTip(QStringLiteral("Aggiunge le immagini di una cartella e delle sue sottocartelle"));
    m_writeButton = new QPushButton(QStringLiteral("Scrivi la &risoluzione…"), this);
    m_writeButton->setObjectName(QStringLiteral("write"));
    m_copyButton = new QPushButton(QStringLiteral("Prepara per la s&tampa…"), this);
    m_copyButton->setObjectName(QStringLiteral("prepareCopies"));
    m_save = new QPushButton(QStringLiteral("&Salva elenco…"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_help = new QToolButton(this);
    m_help->setText(QStringLiteral("?"));
    m_help->setObjectName(QStringLiteral("help"));
    m_help->setAccessibleName(QStringLiteral("Guida rapida"));
    m_help->setToolTip(QStringLiteral("Guida rapida (F1)"));

    // The lambda gives the view a way to run onCopyKey, which copies the selected rows, or all
    // shown, as tab-separated text.
    m_view = new ListView(m_sorted, [this] { onCopyKey(); }, this);
    m_view->setObjectName(QStringLiteral("images"));
    m_view->setAccessibleName(QStringLiteral("Elenco delle immagini"));

    // What the row in hand is, whole: its file and what became of it.
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->setAccessibleName(QStringLiteral("La riga scelta"));
    // Room for a path and a reason, so that the list does not jump from
    // one row to the next.
    m_detail->setMinimumHeight(m_detail->fontMetrics().lineSpacing() * 2);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_status = new StatusLine(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAccessibleName(QStringLiteral("Riepilogo dell'elenco"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setAccessibleName(QStringLiteral("Avanzamento"));
    // The same text onFilesRead passes to showProgress; writing swaps in its own through
    // onWritingStarted.
    m_progress->setFormat(QStringLiteral("Lettura: %v di %m"));
    // The bar and the Annulla button stay hidden until showProgress(true, …) shows them together.
    m_progress->hide();
    m_cancel = new QPushButton(QStringLiteral("Annulla"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setToolTip(QStringLiteral("Ferma il lavoro dopo il file in corso (Esc)"));
    m_cancel->hide();

    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(m_formats);
    formatRow->addStretch();
    formatRow->addWidget(shownLabel);
    formatRow->addWidget(m_shown);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_add);
    buttonRow->addWidget(m_addFolder);
    buttonRow->addStretch();
    buttonRow->addWidget(m_writeButton);
    buttonRow->addWidget(m_copyButton);
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_help);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(formatRow);
    layout->addWidget(m_customSides);
    layout->addLayout(buttonRow);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_detail);
    layout->addLayout(bottom);

    // setTabOrder links each widget to the next in this list. The two custom-side boxes sit
    // between the format and "Mostra", so Tab reaches them right after the format they belong to
    // when they are shown.
    const QList<QWidget *> order{m_formats, m_customSides->widthBox(), m_customSides->heightBox(), m_shown, m_add, m_addFolder,
                                 m_writeButton, m_copyButton, m_save, m_help, m_view, m_cancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_formats, &QComboBox::currentIndexChanged, this, &ImageListWindow::onFormatChosen);
    connect(m_customSides, &CustomSidesEntry::edited, this, &ImageListWindow::onCustomSidesEdited);
    connect(m_shown, &QComboBox::currentIndexChanged, this, &ImageListWindow::onShownChosen);
    connect(m_view, &QAbstractItemView::activated, this, &ImageListWindow::onRowActivated);
    connect(m_add, &QPushButton::clicked, this, &ImageListWindow::onAddKey);
    connect(m_addFolder, &QPushButton::clicked, this, &ImageListWindow::onAddFolderKey);
    connect(m_save, &QPushButton::clicked, this, &ImageListWindow::onSave);
    connect(m_writeButton, &QPushButton::clicked, this, &ImageListWindow::onWrite);
    // The write run gets the same model it marks rows in through setWritten, and the same module;
    // its progress goes straight to the bar, while starting and finishing go through the window so
    // the bar's text and the actions follow.
    m_writes = new WriteRun(this, m_model, m_dialogs, separators, m_module);
    connect(m_writes, &WriteRun::started, this, &ImageListWindow::onWritingStarted);
    connect(m_writes, &WriteRun::progressed, m_progress, &QProgressBar::setValue);
    connect(m_writes, &WriteRun::finished, this, &ImageListWindow::onWritingFinished);
    connect(m_help, &QPushButton::clicked, this, &ImageListWindow::onHelpKey);
    // The copy run is handed the bar and the cancel button; here only its finished signal is
    // connected, to refresh the actions.
    m_copies = new CopyRun(this, m_model, m_progress, m_cancel, separators);
    m_copies->setImageModule(m_module);
    connect(m_copyButton, &QPushButton::clicked, this, &ImageListWindow::onPrepareCopies);
    connect(m_copies, &CopyRun::finished, this, &ImageListWindow::updateActions);
    connect(m_cancel, &QPushButton::clicked, this, &ImageListWindow::onCancelReading);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ImageListWindow::updateActions);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ImageListWindow::onCurrentRowChanged);
    // Runs and reads change rows through dataChanged; the slot ignores the signal's arguments and
    // simply rebuilds the detail line of the current row, so a state written or copied shows there
    // at once.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ImageListWindow::onCurrentRowChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ImageListWindow::onRowsRemoved);
    // createKeys must come before updateActions, which enables the actions it creates.
    // updateStatus also calls updateActions, and the columns and the "Mostra" choices are set from
    // the model's format before the first summary is made.
    createKeys();
    updateColumns();
    updateShownChoices();
    updateStatus();
    updateActions();

    const QFontMetrics metrics(font());
    // About 150 average characters wide and 30 lines high in the window's own font, so the
    // starting size follows the desktop's face and size.
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 150, metrics.height() * 30);
}

ImageListWindow::~ImageListWindow() = default;

void ImageListWindow::createKeys()
{
    // Each action is a child of the widget it is added to and calls handler on the window.
    // WindowShortcut keys work anywhere in the window; WidgetShortcut keys work only while that
    // widget has the focus.
    const auto addKeys = [this](QWidget *on, const QList<QKeySequence> &keys, void (ImageListWindow::*handler)(),
                                Qt::ShortcutContext context) {
        auto *action = new QAction(on);
        action->setShortcuts(keys);
        action->setShortcutContext(context);
        connect(action, &QAction::triggered, this, handler);
        on->addAction(action);
        return action;
    };
    // The platform's Open key, Ctrl+O on most desktops, does what "Aggiungi…" does.
    addKeys(this, {QKeySequence::Open}, &ImageListWindow::onAddKey, Qt::WindowShortcut);
    // Escape and Annulla share onCancelReading, which stops whichever job is running.
    addKeys(this, {QKeySequence(Qt::Key_Escape)}, &ImageListWindow::onCancelReading, Qt::WindowShortcut);
    addKeys(this, {QKeySequence::HelpContents}, &ImageListWindow::onHelpKey, Qt::WindowShortcut);

    // The rows' menu, the view's actions: the keys that have one work on
    // the list while it has the focus.
    m_openAction = addKeys(m_view, {}, &ImageListWindow::onOpenKey, Qt::WidgetShortcut);
    m_openAction->setText(QStringLiteral("&Apri"));
    m_openAction->setObjectName(QStringLiteral("openRow"));
    m_showInFolderAction = addKeys(m_view, {}, &ImageListWindow::onShowInFolderKey, Qt::WidgetShortcut);
    m_showInFolderAction->setText(QStringLiteral("Mostra nella &cartella"));
    m_showInFolderAction->setObjectName(QStringLiteral("showInFolder"));
    m_copyPathAction = addKeys(m_view, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                               &ImageListWindow::onCopyPathKey, Qt::WidgetShortcut);
    m_copyPathAction->setText(QStringLiteral("Copia &percorso"));
    m_copyPathAction->setObjectName(QStringLiteral("copyPath"));
    // Both Delete and Backspace remove rows, since some keyboards have no Delete key.
    m_removeAction = addKeys(m_view, {QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)},
                             &ImageListWindow::onDeleteKey, Qt::WidgetShortcut);
    m_removeAction->setText(QStringLiteral("&Togli dall'elenco"));
    m_removeAction->setObjectName(QStringLiteral("removeRows"));
}

QTableView *ImageListWindow::view() const
{
    return m_view;
}

// The window is placed beside the other only when it is hidden, so one already open keeps where
// the user put it; either way it is brought to the front.
void ImageListWindow::showBeside(const QWidget *window)
{
    if (!isVisible()) {
        placeWindowBeside(this, window);
        show();
    }
    raise();
    activateWindow();
}

void ImageListWindow::setSavePathChooser(SavePathChooser chooser)
{
    m_chooseSavePath = std::move(chooser);
}

void ImageListWindow::setFolderChooser(FolderChooser chooser)
{
    m_chooseFolder = std::move(chooser);
}

void ImageListWindow::setFileShower(FileShower shower)
{
    m_showFiles = std::move(shower);
}

void ImageListWindow::setRowOpener(RowOpener open)
{
    m_openRow = std::move(open);
}

// The reader goes first, since it holds the old module; the next addPaths makes a new one with
// m_module. The write run gets the module while `module` still holds it, before it is moved into
// m_module, which the copy run then gets.
void ImageListWindow::setImageModule(std::shared_ptr<ImageModule> module)
{
    m_reading.reset(); // waits for the file in hand
    m_writes->setImageModule(module);
    m_module = std::move(module);
    m_copies->setImageModule(m_module);
}

void ImageListWindow::setWriteChooser(WriteChooser chooser)
{
    m_writes->setWriteChooser(std::move(chooser));
}

bool ImageListWindow::isWriting() const
{
    return m_writes->isRunning();
}

void ImageListWindow::finishWriting()
{
    m_writes->waitForFinished();
}

// The reader is made on first use, with the module of the moment, and connected once. The bar is
// set back to 0 only when no reading is going on, so paths added during a reading join its count
// instead of starting a new one.
void ImageListWindow::addPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (!m_reading) {
        m_reading = std::make_unique<ListReader>(m_module);
        connect(m_reading.get(), &ListReader::read, this, &ImageListWindow::onFilesRead);
    }
    if (!isReading())
        m_progress->setValue(0);
    // A new addition drops the cancelled mark, so the summary no longer says the earlier reading
    // was stopped.
    m_readingCancelled = false;
    m_reading->add(paths);
    updateActions();
    updateStatus();
}

void ImageListWindow::clear()
{
    // The writing and the reading stop after the file in hand, whose row
    // is not wanted any more.
    m_writes->stop();
    m_reading.reset();
    // Hidden with the text it has, so a reading begun later still shows its own text.
    showProgress(false, m_progress->format());
    m_model->clear();
    forgetLeftOut();
    // The next showEvent fits the columns again, as a closed list starts empty when reopened.
    m_fittedOnShow = false;
    updateStatus();
    releaseFreedMemory();
}

bool ImageListWindow::isReading() const
{
    return m_reading && m_reading->isBusy();
}

// Called by the reader for each batch it has read.
void ImageListWindow::onFilesRead(const ListReader::Batch &batch)
{
    const int before = m_model->rowCount();
    m_model->addFiles(batch.files);
    // The columns fit what the first rows hold; later, the user's widths stand.
    if (before < 100 && m_model->rowCount() > before)
        fitColumns();
    // Sets, so a path met in two batches counts once in the summary.
    for (const QString &path : std::as_const(batch.notImages))
        m_notImages.insert(path);
    for (const QString &path : std::as_const(batch.unreadableFolders))
        m_unreadableFolders.insert(path);
    if (batch.cancelled)
        m_readingCancelled = true;
    m_readDone = batch.done;
    m_readTotal = batch.total;
    // While a write or a copy run holds the bar, reading leaves it alone; its counts still reach
    // the summary through m_readDone and m_readTotal.
    if (!isWriting() && !m_copies->isRunning()) {
        // The bar shows once the work is long enough to wait for.
        m_progress->setMaximum(int(std::max<qint64>(batch.total, 1)));
        m_progress->setValue(int(std::min(batch.done, batch.total)));
        // Shown only while the reader is busy, and only once the work exceeds 50 files or the bar
        // is already up: a read of 30 files never shows it, one of 60 does, and it stays until the
        // batch says the reader is idle.
        showProgress(batch.busy && (m_progress->isVisible() || batch.total > 50), QStringLiteral("Lettura: %v di %m"));
    }
    updateStatus();
    updateActions();
}

void ImageListWindow::finishReading()
{
    if (!m_reading)
        return;
    // Returns at once when no reading was ever started.
    m_reading->waitUntilIdle(); // what is read comes on the way
}

void ImageListWindow::showProgress(bool shown, const QString &format)
{
    // The format is set first, so the width below is measured on the text now shown.
    m_progress->setFormat(format);
    // Wide enough for its text at the largest count, which the style draws
    // inside the bar, in whatever face the desktop gives.
    const QString largest = QString::number(m_progress->maximum());
    // For a maximum of 1200 and "Lettura: %v di %m", the text measured is "Lettura: 1200 di 1200",
    // plus four average characters of room.
    const QString widest = QString(format).replace(QStringLiteral("%v"), largest).replace(QStringLiteral("%m"), largest);
    const QFontMetrics metrics(m_progress->font());
    m_progress->setMinimumWidth(metrics.horizontalAdvance(widest) + 4 * metrics.averageCharWidth());
    m_progress->setVisible(shown);
    m_cancel->setVisible(shown);
}

void ImageListWindow::onCancelReading()
{
    // One job is cancelled at a time, in this order: copies, then writing, then reading.
    if (m_copies->isRunning())
        m_copies->cancel();
    else if (isWriting())
        m_writes->cancel();
    else if (m_reading)
        m_reading->cancel();
}

// The index of "Personalizzato", one past the last format, sets the model to no listed format and
// hands over to onCustomSidesEdited, which takes the sides from the entry and makes the same
// updates; any other index drops custom sides.
void ImageListWindow::onFormatChosen(int index)
{
    const bool custom = index == int(printFormats().size());
    m_customSides->setVisible(custom);
    m_model->setFormatIndex(custom ? 0 : index);
    if (custom) {
        onCustomSidesEdited();
        return;
    }
    m_model->setCustomSides(std::nullopt);
    updateColumns();
    updateShownChoices();
    updateStatus();
}

// Acts only for "Personalizzato": the entry's visibility alone is not enough, since isVisible is
// false while the window itself is hidden, so the combo's index is checked too.
void ImageListWindow::onCustomSidesEdited()
{
    if (!m_customSides->isVisible() && m_formats->currentIndex() != int(printFormats().size()))
        return;
    // The sides the entry gives, or none when they are not complete, in which case the rows are
    // judged for no format.
    m_model->setCustomSides(m_customSides->sides());
    updateColumns();
    updateShownChoices();
    updateStatus();
}

// The name of a listed format, or the custom sides as "20 × 30 cm" with the user's decimal
// separator; empty with neither. A side shortTwoDecimals gives nothing for is left blank.
QString ImageListWindow::formatText() const
{
    if (m_model->formatIndex() != 0)
        return m_formats->currentText();
    if (const std::optional<ImageListModel::Sides> sides = m_model->customSides()) {
        return QStringLiteral("%1 × %2 cm")
            .arg(shortTwoDecimals(sides->widthCm, m_separators).value_or(QString()),
                 shortTwoDecimals(sides->heightCm, m_separators).value_or(QString()));
    }
    return {};
}

void ImageListWindow::setShown(Shown shown)
{
    // Setting the combo's index emits currentIndexChanged when the index changes, and
    // onShownChosen then applies the choice.
    m_shown->setCurrentIndex(int(shown));
}

void ImageListWindow::onShownChosen(int index)
{
    // The clamp turns the -1 of an empty choice into All, and keeps any larger index to the last
    // choice.
    m_sorted->setShown(Shown(std::clamp(index, 0, int(Shown::Unreadable))));
    updateStatus();
}

// The combo's items live in a QStandardItemModel, whose items can be disabled one by one; the cast
// is checked in case the model is another kind.
void ImageListWindow::updateShownChoices()
{
    // The verdicts' choices need a format to judge by.
    auto *choices = qobject_cast<QStandardItemModel *>(m_shown->model());
    const bool judged = m_model->hasFormat();
    for (Shown verdicts : {Shown::Insufficient, Shown::InsufficientOrSufficient}) {
        if (QStandardItem *item = choices ? choices->item(int(verdicts)) : nullptr) {
            item->setEnabled(judged);
            item->setToolTip(judged ? QString() : QStringLiteral("Scegliete prima un formato"));
        }
    }
    // A verdict filter left on after the format is dropped would hide rows by a verdict that no
    // longer exists; going back to All runs onShownChosen through the combo's signal.
    if (!judged && (m_sorted->shown() == Shown::Insufficient || m_sorted->shown() == Shown::InsufficientOrSufficient))
        m_shown->setCurrentIndex(int(Shown::All));
}

void ImageListWindow::updateColumns()
{
    // The model decides which columns mean something for the format; the view hides the others and
    // fits the rest.
    for (int column = 0; column < ImageListModel::ColumnCount; ++column)
        m_view->setColumnHidden(column, !m_model->columnShown(column));
    fitColumns();
}

void ImageListWindow::fitColumns()
{
    m_view->fitColumns(m_model->shownColumns());
}

void ImageListWindow::showEvent(QShowEvent *event)
{
    // The base handler runs first, so the window is shown before its columns are measured.
    QWidget::showEvent(event);
    // The window's width is known once it shows.
    if (!m_fittedOnShow) {
        m_fittedOnShow = true;
        fitColumns();
    }
}

void ImageListWindow::updateStatus()
{
    // The summary is built fresh from the model, the reading's counts and the left-out sets each
    // time.
    ListSummary summary;
    summary.counts = m_model->counts();
    // Kept for updateActions, which allows writing and copies only when at least one row was read
    // as an image.
    m_readableRows = summary.counts.images;
    if (m_model->hasFormat())
        summary.format = formatText();
    summary.notImages = m_notImages.size();
    summary.unreadableFolders = m_unreadableFolders.size();
    // The shown count is given only when a filter hides rows.
    if (m_sorted->shown() != Shown::All)
        summary.shownRows = m_sorted->rowCount();
    summary.listedRows = m_model->rowCount();
    // The files read before a cancel are reported only once the reader has stopped, not while it
    // is still finishing the file in hand.
    if (m_readingCancelled && !isReading())
        summary.cancelledAfter = m_readDone;
    summary.namedFiles = m_readTotal;
    m_status->tell(listSummaryText(summary));
    updateActions(); // what can be written depends on the counts
}

void ImageListWindow::updateActions()
{
    // Save depends on the rows shown, writing and copies on the rows listed: a filter that hides
    // every row disables only Save.
    const bool empty = m_model->rowCount() == 0;
    const QString emptyWhy = QStringLiteral("L'elenco è vuoto: aggiungete prima delle immagini");
    m_save->setEnabled(m_sorted->rowCount() > 0);
    m_save->setToolTip(empty ? emptyWhy
                             : m_sorted->rowCount() == 0 ? QStringLiteral("Nessuna riga è mostrata")
                                                         : QStringLiteral("Salva le righe mostrate in una tabella CSV"));
    const bool readable = m_readableRows > 0;
    QString writeWhy;
    // The first reason that holds is the one shown in the tooltip: an empty list, then no readable
    // image, then a write, then copies, then a reading in progress.
    if (empty)
        writeWhy = emptyWhy;
    else if (!readable)
        writeWhy = QStringLiteral("Nessuna immagine dell'elenco si può leggere");
    else if (isWriting())
        writeWhy = QStringLiteral("La scrittura è in corso");
    else if (m_copies->isRunning())
        writeWhy = QStringLiteral("Le copie per la stampa sono in corso");
    else if (isReading())
        writeWhy = QStringLiteral("Attendete la fine della lettura");
    m_writeButton->setEnabled(writeWhy.isEmpty());
    m_writeButton->setToolTip(writeWhy.isEmpty()
                                  ? QStringLiteral("Scrive una risoluzione nei file delle righe selezionate o di tutte")
                                  : writeWhy);
    // Open, show in folder and copy path need a selection; removal also waits for any run, whose
    // rows must stay where it reports what became of their files.
    const bool selected = m_view->selectionModel()->hasSelection();
    for (QAction *action : {m_openAction, m_showInFolderAction, m_copyPathAction})
        action->setEnabled(selected);
    m_removeAction->setEnabled(selected && !isWriting() && !m_copies->isRunning());
    // Copies share the write button's conditions and reason, since both need readable images and
    // no other job running.
    m_copyButton->setEnabled(writeWhy.isEmpty());
    m_copyButton->setToolTip(writeWhy.isEmpty() ? QStringLiteral("Prepara le copie per la stampa delle righe "
                                                                 "selezionate, o di tutte, ritagliate per un formato")
                                                : writeWhy);
}

void ImageListWindow::onPrepareCopies()
{
    // The guard keeps the rules of updateActions for any caller, not only the button.
    if (!m_copyButton->isEnabled())
        return;
    // The rows selected, or all, in the order shown.
    QList<int> rows = selectedModelRows();
    if (rows.isEmpty()) {
        for (int row = 0; row < m_sorted->rowCount(); ++row)
            rows << m_sorted->mapToSource(m_sorted->index(row, 0)).row();
    }
    // Rows are ordered by where the view shows them, not by model row or by the order they were
    // selected: model rows 7 and 2 shown at 0 and 3 go as [7, 2].
    std::sort(rows.begin(), rows.end(), [this](int a, int b) {
        return m_sorted->mapFromSource(m_model->index(a, 0)).row() < m_sorted->mapFromSource(m_model->index(b, 0)).row();
    });
    m_copies->start(rows);
    updateActions();
}

void ImageListWindow::onWrite()
{
    // Same guard as onPrepareCopies: nothing starts while the button is disabled.
    if (!m_writeButton->isEnabled())
        return;
    // Only rows read as images are handed over, both among the selected and among all shown.
    QList<int> selected;
    for (int row : selectedModelRows()) {
        if (m_model->readable(row))
            selected << row;
    }
    QList<int> all;
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        // The rows shown, in the order shown.
        const int listed = m_sorted->mapToSource(m_sorted->index(row, 0)).row();
        if (m_model->readable(listed))
            all << listed;
    }
    std::sort(selected.begin(), selected.end(), [&](int a, int b) {
        return m_sorted->mapFromSource(m_model->index(a, 0)).row() < m_sorted->mapFromSource(m_model->index(b, 0)).row();
    });
    // Both lists go to the run with the format's text and whether a filter is on.
    m_writes->start(selected, all, formatText(), m_sorted->shown() != Shown::All);
    updateActions();
}

void ImageListWindow::onWritingStarted(int files)
{
    // The bar counts the files the run will write, starting at 0.
    m_progress->setMaximum(files);
    m_progress->setValue(0);
    showProgress(true, QStringLiteral("Scrittura: %v di %m"));
}

void ImageListWindow::onWritingFinished()
{
    showProgress(false, m_progress->format());
    updateActions();
}

void ImageListWindow::onRowActivated(const QModelIndex &index)
{
    // The path is read through the view's index, so activating any row of a sorted or filtered
    // list opens the right file; with no opener set, nothing happens.
    if (index.isValid() && m_openRow)
        m_openRow(index.data(ImageListModel::PathRole).toString());
}

void ImageListWindow::onOpenKey()
{
    // The current row when it is selected; otherwise the first selected row; with none, an invalid
    // index, which onRowActivated ignores.
    QModelIndex row = m_view->currentIndex();
    if (!row.isValid() || !m_view->selectionModel()->isRowSelected(row.row(), {})) {
        const QModelIndexList selected = m_view->selectionModel()->selectedRows();
        row = selected.isEmpty() ? QModelIndex() : selected.front();
    }
    onRowActivated(row);
}

void ImageListWindow::onCurrentRowChanged()
{
    // With no current row the detail line is emptied.
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid()) {
        m_detail->clear();
        return;
    }
    const QString path = current.siblingAtColumn(ImageListModel::Name).data(ImageListModel::PathRole).toString();
    const QString state = current.siblingAtColumn(ImageListModel::State).data().toString();
    // The path with the platform's separators, followed by the row's state when it has one.
    const QString text = QDir::toNativeSeparators(path) + (state.isEmpty() ? QString() : QStringLiteral(": ") + state);
    // Set only on change, since dataChanged calls this for every row the runs touch and a new text
    // makes the wrapped label lay out again.
    if (m_detail->text() != text)
        m_detail->setText(text);
}

void ImageListWindow::onRowsRemoved()
{
    // An empty list starts again: what earlier drops left out no longer counts.
    if (m_model->rowCount() == 0)
        forgetLeftOut();
    // The current row may have gone or moved, so the detail line is rebuilt.
    onCurrentRowChanged();
    updateStatus();
}

void ImageListWindow::forgetLeftOut()
{
    // Swapping with empty sets hands the old contents to temporaries, which free them as the
    // statement ends.
    QSet<QString>().swap(m_notImages);
    QSet<QString>().swap(m_unreadableFolders);
    m_readingCancelled = false;
    // Both counts back to 0, so the summary reports no earlier reading.
    m_readDone = m_readTotal = 0;
}

QString ImageListWindow::listFolder() const
{
    // The folder of the list's first image; before any, the last folder
    // chosen here; before that, none.
    if (m_model->rowCount() > 0)
        return QFileInfo(m_model->path(0)).absolutePath();
    return m_lastFolder;
}

void ImageListWindow::onAddKey()
{
    // The dialog opens in the list's folder; an empty list or an empty first path means the user
    // chose nothing.
    const QStringList files = m_dialogs.chooseFile(this, openDialogFolder(listFolder()), imageFileFilters());
    if (files.isEmpty() || files.front().isEmpty())
        return;
    // The folder of the first file chosen is remembered for the next dialog while the list is
    // empty.
    m_lastFolder = QFileInfo(files.front()).absolutePath();
    addPaths(files);
}

void ImageListWindow::onAddFolderKey()
{
    const QString start = openDialogFolder(listFolder());
    // With no chooser set, no folder is asked for and nothing is added.
    const QString folder = m_chooseFolder ? m_chooseFolder(this, start) : QString();
    if (folder.isEmpty())
        return;
    m_lastFolder = folder;
    addPaths({folder});
}

void ImageListWindow::onHelpKey()
{
    showHelp(this);
}

// The model row of each selected row, in the selection model's order, not sorted.
QList<int> ImageListWindow::selectedModelRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows << m_sorted->mapToSource(index).row();
    return rows;
}

QStringList ImageListWindow::selectedPaths() const
{
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // Sorted by the row the view shows, so the paths come in the order on screen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex &row : std::as_const(rows))
        paths << row.data(ImageListModel::PathRole).toString();
    return paths;
}

// What the print setting needs for a file: the format index and the print's sides for that image,
// turned to it as the model does; none when the path is not listed, no format is chosen, or the
// file is not an image.
std::optional<ImageListWindow::PrintChoice> ImageListWindow::printChoiceFor(const QString &path) const
{
    const int row = m_model->rowOf(path);
    if (row < 0 || !m_model->hasFormat())
        return std::nullopt;
    const std::optional<ImageListModel::Sides> sides = m_model->sidesFor(row);
    if (!sides)
        return std::nullopt;
    return PrintChoice{m_model->formatIndex(), sides->widthCm, sides->heightCm};
}

// The rows here are rows of the sorted view, not of the model, as both callers pass them; the
// format's text goes in only when there is a format.
QList<QStringList> ImageListWindow::tableOf(const QList<int> &rows) const
{
    return listTable(*m_sorted, *m_model, rows, m_model->hasFormat() ? formatText() : QString());
}

QString ImageListWindow::selectedAsText() const
{
    QList<int> rows;
    // View rows, which tableOf expects, sorted into the order shown; with none selected, every row
    // shown.
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        for (int row = 0; row < m_sorted->rowCount(); ++row)
            rows << row;
    }
    return tabSeparatedText(tableOf(rows));
}

// Every row shown, in the order shown; the field separator is chosen from the decimal separator by
// csvFieldSeparator.
QByteArray ImageListWindow::listAsCsv() const
{
    QList<int> rows;
    for (int row = 0; row < m_sorted->rowCount(); ++row)
        rows << row;
    return csvText(tableOf(rows), csvFieldSeparator(m_separators.decimal));
}

void ImageListWindow::onCopyKey()
{
    // With no row shown, the clipboard is left as it was.
    if (m_sorted->rowCount() > 0)
        QApplication::clipboard()->setText(selectedAsText());
}

void ImageListWindow::onCopyPathKey()
{
    QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    // One path per line, with the platform's separators, in the order shown.
    for (QString &path : paths)
        path = QDir::toNativeSeparators(path);
    QApplication::clipboard()->setText(paths.join(u'\n'));
}

void ImageListWindow::onShowInFolderKey()
{
    const QStringList paths = selectedPaths();
    // With no selection or no shower set, nothing happens.
    if (!paths.isEmpty() && m_showFiles)
        m_showFiles(paths);
}

void ImageListWindow::onDeleteKey()
{
    // Rows are not removed while a run is going.
    if (isWriting() || m_copies->isRunning())
        return; // each row says what became of its file
    const QModelIndex current = m_view->currentIndex();
    // The view row of the current index; with 10 rows shown, the current one 9, and row 9 removed,
    // the clamp below selects row 8.
    const int nextRow = current.isValid() ? current.row() : 0;
    m_model->removeModelRows(selectedModelRows());
    // The focus stays on the list, on the row that took the place of the
    // first removed, so that Delete can go on.
    if (m_sorted->rowCount() > 0) {
        const QModelIndex next = m_sorted->index(std::min(nextRow, m_sorted->rowCount() - 1), 0);
        m_view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect
                                                            | QItemSelectionModel::Rows);
    }
    updateStatus();
}

void ImageListWindow::onSave()
{
    if (m_sorted->rowCount() == 0)
        return;
    // The list's folder, or the user's documents folder when there is none, with "elenco
    // immagini.csv" as the name suggested.
    QString folder = listFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = m_chooseSavePath(this, QDir(folder).filePath(QStringLiteral("elenco immagini.csv")));
    if (path.isEmpty())
        return;
    // saveTable gives a reason only on failure, and it is reported only when a reporter is set.
    if (const std::optional<QString> why = saveTable(path, listAsCsv())) {
        if (m_dialogs.reportError) {
            m_dialogs.reportError(this, QStringLiteral("Impossibile salvare l'elenco in «%1»: %2")
                                            .arg(QFileInfo(path).fileName(), *why));
        }
    }
}

void ImageListWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // The drag is judged by acceptedFiles, the same call that gives the files on drop.
    acceptedFiles(event);
}

void ImageListWindow::dropEvent(QDropEvent *event)
{
    const QStringList files = acceptedFiles(event);
    if (files.isEmpty())
        return;
    // Dropped paths go through addPaths like chosen ones, and the window comes forward, since the
    // drag usually starts in another window.
    addPaths(files);
    raise();
    activateWindow();
}

void ImageListWindow::closeEvent(QCloseEvent *event)
{
    // The file in hand is finished, and no other begun; a list closed is
    // done with, and the next one starts empty.
    if (m_copies->isRunning()) {
        m_copies->cancel();
        m_copies->waitForFinished();
    }
    clear();
    QWidget::closeEvent(event);
}

} // namespace dimvaro
