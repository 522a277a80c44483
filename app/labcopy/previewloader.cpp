// Previews made on the application's pool of threads, the newest reported.
#include "previewloader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSemaphore>
#include <QThreadPool>

#include <mutex>

namespace dimvaro {

struct PreviewLoader::Owner
{
    std::mutex mutex;
    PreviewLoader *loader = nullptr; // null once it has gone
};

PreviewLoader::PreviewLoader(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module)), m_owner(std::make_shared<Owner>())
{
    m_owner->loader = this;
}

PreviewLoader::~PreviewLoader()
{
    // A preview being handed over is posted before this goes on, and the
    // posted call is dropped with this object.
    const std::lock_guard lock(m_owner->mutex);
    m_owner->loader = nullptr;
}

void PreviewLoader::load(const QString &path, QSize box)
{
    const int request = ++m_request;
    m_loading = true;
    m_newest = std::make_shared<QSemaphore>();
    QThreadPool::globalInstance()->start(
        [owner = m_owner, module = m_module, path, box, request, handedOver = m_newest] {
            const ImagePreview preview = module->preview(path, box);
            {
                const std::lock_guard lock(owner->mutex);
                if (PreviewLoader *loader = owner->loader) {
                    QMetaObject::invokeMethod(
                        loader, [loader, request, preview] { loader->deliver(request, preview); },
                        Qt::QueuedConnection);
                }
            }
            handedOver->release();
        });
}

void PreviewLoader::waitForLoaded()
{
    if (!m_loading)
        return;
    m_newest->acquire();
    m_newest->release(); // for a second wait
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
