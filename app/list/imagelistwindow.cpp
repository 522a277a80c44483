// The list window: its controls, the reading as it goes, the status line,
// the keys, drops, copying and saving.
#include "imagelistwindow.h"

#include "batchwriter.h"
#include "copyrun.h"
#include "droppedfiles.h"
#include "imagelistmodel.h"
#include "lightpalette.h"
#include "listreader.h"
#include "logo.h"
#include "printformat.h"
#include "refusaltext.h"
#include "tabletext.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace dimvaro {
namespace {

// How often the window takes what the reading thread has read: rows come
// in batches, a few dozen times a second at most.
constexpr int pollMilliseconds = 40;

// Numbers sort as numbers, names as a person orders them ("foto 2" before
// "foto 10"), and rows with no value first.
class SortModel : public QSortFilterProxyModel
{
public:
    explicit SortModel(QObject *parent) : QSortFilterProxyModel(parent)
    {
        // The C locale's collator compares code points, digits included.
        if (m_collator.locale().language() == QLocale::C)
            m_collator.setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        m_collator.setNumericMode(true);
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        setSortRole(ImageListModel::SortRole);
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const QVariant a = left.data(sortRole());
        const QVariant b = right.data(sortRole());
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
            return m_collator.compare(a.toString(), b.toString()) < 0;
        return a.toDouble() < b.toDouble();
    }

private:
    QCollator m_collator;
};

// The table, whose own Ctrl+C copies the current cell alone: the window
// copies the rows selected instead.
class ListView : public QTableView
{
public:
    ListView(QWidget *parent, std::function<void()> copy) : QTableView(parent), m_copy(std::move(copy)) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event == QKeySequence::Copy) {
            m_copy();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    std::function<void()> m_copy;
};

QString counted(qint64 count, const char *one, const char *many)
{
    return QString::fromUtf8(count == 1 ? one : many).arg(count);
}

QString defaultSavePath(QWidget *window, const QString &suggested)
{
    return QFileDialog::getSaveFileName(window, QStringLiteral("Salva elenco"), suggested,
                                        QStringLiteral("Tabella CSV (*.csv)"));
}

} // namespace

