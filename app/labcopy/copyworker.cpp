// The copies made on two threads of their own and reported on the owner's,
// one at a time, in the order asked.
#include "copyworker.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace dimvaro {

namespace {

// The threads a run of several copies is made on: one copy's work (reading
// the original, cutting, checking) overlaps the other's wait for the disk.
constexpr int copyThreads = 2;

// How far the copies made may run ahead of those reported: the copy at
// `index` is begun once every one before index - 1 has been reported, so
// that a cancel from a report leaves at most the copy after it in hand.
constexpr int aheadOfReports = 2;

} // namespace

CopyWorker::CopyWorker(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
}

CopyWorker::~CopyWorker()
{
    if (m_threads.empty())
        return;
    m_cancelled = true;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (const auto &thread : m_threads)
        thread->wait();
}

void CopyWorker::start(QList<LabCopyRequest> requests)
{
    if (m_running) {
        qWarning("dimvaro: copies are being made already; these are left alone");
        return;
    }
    // The threads of the last run have left their loops (it was reported
    // to its end).
    m_threads.clear();
    m_running = true;
    m_cancelled = false;
    m_count = int(requests.size());
    m_next = m_made = m_refused = 0;
    const int threads = std::clamp(m_count, 1, copyThreads);
    {
        const std::lock_guard lock(m_mutex);
        m_batch = m_count > 1 ? m_module->startBatch() : nullptr;
        m_requests = std::move(requests);
        m_done.assign(std::size_t(m_count), std::nullopt);
        m_begun = m_taken = 0;
        m_working = threads;
        m_ended = false;
        m_flushed = true;
    }
    for (int i = 0; i < threads; ++i) {
        m_threads.emplace_back(QThread::create([this] { work(); }));
        m_threads.back()->setObjectName(QStringLiteral("dimvaro copies"));
        m_threads.back()->start();
    }
}

void CopyWorker::cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_changed.notify_all();
}

void CopyWorker::waitForFinished()
{
    if (!m_running)
        return;
    if (m_reporting > 0) {
        // Called from a slot of copyDone, whose return the workers wait for.
        {
            const std::lock_guard lock(m_mutex);
            m_taken = m_next;
        }
        m_changed.notify_all();
    }
    deliver(true);
}

// A worker's thread.
void CopyWorker::work()
{
    for (;;) {
        int index = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_stopping || m_cancelled || m_begun >= m_count || m_begun < m_taken + aheadOfReports;
            });
            if (m_stopping || m_cancelled || m_begun >= m_count)
                break;
            index = m_begun++;
        }
        LabCopyResult result = m_module->makeLabCopy(m_requests[index], m_batch.get());
        {
            const std::lock_guard lock(m_mutex);
            m_done[std::size_t(index)] = std::move(result);
        }
        m_changed.notify_all();
        QMetaObject::invokeMethod(this, [this] { deliver(false); }, Qt::QueuedConnection);
    }
    {
        const std::lock_guard lock(m_mutex);
        if (--m_working > 0)
            return;
    }
    // The last to leave: whatever stopped the run, what was made reaches the
    // disk before the run is over.
    const bool flushed = !m_batch || m_module->flushBatch(*m_batch);
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_flushed = flushed;
    }
    m_changed.notify_all();
    QMetaObject::invokeMethod(this, [this] { deliver(false); }, Qt::QueuedConnection);
}

// The owner's thread. A worker posts a call for each copy and the last one
// for the end; a call reports every copy ready in order (a copy made before
// the one ahead of it waits for that one's call), and finds nothing to do
// where another went before it.
void CopyWorker::deliver(bool waitForEnd)
{
    if (!m_running)
        return;
    const QPointer<CopyWorker> alive(this);
    for (;;) {
        std::optional<LabCopyResult> done;
        bool ended = false, flushed = true;
        const int index = m_next;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [&] { return (index < m_count && m_done[std::size_t(index)]) || m_ended; };
            if (waitForEnd)
                m_changed.wait(lock, ready);
            if (index < m_count)
                done = std::exchange(m_done[std::size_t(index)], std::nullopt);
            ended = m_ended;
            flushed = m_flushed;
        }
        if (!done) {
            if (ended && m_running) {
                for (const auto &thread : m_threads)
                    thread->wait();
                m_running = false;
                emit finished(m_made, m_refused, m_count - m_made - m_refused, flushed);
            }
            return;
        }
        m_next = index + 1;
        if (done->copy)
            ++m_made;
        else
            ++m_refused;
        ++m_reporting;
        emit copyDone(index, *done);
        if (!alive)
            return; // a slot destroyed the worker
        --m_reporting;
        if (!m_running)
            return; // a slot waited for the end
        {
            const std::lock_guard lock(m_mutex);
            m_taken = m_next;
        }
        m_changed.notify_all();
    }
}

} // namespace dimvaro
