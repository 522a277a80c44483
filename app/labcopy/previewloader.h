#pragma once

// A preview of an image file made off the window's thread (a run of one
// item, run.h), so that the window stays free while a large file is
// decoded; the newest asked for is the one shown.

#include "imagemodule.h"
#include "run.h"

#include <QImage>
#include <QObject>

#include <list>
#include <memory>

namespace dimvaro {

class PreviewLoader : public QObject
{
    Q_OBJECT

public:
    explicit PreviewLoader(std::shared_ptr<ImageModule> module, QObject *parent = nullptr);
    // Waits for the pictures in hand, and reports none.
    ~PreviewLoader() override;

    // Makes the preview of the file within `box` pixels. A preview asked
    // for earlier and not yet made is finished but not reported.
    void load(const QString &path, QSize box);

    // Whether the newest preview asked for has not been reported yet.
    bool isLoading() const { return !m_runs.empty() && m_runs.back()->isRunning(); }
    // Blocks until it is made, then reports it.
    void waitForLoaded();

signals:
    // The newest preview asked for: null where none could be made.
    void loaded(const QImage &image, bool thumbnail);

private:
    void onPreviewMade();

    const std::shared_ptr<ImageModule> m_module;
    // The runs asked for, the newest last: an older one still decoding is
    // let finish, its picture dropped.
    std::list<std::unique_ptr<work::Run<ImagePreview>>> m_runs;
};

} // namespace dimvaro
