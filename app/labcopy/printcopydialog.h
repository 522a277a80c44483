#pragma once

// The dialog "Prepara per la stampa": a copy of an image for a print lab,
// cut to a print format's shape (or set whole on a canvas of that shape,
// with white edges) at the resolution that prints it at the format's size,
// in a new file beside the original or in a folder chosen. The image shows
// as it is seen, with the frame of the cut over it: the largest of the
// format's shape, centred, which can be moved, made smaller or larger, put
// back in the centre or at the top, and turned the other way. Under it, as
// the frame changes, the cut in pixels, the print's size, the resolution
// and its verdict, and for a JPEG whether it is cut without loss and how far
// the frame moved onto the file's grid of blocks. What the copy would be is
// worked out by the image module's plan; the copy is made by the module on a
// thread of its own.
//
// For the list of images the dialog only chooses: the cut of one file,
// which the list's run then makes with the others.

#include "conversions.h"
#include "dialogs.h"
#include "handframe.h"
#include "imagemodule.h"
#include "laterwindows.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace dimvaro {

class CopyWorker;
class FrameView;
class PreviewLoader;

class PrintCopyDialog : public QDialog
{
    Q_OBJECT

public:
    // Save: "Salva copia" makes the copy. Choose: OK keeps the cut chosen,
    // for a run that makes it later (request()); no folder is asked.
    enum class Purpose { Save, Choose };

    // A copy of `subject` in `format` (listed or typed), as the image lies
    // unless `turned`.
    PrintCopyDialog(QWidget *parent, Separators separators, PrintCopySubject subject, const CopyFormat &format,
                    bool turned, std::shared_ptr<ImageModule> module, Purpose purpose = Purpose::Save);
    ~PrintCopyDialog() override;

    // Starts from a copy chosen before: its format, turn, shape and frame.
    void setChoice(const LabCopyRequest &request);

    // The message boxes: by default titled as the dialog (copytexts.h);
    // tests put their own here.
    void setDialogs(Dialogs dialogs);
    // How a folder for the copy is chosen: the folder, or empty. By default
    // Qt's folder dialog.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    void setFolderChooser(FolderChooser chooser);

    // The copy as the dialog shows it: what "Salva copia" makes, or what
    // the list's run is to make.
    LabCopyRequest request() const;
    // What it would be, as last worked out.
    const LabCopyResult &plan() const { return m_plan; }
    // Where the frame was put, and its room.
    const HandFrame &handFrame() const { return m_hand; }
    FrameView *view() const { return m_view; }

    bool isSaving() const;
    // Blocks until the copy being made is made, and reports it.
    void waitForSaved();
    bool isLoadingPreview() const;
    void waitForPreview();

signals:
    // A copy was made, and said.
    void copyMade(const dimvaro::LabCopy &copy);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The print's sides as the cut lies on the image.
    PrintSides sides() const;
    CopyShape shape() const;
    LabCopyRequest requestFor(const HandFrame &frame, bool reencode) const;
    // Works out the copy for the frame as it is, and shows it.
    void replan();
    LabCopyResult planFor(const HandFrame &frame) const;
    // The frame at its largest, placed as `anchor` says.
    void resetFrame(FrameAnchor anchor);
    void showPlan();
    void setBusy(bool busy);
    void updateFolder();

    // Event handlers.
    void onFormatChosen(int index);
    void onTurn();
    void onShapeChosen();
    void onCentre();
    void onTop();
    void onDragStarted();
    void onMoveRequested(qint64 x, qint64 y);
    void onResizeRequested(dimvaro::Corner corner, QPointF at);
    void onPreviewSizeNeeded(QSize size);
    void onPreviewTimer();
    void onPreviewLoaded(const QImage &image, bool thumbnail);
    void onBesideOriginal();
    void onInFolder();
    void onChooseFolder();
    void onSave();
    void onCopyDone(int index, const dimvaro::LabCopyResult &result);
    void onCopiesFinished();

    const Separators m_separators;
    const PrintCopySubject m_subject;
    const Purpose m_purpose;
    const std::shared_ptr<ImageModule> m_module;
    Dialogs m_dialogs;
    FolderChooser m_chooseFolder;

    std::vector<CopyFormat> m_formatList; // the combo box's entries
    bool m_turned = false;
    HandFrame m_hand;
    PixelRect m_dragFrom; // the frame where a drag began
    LabCopyResult m_plan;
    bool m_needsReencoding = false; // a JPEG that is not cut without loss
    QString m_folder;               // empty: beside the original

    FrameView *m_view = nullptr;
    PreviewLoader *m_loader = nullptr;
    QTimer *m_previewTimer = nullptr;
    QSize m_previewAsked;
    bool m_thumbnailShown = false;
    CopyWorker *m_worker = nullptr;

    QComboBox *m_formats = nullptr;
    QPushButton *m_turn = nullptr;
    QRadioButton *m_cut = nullptr;
    QRadioButton *m_whiteEdges = nullptr;
    QPushButton *m_centre = nullptr;
    QPushButton *m_top = nullptr;
    QLabel *m_numbers = nullptr;
    QLabel *m_verdict = nullptr;
    QLabel *m_encoding = nullptr;
    QRadioButton *m_besideOriginal = nullptr;
    QRadioButton *m_inFolder = nullptr;
    QPushButton *m_chooseFolderButton = nullptr;
    QLabel *m_folderLabel = nullptr;
    QLabel *m_result = nullptr;
    QProgressBar *m_busy = nullptr;
    QPushButton *m_save = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace dimvaro
