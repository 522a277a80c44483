#pragma once

// Copies for a print lab made one after another on a thread of their own,
// so that the window's thread stays free: one for the dialog, as many as a
// list asks for. Each goes through the image module with all that it
// guarantees (nothing replaced, nothing left behind on a failure); a run of
// several is one batch of the writer, whose folders are flushed once, when
// it ends. A cancel stops between two files.

#include "imagereader.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace dimvaro {

class CopyWorker : public QObject
{
    Q_OBJECT

public:
    explicit CopyWorker(ImageWriter writer, QObject *parent = nullptr);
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
    // Blocks until the run has ended, then emits, on this thread, what is
    // still to come: copyDone for each copy not reported yet, then finished.
    void waitForFinished();

signals:
    // A copy was tried: index is its place in the list given to start.
    // Emitted on the thread the worker belongs to, in the order of the list.
    void copyDone(int index, const dimvaro::LabCopyResult &result);
    // The run is over: how many copies were made, were refused, and were not
    // tried because of a cancel; and whether the folders written into were
    // flushed to the disk.
    void finished(int made, int refused, int notTried, bool flushed);

private:
    void run(const QList<LabCopyRequest> &requests);
    void report(int index, const LabCopyResult &result);
    void end(bool flushed);

    const ImageWriter m_writer;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled = false;
    bool m_running = false;
    int m_count = 0;
    int m_made = 0;
    int m_refused = 0;
};

} // namespace dimvaro
