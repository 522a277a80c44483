// The copies made on a thread of their own and reported on the owner's, one
// at a time.
#include "copyworker.h"

#include <QPointer>
#include <QThread>

#include <utility>

namespace dimvaro {

CopyWorker::CopyWorker(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
}

CopyWorker::~CopyWorker()
{
    if (!m_thread)
        return;
    m_cancelled = true;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread->wait();
}

void CopyWorker::start(QList<LabCopyRequest> requests)
{
    if (m_running) {
        qWarning("dimvaro: copies are being made already; these are left alone");
        return;
    }
    m_running = true;
    m_cancelled = false;
    m_count = int(requests.size());
    m_made = m_refused = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_done.reset();
        m_taken = true;
        m_ended = false;
        m_flushed = true;
    }
    m_thread.reset(QThread::create([this, requests = std::move(requests)] { run(requests); }));
    m_thread->setObjectName(QStringLiteral("dimvaro copies"));
    m_thread->start();
}

void CopyWorker::cancel()
{
    m_cancelled = true;
}

void CopyWorker::waitForFinished()
{
    if (!m_running)
        return;
    if (m_reporting > 0) {
        // Called from a slot of copyDone, whose return the worker waits for.
        {
            const std::lock_guard lock(m_mutex);
            m_taken = true;
        }
        m_changed.notify_all();
    }
    deliver(true);
}

// The worker's thread.
void CopyWorker::run(const QList<LabCopyRequest> &requests)
{
    const std::shared_ptr<WriteBatch> batch =
        requests.size() > 1 ? m_module->startBatch() : nullptr;
    for (int i = 0; i < requests.size() && !m_cancelled; ++i) {
        LabCopyResult result = m_module->makeLabCopy(requests[i], batch.get());
        {
            const std::lock_guard lock(m_mutex);
            m_done = Done{i, std::move(result)};
            m_taken = false;
        }
        m_changed.notify_all();
        QMetaObject::invokeMethod(this, [this] { deliver(false); }, Qt::QueuedConnection);
        // The next copy waits until this one has been reported, so that a
        // cancel from the report stops before it.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_taken || m_stopping; });
        if (m_stopping)
            break;
    }
    // Whatever stopped the run, what was made reaches the disk before the
    // run is over.
    const bool flushed = !batch || m_module->flushBatch(*batch);
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_flushed = flushed;
    }
    m_changed.notify_all();
    QMetaObject::invokeMethod(this, [this] { deliver(false); }, Qt::QueuedConnection);
}

// The owner's thread. The worker posts a call for each copy and one for its
// end; a call finds nothing to do where waitForFinished went before it.
void CopyWorker::deliver(bool waitForEnd)
{
    if (!m_running)
        return;
    const QPointer<CopyWorker> alive(this);
    for (;;) {
        std::optional<Done> done;
        bool ended = false, flushed = true;
        {
            std::unique_lock lock(m_mutex);
            if (waitForEnd)
                m_changed.wait(lock, [this] { return m_done || m_ended; });
            done = std::exchange(m_done, std::nullopt);
            ended = m_ended;
            flushed = m_flushed;
        }
        if (!done) {
            if (ended && m_running) {
                m_thread->wait();
                m_running = false;
                emit finished(m_made, m_refused, m_count - m_made - m_refused, flushed);
            }
            return;
        }
        if (done->result.copy)
            ++m_made;
        else
            ++m_refused;
        ++m_reporting;
        emit copyDone(done->index, done->result);
        if (!alive)
            return; // a slot destroyed the worker
        --m_reporting;
        if (!m_running)
            return; // a slot waited for the end
        {
            const std::lock_guard lock(m_mutex);
            m_taken = true;
        }
        m_changed.notify_all();
        if (!waitForEnd)
            return;
    }
}

} // namespace dimvaro
