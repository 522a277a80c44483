#pragma once

// Copies for a print lab made on threads of their own, so that the window's
// thread stays free: one for the dialog, as many as a list asks for, two at
// a time (a copy waits for the disk about as long as it works). Each goes
// through the image module with all that it guarantees (nothing replaced,
// nothing left behind on a failure); a run of several is one batch of the
// writer, whose folders are flushed once, when it ends. They are reported
// in the order asked. A cancel stops between files: the copies in hand are
// finished and reported, no other is begun: one from a slot of copyDone
// leaves at most the next copy to be made, already in hand.

#include "imagemodule.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

    // Makes the copies on threads of their own, and returns at once.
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
    // the copy two places after it is begun once every slot has returned.
    void copyDone(int index, const dimvaro::LabCopyResult &result);
    // The run is over: how many copies were made, were refused, and were not
    // tried because of a cancel; and whether the folders written into were
    // flushed to the disk.
    void finished(int made, int refused, int notTried, bool flushed);

private:
    // On a worker's thread: takes the next copy to make while there is one
    // and the run goes on, makes it and hands it over.
    void work();
    // On the owner's thread: reports what the workers have handed over, in
    // order, a copy (or, waiting, every copy) and the end of the run.
    void deliver(bool waitForEnd);

    const std::shared_ptr<ImageModule> m_module;
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::atomic<bool> m_cancelled = false;

    // Shared by the threads, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<LabCopyRequest> m_requests;                // read only during a run
    std::shared_ptr<WriteBatch> m_batch;             // of a run of several
    std::vector<std::optional<LabCopyResult>> m_done; // handed over, not yet reported
    int m_begun = 0;    // the copies taken by a worker
    int m_taken = 0;    // the copies whose report has been made
    int m_working = 0;  // the workers still in their loop
    bool m_ended = false; // every worker has left its loop, the batch flushed
    bool m_flushed = true;
    bool m_stopping = false; // the worker object is being destroyed

    // The owner's thread only.
    bool m_running = false;
    int m_count = 0;
    int m_next = 0; // the next copy to report
    int m_made = 0;
    int m_refused = 0;
    int m_reporting = 0; // depth of copyDone emissions under way
};

} // namespace dimvaro
