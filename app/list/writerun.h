#pragma once

// "Scrivi la risoluzione…" in the list of images, the list's counterpart of
// the main window's write command: what to write asked (writedialog.h),
// then the question before the files are touched, the files written one
// after another off the window's thread (batchwriter.h), each row's Stato
// told as its file is done, and at the end what became of them all.

#include "conversions.h"
#include "dialogs.h"
#include "imagemodule.h"
#include "writedialog.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class QWidget;

namespace dimvaro {

class BatchWriter;
class ImageListModel;

class WriteRun : public QObject
{
    Q_OBJECT

public:
    // Writes into the files of `model`'s rows, asking over `window`.
    WriteRun(QWidget *window, ImageListModel *model, const Dialogs &dialogs, Separators separators,
             std::shared_ptr<ImageModule> module);
    // The file in hand is finished; no other is begun.
    ~WriteRun() override;

    // The image module that writes; a run under way is let go.
    void setImageModule(std::shared_ptr<ImageModule> module);
    // How what to write is asked: by default its dialog.
    void setWriteChooser(WriteChooser chooser);

    // Asks what to write and whether, then writes. `selected` and `all` are
    // the readable rows of the model, selected and shown, in the order
    // shown; `formatName` is the format the list judges by (empty: none)
    // and `filtered` whether it shows only some rows.
    void start(const QList<int> &selected, const QList<int> &all, const QString &formatName, bool filtered);

    bool isRunning() const;
    // Stops after the file in hand.
    void cancel();
    // Waits until the run has ended, reporting each file and the end.
    void waitForFinished();
    // Stops after the file in hand, reports the end, and forgets the run.
    void stop();

signals:
    // The files are about to be written, this many.
    void started(int files);
    // This many files of the run are done.
    void progressed(int done);
    // The run has ended; the summary is told after. Each written file's
    // row already holds its new header, as the writer read it back.
    void finished();

private:
    void onFileWritten(int index, const WriteResult &result);
    void onWritingFinished(int written, int alreadySo, int failed, int notTried, bool flushed);

    QWidget *const m_window;
    ImageListModel *const m_model;
    const Dialogs &m_dialogs;
    const Separators m_separators;
    std::shared_ptr<ImageModule> m_module;
    WriteChooser m_chooseWrite;
    std::unique_ptr<BatchWriter> m_writing;
    QStringList m_writtenPaths; // the files of the write under way, in its order
    int m_writesReported = 0;   // of them
};

} // namespace dimvaro