ImageListWindow::ImageListWindow(Separators separators, const Dialogs &dialogs, ImageReader reader,
                                 ImageWriter writer, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_separators(separators),
      m_dialogs(dialogs),
      m_reader(std::move(reader)),
      m_writer(std::move(writer)),
      m_chooseSavePath(&defaultSavePath),
      m_chooseWrite(&askWhatToWrite)
{
    setObjectName(QStringLiteral("ImageList"));
    setWindowTitle(QStringLiteral("Elenco immagini"));
    setWindowIcon(logoIcon());
    setPalette(lightPalette());
    setAcceptDrops(true);

    m_model = new ImageListModel(separators, this);
    m_sorted = new SortModel(this);
    m_sorted->setSourceModel(m_model);

    auto *formatLabel = new QLabel(QStringLiteral("&Formato:"), this);
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("formats"));
    for (const PrintFormat &format : printFormats())
        m_formats->addItem(format.isCustom() ? QStringLiteral("nessuno") : format.name.toString());
    m_formats->setAccessibleName(QStringLiteral("Formato di stampa"));
    m_formats->setToolTip(QStringLiteral("Il formato per cui calcolare le risoluzioni Intera e Riempie"));
    formatLabel->setBuddy(m_formats);

    m_add = new QPushButton(QStringLiteral("&Aggiungi…"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setToolTip(QStringLiteral("Aggiunge immagini all'elenco (Ctrl+O)"));
    m_writeButton = new QPushButton(QStringLiteral("Scrivi la &risoluzione…"), this);
    m_writeButton->setObjectName(QStringLiteral("write"));
    m_copyButton = new QPushButton(QStringLiteral("Prepara per la s&tampa…"), this);
    m_copyButton->setObjectName(QStringLiteral("prepareCopies"));
    m_save = new QPushButton(QStringLiteral("&Salva elenco…"), this);
    m_save->setObjectName(QStringLiteral("save"));

    m_view = new ListView(this, [this] { onCopyKey(); });
    m_view->setObjectName(QStringLiteral("images"));
    m_view->setModel(m_sorted);
    m_view->setAccessibleName(QStringLiteral("Elenco delle immagini"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(false); // Tab goes on to the buttons
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_view->horizontalHeader()->setSectionsMovable(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Columns fitted to the rows in view, not to thousands of them.
    m_view->horizontalHeader()->setResizeContentsPrecision(0);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->setToolTip(QString());

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setWordWrap(true); // whole in a narrow window too
    m_status->setAccessibleName(QStringLiteral("Riepilogo dell'elenco"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setAccessibleName(QStringLiteral("Avanzamento"));
    m_progress->setFormat(QStringLiteral("Lettura: %v di %m"));
    m_progress->hide();
    m_cancel = new QPushButton(QStringLiteral("Annulla"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setToolTip(QStringLiteral("Ferma il lavoro dopo il file in corso (Esc)"));
    m_cancel->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(formatLabel);
    top->addWidget(m_formats);
    top->addStretch();
    top->addWidget(m_add);
    top->addWidget(m_writeButton);
    top->addWidget(m_copyButton);
    top->addWidget(m_save);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);

    setTabOrder(m_formats, m_add);
    setTabOrder(m_add, m_writeButton);
    setTabOrder(m_writeButton, m_copyButton);
    setTabOrder(m_copyButton, m_save);
    setTabOrder(m_save, m_view);
    setTabOrder(m_view, m_cancel);

    m_poll = new QTimer(this);
    m_poll->setInterval(pollMilliseconds);
    connect(m_poll, &QTimer::timeout, this, &ImageListWindow::takeReadFiles);
    connect(m_formats, &QComboBox::currentIndexChanged, this, &ImageListWindow::onFormatChosen);
    connect(m_view, &QAbstractItemView::activated, this, &ImageListWindow::onRowActivated);
    connect(m_add, &QPushButton::clicked, this, &ImageListWindow::onAddKey);
    connect(m_save, &QPushButton::clicked, this, &ImageListWindow::onSave);
    connect(m_writeButton, &QPushButton::clicked, this, &ImageListWindow::onWrite);
    m_copies = new CopyRun(this, m_model, m_progress, m_cancel, separators);
    m_copies->setImageReader(m_reader);
    m_copies->setImageWriter(m_writer);
    m_copies->setImagePreviewer(imagePreviewModule());
    connect(m_copyButton, &QPushButton::clicked, this, &ImageListWindow::onPrepareCopies);
    connect(m_copies, &CopyRun::finished, this, &ImageListWindow::updateActions);
    connect(m_cancel, &QPushButton::clicked, this, &ImageListWindow::onCancelReading);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ImageListWindow::updateActions);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ImageListWindow::updateStatus);
    createKeys();
    updateColumns();
    updateStatus();
    updateActions();

    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 150, metrics.height() * 30);
}

ImageListWindow::~ImageListWindow()
{
    // The file in hand is finished; no other is begun.
    if (m_writing) {
        m_writing->cancel();
        m_writing->disconnect(this);
    }
}

void ImageListWindow::createKeys()
{
    const auto addKeys = [this](QWidget *on, const QList<QKeySequence> &keys, void (ImageListWindow::*handler)(),
                                Qt::ShortcutContext context) {
        auto *action = new QAction(on);
        action->setShortcuts(keys);
        action->setShortcutContext(context);
        connect(action, &QAction::triggered, this, handler);
        on->addAction(action);
    };
    addKeys(this, {QKeySequence::Open}, &ImageListWindow::onAddKey, Qt::WindowShortcut);
    addKeys(m_view, {QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)}, &ImageListWindow::onDeleteKey,
            Qt::WidgetShortcut);
    addKeys(this, {QKeySequence(Qt::Key_Escape)}, &ImageListWindow::onCancelReading, Qt::WindowShortcut);
}

void ImageListWindow::setSavePathChooser(SavePathChooser chooser)
{
    m_chooseSavePath = std::move(chooser);
}

void ImageListWindow::setImageReader(ImageReader reader)
{
    m_reading.reset(); // waits for the file in hand
    m_reader = std::move(reader);
    m_copies->setImageReader(m_reader);
}

void ImageListWindow::setImageWriter(ImageWriter writer)
{
    m_reading.reset();
    m_writing.reset();
    m_writer = std::move(writer);
    m_copies->setImageWriter(m_writer);
}

void ImageListWindow::setWriteChooser(WriteChooser chooser)
{
    m_chooseWrite = std::move(chooser);
}

bool ImageListWindow::isWriting() const
{
    return m_writing && m_writing->isRunning();
}

void ImageListWindow::finishWriting()
{
    if (m_writing)
        m_writing->waitForFinished();
}

void ImageListWindow::addPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (!m_reading)
        m_reading = std::make_unique<ListReader>(m_reader, m_writer.stamp);
    m_reading->add(paths);
    startReading();
}

void ImageListWindow::startReading()
{
    if (!m_poll->isActive()) {
        m_poll->start();
        m_progress->setValue(0);
    }
    updateActions();
}

bool ImageListWindow::isReading() const
{
    return m_poll->isActive();
}

void ImageListWindow::takeReadFiles()
{
    if (!m_reading)
        return;
    ListReader::Batch batch = m_reading->take();
    const int before = m_model->rowCount();
    m_model->addFiles(batch.files);
    // The columns fit what the first rows hold; later, the user's widths stand.
    if (before < 100 && m_model->rowCount() > before)
        m_view->resizeColumnsToContents();
    m_notImages += batch.notImages;
    m_unreadableFolders += batch.unreadableFolders;
    if (!isWriting() && !m_copies->isRunning()) {
        // The bar shows once the work is long enough to wait for.
        m_progress->setMaximum(int(std::max<qint64>(batch.total, 1)));
        m_progress->setValue(int(std::min(batch.done, batch.total)));
        showProgress(batch.busy && (m_progress->isVisible() || batch.total > 50), QStringLiteral("Lettura: %v di %m"));
    }
    if (!batch.busy)
        m_poll->stop();
    updateStatus();
    updateActions();
}

void ImageListWindow::finishReading()
{
    if (!m_reading)
        return;
    m_reading->waitUntilIdle();
    takeReadFiles();
}

void ImageListWindow::showProgress(bool shown, const QString &format)
{
    m_progress->setFormat(format);
    // Wide enough for its text at the largest count, which the style draws
    // inside the bar, in whatever face the desktop gives.
    const QString largest = QString::number(m_progress->maximum());
    const QString widest = QString(format).replace(QStringLiteral("%v"), largest).replace(QStringLiteral("%m"), largest);
    const QFontMetrics metrics(m_progress->font());
    m_progress->setMinimumWidth(metrics.horizontalAdvance(widest) + 4 * metrics.averageCharWidth());
    m_progress->setVisible(shown);
    m_cancel->setVisible(shown);
}

void ImageListWindow::onCancelReading()
{
    if (m_copies->isRunning())
        m_copies->cancel();
    else if (isWriting())
        m_writing->cancel();
    else if (m_reading)
        m_reading->cancel();
}

void ImageListWindow::onFormatChosen(int index)
{
    m_model->setFormatIndex(index);
    updateColumns();
    updateStatus();
}

void ImageListWindow::updateColumns()
{
    for (int column = 0; column < ImageListModel::ColumnCount; ++column)
        m_view->setColumnHidden(column, !m_model->columnShown(column));
    m_view->resizeColumnsToContents();
}

void ImageListWindow::updateStatus()
{
    const ImageListModel::Counts counts = m_model->counts();
    m_readableRows = counts.images;
    QStringList parts{counted(counts.images, "%1 immagine", "%1 immagini")};
    if (m_model->formatIndex() != 0 && counts.images > 0) {
        QStringList verdicts;
        for (Verdict verdict : {Verdict::Excellent, Verdict::Good, Verdict::Sufficient, Verdict::Insufficient}) {
            verdicts << QStringLiteral("%1 %2").arg(counts.fitVerdicts[std::size_t(verdict)])
                            .arg(ImageListModel::verdictText(verdict));
        }
        parts << QStringLiteral("intera in %1: %2").arg(m_formats->currentText(), verdicts.join(QStringLiteral(", ")));
    }
    if (counts.unreadable > 0)
        parts << counted(counts.unreadable, "%1 file non leggibile", "%1 file non leggibili");
    if (m_notImages > 0)
        parts << counted(m_notImages, "%1 file lasciato fuori perché non è un'immagine",
                         "%1 file lasciati fuori perché non sono immagini");
    if (m_unreadableFolders > 0)
        parts << counted(m_unreadableFolders, "%1 cartella non leggibile", "%1 cartelle non leggibili");
    m_status->setText(parts.join(QStringLiteral(" · ")));
    updateActions(); // what can be written depends on the counts
}

void ImageListWindow::updateActions()
{
    const bool empty = m_model->rowCount() == 0;
    const QString emptyWhy = QStringLiteral("L'elenco è vuoto: aggiungete prima delle immagini");
    m_save->setEnabled(!empty);
    m_save->setToolTip(empty ? emptyWhy : QStringLiteral("Salva tutto l'elenco in una tabella CSV"));
    const bool readable = m_readableRows > 0;
    QString writeWhy;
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
    m_copyButton->setEnabled(writeWhy.isEmpty());
    m_copyButton->setToolTip(writeWhy.isEmpty() ? QStringLiteral("Prepara le copie per la stampa delle righe "
                                                                 "selezionate, o di tutte, ritagliate per un formato")
                                                : writeWhy);
}

void ImageListWindow::onPrepareCopies()
{
    if (!m_copyButton->isEnabled())
        return;
    // The rows selected, or all, in the order shown.
    QList<int> rows = selectedModelRows();
    if (rows.isEmpty()) {
        for (int row = 0; row < m_sorted->rowCount(); ++row)
            rows << m_sorted->mapToSource(m_sorted->index(row, 0)).row();
    }
    std::sort(rows.begin(), rows.end(), [this](int a, int b) {
        return m_sorted->mapFromSource(m_model->index(a, 0)).row() < m_sorted->mapFromSource(m_model->index(b, 0)).row();
    });
    m_copies->start(rows);
    updateActions();
}

void ImageListWindow::onWrite()
{
    if (!m_writeButton->isEnabled())
        return;
    QList<int> selected;
    for (int row : selectedModelRows()) {
        if (m_model->readable(row))
            selected << row;
    }
    QList<int> all;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // In the order shown.
        const int listed = m_sorted->mapToSource(m_sorted->index(row, 0)).row();
        if (m_model->readable(listed))
            all << listed;
    }
    std::sort(selected.begin(), selected.end(), [&](int a, int b) {
        return m_sorted->mapFromSource(m_model->index(a, 0)).row() < m_sorted->mapFromSource(m_model->index(b, 0)).row();
    });
    const QString formatName = m_model->formatIndex() == 0 ? QString() : m_formats->currentText();
    const std::optional<WriteChoice> choice =
        m_chooseWrite(this, WriteOffer{int(selected.size()), int(all.size()), formatName}, m_separators);
    if (!choice)
        return;
    const QList<int> rows = choice->selectedOnly ? selected : all;
    if (rows.isEmpty())
        return;

    QList<BatchItem> items;
    for (int row : rows) {
        double dpi = choice->dotsPerInch;
        if (choice->fitForFormat) {
            const std::optional<double> whole = m_model->wholeDpiToFit(row);
            if (!whole)
                continue;
            dpi = *whole;
        }
        items << BatchItem{m_model->path(row), m_model->stamp(row), dpi};
    }
    if (items.isEmpty())
        return;
    const QString files = items.size() == 1 ? QStringLiteral("nel file «%1»").arg(QFileInfo(items.front().path).fileName())
                                            : QStringLiteral("in %1 file").arg(items.size());
    const QString what = choice->fitForFormat
        ? QStringLiteral("Scrivere %1 la risoluzione Intera di ciascuna immagine per il formato %2, "
                         "in dpi interi arrotondati per eccesso?")
              .arg(files, formatName)
        : QStringLiteral("Scrivere %1 dpi %2?").arg(realToText(choice->dotsPerInch, m_separators), files);
    const QString question =
        what + QStringLiteral("\n\nI pixel non cambiano. Un file cambiato dopo essere stato elencato non viene scritto.");
    if (!m_dialogs.ask || !m_dialogs.ask(this, question))
        return;

    m_writtenPaths.clear();
    for (const BatchItem &item : std::as_const(items))
        m_writtenPaths << item.path;
    m_toReadAgain.clear();
    m_writing = std::make_unique<BatchWriter>(m_writer);
    connect(m_writing.get(), &BatchWriter::fileDone, this, &ImageListWindow::onFileWritten);
    connect(m_writing.get(), &BatchWriter::finished, this, &ImageListWindow::onWritingFinished);
    m_progress->setMaximum(int(items.size()));
    m_progress->setValue(0);
    showProgress(true, QStringLiteral("Scrittura: %v di %m"));
    m_writing->start(items);
    updateActions();
}

void ImageListWindow::onFileWritten(int index, const WriteResult &result)
{
    const QString path = m_writtenPaths.value(index);
    const int row = m_model->rowOf(path);
    if (row >= 0)
        m_model->setWritten(row, result);
    if (result.outcome == WriteResult::Outcome::Written)
        m_toReadAgain << path; // its new resolution
    m_progress->setValue(index + 1);
}

void ImageListWindow::onWritingFinished(int written, int alreadySo, int failed, int notTried, bool flushed)
{
    showProgress(false, m_progress->format());
    if (!m_toReadAgain.isEmpty()) {
        if (!m_reading)
            m_reading = std::make_unique<ListReader>(m_reader, m_writer.stamp);
        m_reading->readAgain(m_toReadAgain);
        m_toReadAgain.clear();
        startReading();
    }
    updateActions();
    QStringList parts;
    parts << (written == 1 ? QStringLiteral("Risoluzione scritta in 1 file")
                           : QStringLiteral("Risoluzione scritta in %1 file").arg(written));
    if (alreadySo > 0)
        parts << QStringLiteral("%1 già così").arg(alreadySo);
    if (failed > 0)
        parts << (failed == 1 ? QStringLiteral("1 non scritto") : QStringLiteral("%1 non scritti").arg(failed));
    if (notTried > 0)
        parts << (notTried == 1 ? QStringLiteral("1 non provato perché la scrittura è stata annullata")
                                : QStringLiteral("%1 non provati perché la scrittura è stata annullata").arg(notTried));
    QString summary = parts.join(QStringLiteral("; ")) + u'.';
    if (failed > 0)
        summary += QStringLiteral("\n\nLa colonna Stato dice perché.");
    if (!flushed)
        summary += QStringLiteral("\n\nAttenzione: %1.").arg(notFlushedText());
    if (m_dialogs.notify)
        m_dialogs.notify(this, summary);
}

void ImageListWindow::onRowActivated(const QModelIndex &index)
{
    if (index.isValid())
        emit openRequested(index.data(ImageListModel::PathRole).toString());
}

void ImageListWindow::onAddKey()
{
    const QString folder = m_lastFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
        : m_lastFolder;
    const QStringList files = m_dialogs.chooseFile(this, folder, imageFileFilters());
    if (files.isEmpty() || files.front().isEmpty())
        return;
    m_lastFolder = QFileInfo(files.front()).absolutePath();
    addPaths(files);
}

QList<int> ImageListWindow::selectedModelRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows << m_sorted->mapToSource(index).row();
    return rows;
}

QList<int> ImageListWindow::shownColumns() const
{
    QList<int> columns;
    for (int column = 0; column < ImageListModel::ColumnCount; ++column) {
        if (m_model->columnShown(column))
            columns << column;
    }
    return columns;
}

namespace {

// The rows of the view as texts, in the order shown, a header first.
QList<QStringList> tableOf(const QAbstractItemModel &shown, const QList<int> &columns, const QList<int> &rows)
{
    QList<QStringList> table;
    QStringList header;
    for (int column : columns)
        header << shown.headerData(column, Qt::Horizontal).toString();
    table << header;
    for (int row : rows) {
        QStringList cells;
        for (int column : columns)
            cells << shown.index(row, column).data().toString();
        table << cells;
    }
    return table;
}

} // namespace

QString ImageListWindow::selectedAsText() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        for (int row = 0; row < m_sorted->rowCount(); ++row)
            rows << row;
    }
    return tabSeparatedText(tableOf(*m_sorted, shownColumns(), rows));
}

