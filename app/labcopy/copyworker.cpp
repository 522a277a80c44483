// The copies made on a thread of their own and reported on the owner's.
#include "copyworker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace dimvaro {

CopyWorker::CopyWorker(ImageWriter writer, QObject *parent) : QObject(parent), m_writer(std::move(writer)) {}

CopyWorker::~CopyWorker()
{
    m_cancelled = true;
    if (m_thread)
        m_thread->wait();
}

void CopyWorker::start(QList<LabCopyRequest> requests)
{
    if (m_running) {
        qWarning("dimvaro: copies are being made already; these are left alone");
        return;
    }
    if (m_thread)
        m_thread->wait(); // ended, its last report still on its way
    m_running = true;
    m_cancelled = false;
    m_count = int(requests.size());
    m_made = m_refused = 0;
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
    m_thread->wait();
    // The reports the thread posted, in their order.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// The worker's thread.
void CopyWorker::run(const QList<LabCopyRequest> &requests)
{
    const std::shared_ptr<WriteBatch> batch =
        requests.size() > 1 && m_writer.startBatch ? m_writer.startBatch() : nullptr;
    for (int i = 0; i < requests.size() && !m_cancelled; ++i) {
        LabCopyResult result;
        result.refusal = Refusal::ModuleMissing;
        if (m_writer.copyForLab)
            result = m_writer.copyForLab(requests[i], batch.get());
        QMetaObject::invokeMethod(this, [this, i, result] { report(i, result); }, Qt::QueuedConnection);
    }
    // Whatever stopped the run, what was made reaches the disk before the
    // run is over.
    const bool flushed = !batch || !m_writer.flushBatch || m_writer.flushBatch(*batch);
    QMetaObject::invokeMethod(this, [this, flushed] { end(flushed); }, Qt::QueuedConnection);
}

void CopyWorker::report(int index, const LabCopyResult &result)
{
    if (result.copy)
        ++m_made;
    else
        ++m_refused;
    emit copyDone(index, result);
}

void CopyWorker::end(bool flushed)
{
    m_thread->wait();
    m_running = false;
    emit finished(m_made, m_refused, m_count - m_made - m_refused, flushed);
}

} // namespace dimvaro
