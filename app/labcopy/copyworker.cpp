// The copies made off the window's thread and reported on it in order.
#include "copyworker.h"

#include <functional>
#include <vector>

namespace dimvaro {

CopyWorker::CopyWorker(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
    connect(&m_run.watcher(), &QFutureWatcherBase::resultsReadyAt, this, &CopyWorker::onResults);
    connect(&m_run.watcher(), &QFutureWatcherBase::finished, this, &CopyWorker::onRunFinished);
}

CopyWorker::~CopyWorker() = default; // the run waits for the copy in hand

void CopyWorker::start(QList<LabCopyRequest> requests)
{
    if (m_run.isRunning()) {
        qWarning("dimvaro: copies are being made already; these are left alone");
        return;
    }
    m_count = int(requests.size());
    m_made = m_refused = 0;
    auto flushed = std::make_shared<std::atomic_bool>(true);
    m_flushed = flushed;
    m_run.start([module = m_module, requests = std::move(requests), flushed](work::Sink<LabCopyResult> &sink) {
        // The copies go to the module in one run: made two at a time, in
        // groups whose copies are flushed to the disk together before any
        // is linked under its name, each reported once it is. A cancel
        // stops before the next copy is begun; the copies in hand are
        // finished and reported, and reach the disk before the run is over.
        const std::vector<LabCopyRequest> asked(requests.cbegin(), requests.cend());
        if (!asked.empty()) {
            *flushed = module->makeLabCopies(
                asked, [&sink] { return sink.cancelled(); },
                [&sink](int, const LabCopyResult &result) { sink.put(result); });
        }
    });
}

void CopyWorker::cancel()
{
    m_run.cancel();
}

void CopyWorker::waitForFinished()
{
    m_run.waitForFinished();
}

void CopyWorker::onResults()
{
    m_run.handEach(this, std::bind_front(&CopyWorker::report, this));
}

void CopyWorker::onRunFinished()
{
    if (m_run.endWith(this, std::bind_front(&CopyWorker::report, this)))
        emit finished(m_made, m_refused, m_count - m_made - m_refused, m_flushed->load());
}

void CopyWorker::report(int index, const LabCopyResult &result)
{
    if (result.copy)
        ++m_made;
    else
        ++m_refused;
    emit copyDone(index, result);
}

} // namespace dimvaro
