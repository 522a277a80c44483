// The batch of files written off the window's thread, reported on it in
// order.
#include "batchwriter.h"

#include <functional>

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
        // The files go to the module in one run over many: written in
        // groups, each group's new files flushed together before any takes
        // its original's place, each reported once it has. Whatever stops
        // the run, what was written reaches the disk before it is over.
        std::vector<ResolutionRequest> requests;
        requests.reserve(std::size_t(items.size()));
        for (const BatchItem &item : items)
            requests.push_back({item.path, item.dotsPerInch, item.listedAs});
        if (!requests.empty()) {
            *flushed = module->writeMany(
                requests, [&sink] { return sink.cancelled(); },
                [&sink](int, const WriteResult &result) { sink.put(result); });
        }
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
    m_run.handEach(this, std::bind_front(&BatchWriter::report, this));
}

void BatchWriter::onRunFinished()
{
    if (m_run.endWith(this, std::bind_front(&BatchWriter::report, this))) {
        const int notTried = m_items - m_written - m_alreadySo - m_failed;
        emit finished(m_written, m_alreadySo, m_failed, notTried, m_flushed->load());
    }
}

void BatchWriter::report(int index, const WriteResult &result)
{
    switch (result.outcome) {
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
    emit fileDone(index, result);
}

} // namespace dimvaro
