#pragma once

// Copies for a print lab made off the window's thread (a run, run.h): one
// for the dialog, as many as a list asks for. They go to the image module
// in one run (makeLabCopies), with all that it guarantees (nothing
// replaced, nothing left behind on a failure): made two at a time, in
// groups flushed to the disk at once, each group's folders flushed once; a
// single copy is flushed as it is made. They are reported in the order
// asked, a group at a time. A cancel stops after the copies in hand, which
// are finished and reported.

#include "imagemodule.h"
#include "run.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

namespace dimvaro {

class CopyWorker : public QObject
{
    Q_OBJECT

public:
    explicit CopyWorker(std::shared_ptr<ImageModule> module, QObject *parent = nullptr);
    // Lets the copy in hand be finished, makes no more and reports nothing
    // more.
    ~CopyWorker() override;

    // Makes the copies off this thread, two at a time, and returns at once.
    // While a run is going, another is not started.
    void start(QList<LabCopyRequest> requests);
    // Stops the run after the copy in hand.
    void cancel();

    // From start to the emission of finished.
    bool isRunning() const { return m_run.isRunning(); }
    // Blocks until the run has ended, then emits, on this thread, what is
    // still to come: copyDone for each copy not reported yet, then finished.
    void waitForFinished();

signals:
    // A copy was tried: index is its place in the list given to start.
    // Emitted on the thread the worker belongs to, in the order of the list,
    // several at a time as the run hands them over.
    void copyDone(int index, const dimvaro::LabCopyResult &result);
    // The run is over: how many copies were made, were refused, and were not
    // tried because of a cancel; and whether the folders written into were
    // flushed to the disk.
    void finished(int made, int refused, int notTried, bool flushed);

private:
    void onResults();
    void onRunFinished();
    // Counts a copy's result, and says it.
    void report(int index, const LabCopyResult &result);

    const std::shared_ptr<ImageModule> m_module;
    work::Run<LabCopyResult> m_run;
    std::shared_ptr<std::atomic_bool> m_flushed; // set by the run before it ends
    int m_count = 0;
    int m_made = 0;
    int m_refused = 0;
};

} // namespace dimvaro
