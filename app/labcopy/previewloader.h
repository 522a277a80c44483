#pragma once

// A preview of an image file made on a thread of its own, so that the
// window stays free while a large file is decoded; the newest asked for is
// the one shown.

#include "imagemodule.h"

#include <QImage>
#include <QObject>

#include <list>
#include <memory>

class QThread;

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
    bool isLoading() const { return m_loading; }
    // Blocks until it is made, then reports it.
    void waitForLoaded();

signals:
    // The newest preview asked for: null where none could be made.
    void loaded(const QImage &image, bool thumbnail);

private:
    void deliver(int request, const ImagePreview &preview);

    const std::shared_ptr<ImageModule> m_module;
    std::list<std::unique_ptr<QThread>> m_threads;
    int m_request = 0;
    bool m_loading = false;
};

} // namespace dimvaro
