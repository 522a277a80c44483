#pragma once

// Work done off the window's thread, in one shape: a run over many items,
// each done in turn on a thread of the run's own, whose results come back to
// the thread that started it in the order of the items, a batch at a time,
// by queued signals (a QFutureWatcher's). A cancel stops the run after the
// item in hand, whose result still comes back; what was not tried is the
// items after the last result.
//
// The job that does the items gets a Sink: it puts each item's result in
// turn, asks whether the run was cancelled, and says how far it has come.
// eachItem() makes the plain job, one function called for each item; a job
// of its own (two threads, or a writer's run over many files) plugs in the
// same way, as long as it puts the results in the order of the items.

#include <QCoreApplication>
#include <QEvent>
#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <functional>
#include <memory>
#include <optional>

namespace dimvaro::work {

// Whether a run is to stop: set from the window's thread (or any other),
// read by the job between two items. Copies share one flag.
class Cancel
{
public:
    void cancel() { m_flag->store(true); }
    bool cancelled() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic_bool> m_flag = std::make_shared<std::atomic_bool>(false);
};

// Results are handed back at most this often, and at the end, so that a
// run over 10 000 quick items does not send 10 000 signals; a result never
// waits longer than this behind a slow item.
inline constexpr std::chrono::milliseconds handOverEvery{40};

// The job's side of a run. What the job puts is handed back by a thread of
// the sink's own, every handOverEvery while there is something new.
template<typename Result>
class Sink
{
public:
    Sink(QFutureInterface<Result> &future, Cancel cancel)
        : m_future(future), m_cancel(std::move(cancel)), m_handing([this] { handOverWhileRunning(); })
    {
    }
    // Hands over what is left, once the job is done.
    ~Sink()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_handing.join();
        handOver();
    }
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    bool cancelled() const { return m_cancel.cancelled(); }

    // The next item's result.
    void put(Result result)
    {
        const std::lock_guard lock(m_mutex);
        m_ready.append(std::move(result));
    }

    // How far the run has come: items done and items known (a count that
    // may grow as a walk finds them). Sent with the next results.
    void setProgress(int done, int total)
    {
        const std::lock_guard lock(m_mutex);
        m_done_ = done;
        m_total = total;
    }

private:
    void handOverWhileRunning()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            m_wake.wait_for(lock, handOverEvery, [this] { return m_done; });
            if (m_done)
                return;
            lock.unlock();
            handOver();
            lock.lock();
        }
    }

    // Only one thread at a time: the sink's while the job runs, then the
    // job's: the results keep their order.
    void handOver()
    {
        QList<Result> ready;
        int done = 0, total = -1;
        {
            const std::lock_guard lock(m_mutex);
            ready.swap(m_ready);
            done = m_done_;
            total = m_total;
        }
        if (total >= 0 && (total != m_sentTotal || done != m_sentDone)) {
            m_future.setProgressRange(0, total);
            m_future.setProgressValue(done);
            m_sentTotal = total;
            m_sentDone = done;
        }
        if (!ready.isEmpty())
            m_future.reportResults(ready);
    }

    QFutureInterface<Result> &m_future;
    const Cancel m_cancel;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<Result> m_ready; // guarded by m_mutex, as the four below
    int m_done_ = 0;
    int m_total = -1;
    bool m_done = false; // the job is done
    int m_sentDone = -1, m_sentTotal = -1;
    std::thread m_handing;
};

// The plain job: `each` called for the items in order, until a cancel.
template<typename Result, typename Item, typename Each>
std::function<void(Sink<Result> &)> eachItem(QList<Item> items, Each each)
{
    return [items = std::move(items), each = std::move(each)](Sink<Result> &sink) {
        for (qsizetype i = 0; i < items.size() && !sink.cancelled(); ++i)
            sink.put(each(items[i]));
    };
}

// The owner's side of a run: one run at a time, started, cancelled, and its
// results taken as they come. Destroyed, it cancels the run and waits for
// the item in hand; nothing more is reported.
template<typename Result>
class Run
{
public:
    using Job = std::function<void(Sink<Result> &)>;

