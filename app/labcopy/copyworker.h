#pragma once

// Copies for a print lab made one after another on a thread of their own,
// so that the window's thread stays free: one for the dialog, as many as a
// list asks for. Each goes through the image module with all that it
// guarantees (nothing replaced, nothing left behind on a failure); a run of
// several is one batch of the writer, whose folders are flushed once, when
// it ends. A cancel stops between two files: one from a slot of copyDone
// stops before the next.

#include "imagemodule.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace dimvaro {

class CopyWorker : public QObject
{
    Q_OBJECT

public:
    explicit CopyWorker(std::shared_ptr<ImageModule> module, QObject *parent = nullptr);
    // Lets the copy in hand be finished, makes no more and reports nothing
    // more.
    ~CopyWorker() override;

    // Makes the copies in order on a thread of its own, and returns at once.
    // While a run is going, another is not started.
    void start(QList<LabCopyRequest> requests);
    // Stops the run after the copy in hand.
    void cancel();

    // From start to the emission of finished.
    bool isRunning() const { return m_running; }
    // Blocks until the run has ended, emitting on the way, on this thread,
    // what is still to come: copyDone for each copy not reported yet, then
    // finished. Called from a slot of copyDone, it lets the next copy begin
    // before that slot returns.
    void waitForFinished();

signals:
    // A copy was tried: index is its place in the list given to start.
    // Emitted on the thread the worker belongs to, in the order of the list;
    // the next copy is begun once every slot has returned.
    void copyDone(int index, const dimvaro::LabCopyResult &result);
    // The run is over: how many copies were made, were refused, and were not
    // tried because of a cancel; and whether the folders written into were
    // flushed to the disk.
    void finished(int made, int refused, int notTried, bool flushed);

private:
    struct Done
    {
        int index = 0;
        LabCopyResult result;
    };

    void run(const QList<LabCopyRequest> &requests);
    // On the owner's thread: reports what the worker has handed over, a copy
    // (or, waiting, every copy) and the end of the run.
    void deliver(bool waitForEnd);

    const std::shared_ptr<ImageModule> m_module;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled = false;

    // Shared by the two threads, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Done> m_done; // handed over, not yet reported
    bool m_taken = true;        // the last copy handed over has been reported
    bool m_ended = false;       // the worker has left its loop
    bool m_flushed = true;
    bool m_stopping = false;    // the worker object is being destroyed

    // The owner's thread only.
    bool m_running = false;
    int m_count = 0;
    int m_made = 0;
    int m_refused = 0;
    int m_reporting = 0; // depth of copyDone emissions under way
};

} // namespace dimvaro
