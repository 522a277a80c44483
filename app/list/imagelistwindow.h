#pragma once

// The window "Elenco immagini": a row for each of many images, read on a
// thread of its own as they come, sorted by any column, judged for a print
// format, copied or saved as a table, and opened one at a time in the main
// window.

#include "conversions.h"
#include "dialogs.h"
#include "imagereader.h"
#include "writedialog.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace dimvaro {

class BatchWriter;
class CopyRun;
class ImageListModel;
class ListReader;

class ImageListWindow : public QWidget
{
    Q_OBJECT

public:
    ImageListWindow(Separators separators, const Dialogs &dialogs, ImageReader reader, ImageWriter writer,
                    QWidget *parent = nullptr);
    ~ImageListWindow() override;

    // Lists files and folders, each file once; a folder with the images in
    // it and in its subfolders.
    void addPaths(const QStringList &paths);

    // How the window reads and writes images: those of the main window.
    void setImageReader(ImageReader reader);
    void setImageWriter(ImageWriter writer);

    // Whether files are being read.
    bool isReading() const;
    // Takes what the reading thread has read so far into the list: the
    // window does it on its own every few milliseconds while reading.
    void takeReadFiles();
    // Waits until everything named is read, and lists it.
    void finishReading();

    ImageListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // The selected rows (all of them where none is selected) as
    // tab-separated text, a header line first: what Ctrl+C copies.
    QString selectedAsText() const;
    // The whole list as CSV for the locale's spreadsheet.
    QByteArray listAsCsv() const;

    // Whether a resolution is being written into the files.
    bool isWriting() const;
    // Waits until the writing has ended, reporting each file and the end.
    void finishWriting();

    // "Prepara per la stampa…": copies for a print lab of the rows selected.
    CopyRun &copyRun() const { return *m_copies; }

    // How "Scrivi la risoluzione…" asks what to write, and where: by
    // default its dialog; tests put their own here.
    void setWriteChooser(WriteChooser chooser);

    // Where "Salva elenco…" writes: by default Qt's save dialog; tests put
    // their own here. Empty: nothing is saved.
    using SavePathChooser = std::function<QString(QWidget *window, const QString &suggested)>;
    void setSavePathChooser(SavePathChooser chooser);

signals:
    // A row was opened (double-click or Enter): the main window shows it.
    void openRequested(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createKeys();
    void startReading();
    void onFormatChosen(int index);
    void onRowActivated(const QModelIndex &index);
    void onAddKey();
    void onCopyKey();
    void onDeleteKey();
    void onSave();
    void onCancelReading();
    void onWrite();
    void onPrepareCopies();
    void onFileWritten(int index, const WriteResult &result);
    void onWritingFinished(int written, int alreadySo, int failed, int notTried, bool flushed);
    void showProgress(bool shown, const QString &format);
    void updateStatus();
    void updateColumns();
    void updateActions();
    QList<int> selectedModelRows() const;
    QList<int> shownColumns() const;

    const Separators m_separators;
    const Dialogs &m_dialogs;
    ImageReader m_reader;
    ImageWriter m_writer;
    SavePathChooser m_chooseSavePath;
    WriteChooser m_chooseWrite;
    std::unique_ptr<BatchWriter> m_writing;
    QStringList m_writtenPaths; // the files of the write under way, in its order
    QStringList m_toReadAgain;
    std::unique_ptr<ListReader> m_reading;
    int m_readableRows = 0; // as the status line last counted them
    qint64 m_notImages = 0;
    qint64 m_unreadableFolders = 0;
    QString m_lastFolder;

    ImageListModel *m_model = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    QComboBox *m_formats = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_writeButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    CopyRun *m_copies = nullptr;
    QPushButton *m_save = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer *m_poll = nullptr;
};

} // namespace dimvaro
