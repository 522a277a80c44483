#pragma once

// Writing a resolution into many image files off the window's thread (a
// run, run.h), so that the thread that owns the writer stays free. Each file
// goes through the image module with all that it guarantees: a file changed
// since it was listed is refused, and no file is ever left half-written. The
// files are written in groups (writeMany): a group's new files are flushed
// to the disk together, then each takes its original's place and is
// reported, and its folders are flushed. A cancel, or the writer's end,
// stops before the next file takes its place: the files of the group not
// yet in place are left as they were.

#include "imagemodule.h"
#include "run.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace dimvaro {

// One file to write: its path, what it was when it was listed (a file that
// has changed since is refused; none writes it as it is), and the
// resolution to write into it.
struct BatchItem
{
    QString path;
    std::optional<FileStamp> listedAs;
    double dotsPerInch = 0;
};

class BatchWriter : public QObject
{
    Q_OBJECT

public:
    explicit BatchWriter(std::shared_ptr<ImageModule> module, QObject *parent = nullptr);
    // Lets the file in hand be finished, writes no more and reports nothing
    // more.
    ~BatchWriter() override;

    // Writes the items in order, one at a time, off this thread, and returns
    // at once. A run that is still going is left to go on, and these items
    // are not written.
    void start(QList<BatchItem> items);
    // Stops the run after the file in hand: the files after it are not
    // tried.
    void cancel();

    // From start to the emission of finished.
    bool isRunning() const { return m_run.isRunning(); }
    // Blocks until the run has ended, then emits, on this thread, what is
    // still to come: fileDone for each file not reported yet, then
    // finished.
    void waitForFinished();

signals:
    // A file has been tried: index is its place in the list given to start.
    // Emitted on the thread the writer belongs to, in the order of the list,
    // several at a time as the run hands them over.
    void fileDone(int index, dimvaro::WriteResult result);
    // The run is over: how many files were written, already declared the
    // resolution, were refused, and were not tried because of a cancel; and
    // whether the folders written into were flushed to the disk (false: a
    // crash of the system may yet bring back old files reported written).
    void finished(int written, int alreadySo, int failed, int notTried, bool flushed);

private:
    void onResults();
    void onRunFinished();
    // Counts a file's result, and says it.
    void report(int index, const WriteResult &result);

    const std::shared_ptr<ImageModule> m_module;
    work::Run<WriteResult> m_run;
    // Set by the run before it ends.
    std::shared_ptr<std::atomic_bool> m_flushed;
    int m_items = 0;
    int m_written = 0, m_alreadySo = 0, m_failed = 0;
};

} // namespace dimvaro