QByteArray ImageListWindow::listAsCsv() const
{
    QList<int> rows;
    for (int row = 0; row < m_sorted->rowCount(); ++row)
        rows << row;
    return csvText(tableOf(*m_sorted, shownColumns(), rows), csvFieldSeparator(m_separators.decimal));
}

void ImageListWindow::onCopyKey()
{
    if (m_model->rowCount() > 0)
        QApplication::clipboard()->setText(selectedAsText());
}

void ImageListWindow::onDeleteKey()
{
    if (isWriting() || m_copies->isRunning())
        return; // each row says what became of its file
    const QModelIndex current = m_view->currentIndex();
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
    if (m_model->rowCount() == 0)
        return;
    const QString folder = m_lastFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : m_lastFolder;
    const QString path = m_chooseSavePath(this, QDir(folder).filePath(QStringLiteral("elenco immagini.csv")));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(listAsCsv()) < 0 || !file.commit()) {
        if (m_dialogs.reportError) {
            m_dialogs.reportError(this, QStringLiteral("Impossibile salvare l'elenco in «%1»: %2")
                                            .arg(QFileInfo(path).fileName(), file.errorString()));
        }
    }
}

void ImageListWindow::dragEnterEvent(QDragEnterEvent *event)
{
    acceptedFiles(event);
}

void ImageListWindow::dropEvent(QDropEvent *event)
{
    const QStringList files = acceptedFiles(event);
    if (files.isEmpty())
        return;
    addPaths(files);
    raise();
    activateWindow();
}

void ImageListWindow::closeEvent(QCloseEvent *event)
{
    if (m_reading)
        m_reading->cancel();
    // The file in hand is finished, and no other begun.
    if (m_copies->isRunning()) {
        m_copies->cancel();
        m_copies->waitForFinished();
    }
    if (m_writing && m_writing->isRunning()) {
        m_writing->cancel();
        m_writing->waitForFinished();
    }
    QWidget::closeEvent(event);
}

} // namespace dimvaro
