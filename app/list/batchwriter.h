#pragma once

// Writing a resolution into many image files, one after the other, on a
// thread of its own, so that the thread that owns the writer (the window's)
// stays free. Each file goes through the image writer with all that it
// guarantees: a file changed since it was listed is refused, and no file is
// ever left half-written. A cancel, or the writer's end, stops between two
// files. The files of a run are written in groups (writeResolutions): the
// new files of a group flushed to the disk together, then put in place one
// by one, each reported as it is, then each folder flushed once.

#include "imagemodule.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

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

    // Writes the items in order, one at a time, on a thread of its own, and
    // returns at once. A run that is still going is left to go on, and these
    // items are not written.
    void start(QList<BatchItem> items);
    // Stops the run before the next file is put in place: the files after
    // it are left as they were (a new file already written beside one is
    // removed) and count as not tried. A cancel from a slot connected to
    // fileDone stops before the next file.
    void cancel();

    // From start to the emission of finished.
    bool isRunning() const;
    // Blocks until the run has ended, emitting on the way, on this thread,
    // what is still to come: fileDone for each file not reported yet, then
    // finished. Called from a slot of fileDone, it lets the next file begin
    // before that slot returns.
    void waitForFinished();

signals:
    // A file has been tried: index is its place in the list given to start.
    // Emitted on the thread the writer belongs to, in the order of the list;
    // the next file is begun only once every slot has returned.
    void fileDone(int index, dimvaro::WriteResult result);
    // The run is over: how many files were written, already declared the
    // resolution, were refused, and were not tried because of a cancel; and
    // whether the folders written into were flushed to the disk (false: a
    // crash of the system may yet bring back old files reported written).
    void finished(int written, int alreadySo, int failed, int notTried, bool flushed);

private:
    struct Done
    {
        int index = 0;
        WriteResult result;
    };

    void run(const QList<BatchItem> &items);
    // On the owner's thread: emits what the worker has handed over, a file
    // (or, waiting, every file) and the end of the run.
    void deliver(bool waitForEnd);
    void finish(bool flushed);

    const std::shared_ptr<ImageModule> m_module;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled = false;

    // Shared by the two threads, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Done> m_done;   // handed over by the worker, not yet taken
    bool m_taken = true;          // the last file handed over has been reported
    bool m_ended = false;         // the worker has left its loop
    bool m_flushed = true;        // and flushed the folders written into
    bool m_stopping = false;      // the writer is being destroyed

    // The owner's thread only.
    int m_run = 0; // counts the runs started
    int m_items = 0;
    int m_written = 0, m_alreadySo = 0, m_failed = 0;
    int m_reporting = 0; // depth of fileDone emissions under way
};

} // namespace dimvaro