    // The run's thread is its own, not one of a pool shared by all: a run
    // holds it for as long as it goes, and a process forked from this one
    // (a test run as another user) starts its runs on threads of its own.
    Run() { m_thread.setMaxThreadCount(1); }
    ~Run() { stop(); }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // The signals of the run, each on the owner's thread: resultsReadyAt
    // when results have come (take() them), progressValueChanged and
    // progressRangeChanged, finished at its end (then call ended()).
    QFutureWatcher<Result> &watcher() { return m_watcher; }

    // Starts the job on the run's thread. A run still going is left to
    // go on, and this one is not started: false.
    bool start(Job job)
    {
        if (m_running)
            return false;
        m_running = true;
        m_cancel = Cancel();
        m_taken = 0;
        QFutureInterface<Result> future;
        future.reportStarted();
        m_future = future;
        m_watcher.setFuture(future.future());
        m_thread.start([future, job = std::move(job), cancel = m_cancel]() mutable {
            {
                Sink<Result> sink(future, cancel);
                job(sink);
            } // what is left is handed over
            future.reportFinished();
        });
        return true;
    }

    // Stops the run after the item in hand.
    void cancel() { m_cancel.cancel(); }
    bool cancelled() const { return m_cancel.cancelled(); }

    // From start to ended().
    bool isRunning() const { return m_running; }
    // The owner has taken the end of the run: its results are let go (for
    // the list's reading, every file listed).
    void ended()
    {
        m_running = false;
        m_watcher.setFuture(QFuture<Result>());
        QCoreApplication::removePostedEvents(&m_watcher, QEvent::FutureCallOut);
        m_future = QFutureInterface<Result>();
        m_taken = 0;
    }

    // The results come since the last call, in order.
    QList<Result> take()
    {
        QList<Result> taken;
        const QFuture<Result> future = m_watcher.future();
        const int count = future.resultCount();
        for (; m_taken < count; ++m_taken)
            taken.append(future.resultAt(m_taken));
        return taken;
    }
    // Hands each result come since the last call to `each(index, result)`,
    // one at a time and in order, while the run goes. A handler may cancel
    // or end the run, or destroy `owner` (the object the run belongs to):
    // then nothing more is handed, and the run is not touched again. False
    // when `owner` was destroyed.
    template<typename Each>
    bool handEach(const QObject *owner, Each each)
    {
        const QPointer<const QObject> alive(owner);
        const QFuture<Result> future = m_watcher.future();
        while (m_running && m_taken < future.resultCount()) {
            const int index = m_taken;
            const Result result = future.resultAt(m_taken++);
            each(index, result);
            if (!alive)
                return false;
        }
        return true;
    }
    // At the run's finished signal: hands over what is left, as handEach
    // does, and ends the run. True when `owner` is still there and the run
    // was going until now, so that the owner may say it is over.
    template<typename Each>
    bool endWith(const QObject *owner, Each each)
    {
        if (!m_running || !handEach(owner, each) || !m_running)
            return false;
        ended();
        return true;
    }

    // Blocks until the run has ended, delivering on the way, on this thread,
    // each batch of results as it comes, then finished: for the tests, and
    // a window that must finish its run before it goes. A slot may cancel
    // the run or destroy its owner meanwhile.
    void waitForFinished()
    {
        const QPointer<QObject> alive(&m_watcher);
        bool ended = false;
        while (alive && m_running && !ended) {
            ended = m_future.isFinished();
            // One more result, or the end; either's signal is posted by the
            // time this returns.
            m_future.waitForResult(m_future.resultCount());
            QCoreApplication::sendPostedEvents(&m_watcher, QEvent::FutureCallOut);
        }
    }

    // Cancels, waits for the item in hand and reports nothing more; the
    // results are let go.
    void stop()
    {
        m_cancel.cancel();
        m_watcher.future().waitForFinished();
        m_watcher.setFuture(QFuture<Result>()); // drops what is on its way
        m_future = QFutureInterface<Result>();
        QCoreApplication::removePostedEvents(&m_watcher, QEvent::FutureCallOut);
        m_taken = 0;
        m_running = false;
    }

private:
    QThreadPool m_thread; // destroyed last: it waits for the thread's end
    QFutureWatcher<Result> m_watcher;
    QFutureInterface<Result> m_future; // the run's, to wait on
    Cancel m_cancel;
    int m_taken = 0;
    bool m_running = false;
};

} // namespace dimvaro::work
