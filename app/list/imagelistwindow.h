#pragma once

// The window "Elenco immagini": a row for each of many images, read on a
// thread of its own as they come, sorted by any column, judged for a print
// format, filtered by the verdict, copied or saved as a table, and opened
// one at a time in the main window.

#include "conversions.h"
#include "dialogs.h"
#include "imagemodule.h"
#include "laterwindows.h"
#include "listreader.h"
#include "listsortmodel.h"
#include "writedialog.h"

#include <QSet>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace dimvaro {

class CopyRun;
class CustomSidesEntry;
class ImageListModel;
class ListView;
class StatusLine;
class WriteRun;

class ImageListWindow : public QWidget, public ImageList
{
    Q_OBJECT

public:
    ImageListWindow(Separators separators, const Dialogs &dialogs, std::shared_ptr<ImageModule> module,
                    QWidget *parent = nullptr);
    ~ImageListWindow() override;

    // Lists files and folders, a folder with the images in it and in its
    // subfolders; a file listed already is read again and its row told
    // anew.
    void addPaths(const QStringList &paths) override;

    // Empties the list, as closing the window does: the reading stops, the
    // rows and what they cost go.
    void clear();

    // Shows the window beside `window` (the main one) where it is not
    // shown yet, and brings it forward.
    void showBeside(const QWidget *window) override;

    // How the window reads, writes and copies images: the main window's
    // image module.
    void setImageModule(std::shared_ptr<ImageModule> module) override;

    // Whether files are being read.
    bool isReading() const;
    // Waits until everything named is read, and lists it.
    void finishReading();

    ImageListModel *model() const { return m_model; }
    QTableView *view() const;

    // The rows shown: all of them, or those of a verdict.
    using Shown = ShownRows;
    void setShown(Shown shown);

    // The format a file of the list is judged by, as the page "Da pixel a
    // dpi" takes it (laterwindows.h).
    using PrintChoice = ListPrintChoice;
    std::optional<PrintChoice> printChoiceFor(const QString &path) const override;

    // The selected rows (all of them shown where none is selected) as
    // tab-separated text, a header line first: what Ctrl+C copies.
    QString selectedAsText() const;
    // The rows shown as CSV for the locale's spreadsheet.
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

    // Which folder "Aggiungi cartella…" adds, starting from the folder
    // given: by default Qt's folder dialog. Empty: none.
    using FolderChooser = std::function<QString(QWidget *window, const QString &folder)>;
    void setFolderChooser(FolderChooser chooser);

    // How "Mostra nella cartella" shows files: by default in the desktop's
    // file manager (filemanager.h).
    using FileShower = std::function<void(const QStringList &paths)>;
    void setFileShower(FileShower shower);

    // What shows the image of a row opened (double-click, Enter or Apri):
    // the main window's.
    using RowOpener = LaterWindows::RowOpener;
    void setRowOpener(RowOpener open);

    QWidget *widget() override { return this; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createKeys();
    void onFormatChosen(int index);
    void onCustomSidesEdited();
    void onShownChosen(int index);
    void onRowActivated(const QModelIndex &index);
    void onCurrentRowChanged();
    void onRowsRemoved();
    void onOpenKey();
    void onAddKey();
    void onAddFolderKey();
    void onCopyKey();
    void onCopyPathKey();
    void onShowInFolderKey();
    void onDeleteKey();
    void onHelpKey();
    void onSave();
    void onCancelReading();
    void onFilesRead(const ListReader::Batch &batch);
    void onWrite();
    void onPrepareCopies();
    void onWritingStarted(int files);
    void onWritingFinished();
    void showProgress(bool shown, const QString &format);
    void updateStatus();
    void updateColumns();
    void fitColumns();
    void updateActions();
    void updateShownChoices();
    void forgetLeftOut();
    QString listFolder() const;
    QString formatText() const;
    QList<int> selectedModelRows() const;
    QStringList selectedPaths() const;
    QList<QStringList> tableOf(const QList<int> &rows) const;

    const Separators m_separators;
    const Dialogs &m_dialogs;
    std::shared_ptr<ImageModule> m_module;
    SavePathChooser m_chooseSavePath;
    FolderChooser m_chooseFolder;
    FileShower m_showFiles;
    RowOpener m_openRow;
    std::unique_ptr<ListReader> m_reading;
    int m_readableRows = 0; // as the status line last counted them
    // What the walks left out, each once however often it was dropped.
    QSet<QString> m_notImages;
    QSet<QString> m_unreadableFolders;
    // The last reading was cancelled, after this many files of this many.
    bool m_readingCancelled = false;
    qint64 m_readDone = 0;
    qint64 m_readTotal = 0;
    QString m_lastFolder;
    bool m_fittedOnShow = false;

    ImageListModel *m_model = nullptr;
    ListSortModel *m_sorted = nullptr;
    QComboBox *m_formats = nullptr;
    CustomSidesEntry *m_customSides = nullptr;
    QComboBox *m_shown = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_addFolder = nullptr;
    QPushButton *m_writeButton = nullptr;
    WriteRun *m_writes = nullptr;
    QPushButton *m_copyButton = nullptr;
    CopyRun *m_copies = nullptr;
    QPushButton *m_save = nullptr;
    QToolButton *m_help = nullptr;
    ListView *m_view = nullptr;
    QLabel *m_detail = nullptr;
    StatusLine *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_showInFolderAction = nullptr;
    QAction *m_copyPathAction = nullptr;
    QAction *m_removeAction = nullptr;
};

} // namespace dimvaro
