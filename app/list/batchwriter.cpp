// The batch of files written on a thread of its own, handed back to the
// owner's thread one file at a time.
#include "batchwriter.h"

#include <QPointer>
#include <QThread>

#include <utility>

namespace dimvaro {

BatchWriter::BatchWriter(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
}

BatchWriter::~BatchWriter()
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

void BatchWriter::start(QList<BatchItem> items)
{
    if (m_thread) {
        qWarning("dimvaro: a batch of files is being written already; these are left alone");
        return;
    }
    ++m_run;
    m_items = int(items.size());
    m_written = m_alreadySo = m_failed = 0;
    m_cancelled = false;
    {
        const std::lock_guard lock(m_mutex);
        m_done.reset();
        m_taken = true;
        m_ended = false;
        m_flushed = true;
    }
    m_thread.reset(QThread::create([this, items = std::move(items)] { run(items); }));
    m_thread->setObjectName(QStringLiteral("dimvaro batch writer"));
    m_thread->start();
}

void BatchWriter::cancel()
{
    m_cancelled = true;
}

bool BatchWriter::isRunning() const
{
    return m_thread != nullptr;
}

void BatchWriter::waitForFinished()
{
    if (!m_thread)
        return;
    if (m_reporting > 0) {
        // Called from a slot of fileDone, whose return the worker waits for.
        {
            const std::lock_guard lock(m_mutex);
            m_taken = true;
        }
        m_changed.notify_all();
    }
    deliver(true);
}

// The worker's thread.
void BatchWriter::run(const QList<BatchItem> &items)
{
    // Each file handed over as the writer reports it; the writer goes on
    // once it has been reported, so that a cancel from the report stops
    // before the next file is put in place.
    const auto handOver = [this](int index, const WriteResult &result) {
        {
            const std::lock_guard lock(m_mutex);
            m_done = Done{index, result};
            m_taken = false;
        }
        m_changed.notify_all();
        QMetaObject::invokeMethod(this, [this] { deliver(false); }, Qt::QueuedConnection);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_taken || m_stopping; });
    };
    std::vector<ResolutionRequest> requests;
    requests.reserve(std::size_t(items.size()));
    for (const BatchItem &item : items)
        requests.push_back({item.path, item.dotsPerInch, item.listedAs});
    // What was written reaches the disk before the run is over, however it stopped.
    bool flushed = true;
    if (!requests.empty())
        flushed = m_module->writeMany(requests, [this] { return m_cancelled.load(); }, handOver);
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_flushed = flushed;
    }
    m_changed.notify_all();
    QMetaObject::invokeMethod(this, [this] { deliver(false); }, Qt::QueuedConnection);
}

// The owner's thread. The worker posts a call for each file and one for its
// end; a call finds nothing to do where waitForFinished went before it.
void BatchWriter::deliver(bool waitForEnd)
{
    if (!m_thread)
        return;
    const QPointer<BatchWriter> alive(this);
    const int run = m_run;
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
            if (ended)
                finish(flushed);
            return;
        }
        switch (done->result.outcome) {
        case WriteResult::Outcome::Written:
            ++m_written;
            break;
        case WriteResult::Outcome::AlreadySo:
            ++m_alreadySo;
            break;
        case WriteResult::Outcome::Failed:
            ++m_failed;
            break;
        }
        ++m_reporting;
        emit fileDone(done->index, done->result);
        // A slot may have destroyed the writer, or waited for the run's end
        // and started another.
        if (!alive)
            return;
        --m_reporting;
        if (m_run != run || !m_thread)
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_taken = true;
        }
        m_changed.notify_all();
        if (!waitForEnd)
            return;
    }
}

void BatchWriter::finish(bool flushed)
{
    m_thread->wait();
    m_thread.reset();
    const int notTried = m_items - m_written - m_alreadySo - m_failed;
    emit finished(m_written, m_alreadySo, m_failed, notTried, flushed);
}

} // namespace dimvaro
