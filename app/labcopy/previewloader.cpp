// Previews made off the window's thread, the newest reported.
#include "previewloader.h"

namespace dimvaro {

PreviewLoader::PreviewLoader(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
}

PreviewLoader::~PreviewLoader() = default; // each run waits for its picture

void PreviewLoader::load(const QString &path, QSize box)
{
    // Runs that have ended are let go; an older one still going is left
    // to end, unheard.
    m_runs.remove_if([](const auto &run) { return run->watcher().isFinished(); });
    for (const auto &run : m_runs)
        run->watcher().disconnect(this);
    auto run = std::make_unique<work::Run<ImagePreview>>();
    connect(&run->watcher(), &QFutureWatcherBase::finished, this, &PreviewLoader::onPreviewMade);
    run->start(work::eachItem<ImagePreview>(QList<QString>{path},
                                           [module = m_module, box](const QString &file) {
                                               return module->preview(file, box);
                                           }));
    m_runs.push_back(std::move(run));
}

void PreviewLoader::waitForLoaded()
{
    if (isLoading())
        m_runs.back()->waitForFinished();
}

void PreviewLoader::onPreviewMade()
{
    work::Run<ImagePreview> &newest = *m_runs.back();
    if (!newest.isRunning())
        return;
    const std::optional<ImagePreview> preview = newest.takeOne();
    newest.ended();
    emit loaded(preview ? preview->image : QImage(), preview && preview->thumbnail);
}

} // namespace dimvaro
