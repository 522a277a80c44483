// The batch of files written off the window's thread, reported on it in
// order.
#include "batchwriter.h"

#include <QPointer>

namespace dimvaro {

BatchWriter::BatchWriter(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
    connect(&m_run.watcher(), &QFutureWatcherBase::resultsReadyAt, this, &BatchWriter::onResults);
    connect(&m_run.watcher(), &QFutureWatcherBase::finished, this, &BatchWriter::onRunFinished);
}

BatchWriter::~BatchWriter() = default; // the run waits for the file in hand

void BatchWriter::start(QList<BatchItem> items)
{
    if (m_run.isRunning()) {
        qWarning("dimvaro: a batch of files is being written already; these are left alone");
        return;
    }
    m_items = int(items.size());
    m_written = m_alreadySo = m_failed = 0;
    auto flushed = std::make_shared<std::atomic_bool>(true);
    m_flushed = flushed;
    m_run.start([module = m_module, items = std::move(items), flushed](work::Sink<WriteResult> &sink) {
        const std::shared_ptr<WriteBatch> batch = items.isEmpty() ? nullptr : module->startBatch();
        for (qsizetype i = 0; i < items.size() && !sink.cancelled(); ++i) {
            const BatchItem &item = items[i];
            sink.put(module->write(item.path, item.dotsPerInch, item.listedAs, batch.get()));
        }
        // Whatever stopped the run, what was written reaches the disk
        // before the run is over.
        *flushed = !batch || module->flushBatch(*batch);
    });
}

void BatchWriter::cancel()
{
    m_run.cancel();
}

void BatchWriter::waitForFinished()
{
    m_run.waitForFinished();
}

void BatchWriter::onResults()
{
    const QPointer<BatchWriter> alive(this);
    while (m_run.isRunning()) {
        const int index = m_run.taken();
        std::optional<WriteResult> result = m_run.takeOne();
        if (!result)
            return;
        switch (result->outcome) {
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
        emit fileDone(index, *result);
        if (!alive)
            return; // a slot destroyed the writer
    }
}

void BatchWriter::onRunFinished()
{
    if (!m_run.isRunning())
        return;
    const QPointer<BatchWriter> alive(this);
    onResults();
    if (!alive || !m_run.isRunning())
        return;
    m_run.ended();
    const int notTried = m_items - m_written - m_alreadySo - m_failed;
    emit finished(m_written, m_alreadySo, m_failed, notTried, m_flushed->load());
}

} // namespace dimvaro
