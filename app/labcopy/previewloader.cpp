// Previews made on threads of their own, the newest reported.
#include "previewloader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace dimvaro {

PreviewLoader::PreviewLoader(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
}

PreviewLoader::~PreviewLoader()
{
    for (const auto &thread : m_threads)
        thread->wait();
}

void PreviewLoader::load(const QString &path, QSize box)
{
    // Threads that have ended are let go.
    m_threads.remove_if([](const std::unique_ptr<QThread> &thread) { return thread->isFinished(); });
    const int request = ++m_request;
    m_loading = true;
    auto *thread = QThread::create([this, module = m_module, path, box, request] {
        const ImagePreview preview = module->preview(path, box);
        QMetaObject::invokeMethod(this, [this, request, preview] { deliver(request, preview); },
                                  Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("dimvaro preview"));
    m_threads.emplace_back(thread);
    thread->start();
}

void PreviewLoader::waitForLoaded()
{
    if (!m_loading)
        return;
    m_threads.back()->wait();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void PreviewLoader::deliver(int request, const ImagePreview &preview)
{
    if (request != m_request)
        return; // a newer one is on its way
    m_loading = false;
    emit loaded(preview.image, preview.thumbnail);
}

} // namespace dimvaro
