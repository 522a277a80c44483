#pragma once

// "Prepara per la stampa…" in the list of images: copies for a print lab of
// the rows selected (all of them where none is), asked for with one
// question (the format, cut or white edges, the frame centred or at the top
// for all, the folder; a file's own frame chosen in the dialog "Prepara
// per la stampa" with Modifica…), then made one after another off the
// window's thread, with a progress bar and Annulla (Esc). Each row's Stato
// says what became of its copy; after a cancel, the files not tried say so.

#include "conversions.h"
#include "dialogs.h"
#include "imagemodule.h"
#include "printcopydialog.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace dimvaro {

class CopyWorker;
class ImageListModel;

// The files a run is asked for, in the list's order.
struct CopyRunOffer
{
    QStringList paths; // absolute
    QList<std::optional<FileStamp>> stamps; // what each was when listed
    int formatIndex = 0; // the list's format, in printFormats(); 0: none
};

// What the question chose.
struct CopyRunChoice
{
    CopyFormat format;
    CopyShape shape = CopyShape::Cut;
    FrameAnchor anchor = FrameAnchor::Centre;
    bool reencodeJpeg = false;
    QString folder; // empty: beside each original
    // The copies of files whose frame was chosen by hand, by their place
    // in the offer.
    QHash<int, LabCopyRequest> chosen;
};

// The question, with the list of the files and Modifica… for one of them.
class CopyRunDialog : public QDialog
{
    Q_OBJECT

public:
    CopyRunDialog(QWidget *parent, CopyRunOffer offer, Separators separators,
                  std::shared_ptr<ImageModule> module);

    CopyRunChoice choice() const;

    // How a folder is chosen; by default Qt's folder dialog.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    void setFolderChooser(FolderChooser chooser);

    // The dialog "Prepara per la stampa" of Modifica…, while it is open.
    PrintCopyDialog *cutDialog() const { return m_cutDialog; }

private:
    void onInFolder();
    void onChooseFolder();
    void onEdit();
    void onCutChosen();
    void updateFolder();

    const CopyRunOffer m_offer;
    const Separators m_separators;
    const std::shared_ptr<ImageModule> m_module;
    FolderChooser m_chooseFolder;
    QHash<int, LabCopyRequest> m_chosen;
    QString m_folder;
    int m_editing = -1;
    QPointer<PrintCopyDialog> m_cutDialog;

    QComboBox *m_formats = nullptr;
    QRadioButton *m_cut = nullptr;
    QRadioButton *m_whiteEdges = nullptr;
    QRadioButton *m_centre = nullptr;
    QRadioButton *m_top = nullptr;
    QCheckBox *m_reencode = nullptr;
    QRadioButton *m_beside = nullptr;
    QRadioButton *m_inFolder = nullptr;
    QLabel *m_folderLabel = nullptr;
    QListWidget *m_files = nullptr;
    QPushButton *m_edit = nullptr;
};

// How the run asks: the dialog given, already filled; the choice, or none
// when the person cancels. By default the dialog, modal.
using CopyRunChooser = std::function<std::optional<CopyRunChoice>(CopyRunDialog &dialog)>;

class CopyRun : public QObject
{
    Q_OBJECT

public:
    // A run over the rows of `model`, shown by the list window's progress
    // bar and cancel button.
    CopyRun(QWidget *window, ImageListModel *model, QProgressBar *progress, QPushButton *cancel,
            Separators separators);
    ~CopyRun() override;

    // How files are read, written and shown: those of the list window.
    void setImageModule(std::shared_ptr<ImageModule> module);
    void setChooser(CopyRunChooser chooser);
    // The message boxes; by default titled "Prepara per la stampa".
    void setDialogs(Dialogs dialogs);

    // Asks about the rows of the model, then makes their copies.
    void start(const QList<int> &rows);
    // Stops after the copy in hand.
    void cancel();
    bool isRunning() const;
    // Blocks until the run has ended, reporting each file and the end.
    void waitForFinished();

signals:
    // The run is over, and said.
    void finished();

private:
    void onCopyDone(int index, const dimvaro::LabCopyResult &result);
    void onWorkerFinished(int made, int refused, int notTried, bool flushed);

    QWidget *const m_window;
    ImageListModel *const m_model;
    QProgressBar *const m_progress;
    QPushButton *const m_cancel;
    const Separators m_separators;
    std::shared_ptr<ImageModule> m_module;
    CopyRunChooser m_choose;
    Dialogs m_dialogs;
    CopyWorker *m_worker = nullptr;
    QStringList m_paths; // of the run under way, in its order
    QList<bool> m_reported;
};

} // namespace dimvaro
