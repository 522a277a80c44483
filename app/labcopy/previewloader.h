#pragma once

// A preview of an image file made off the window's thread, so that the
// window stays free while a large file is decoded; the newest asked for is
// the one shown. A dialog that closes does not wait for a preview in hand:
// it is finished on its thread and let go.

#include "imagemodule.h"

#include <QImage>
#include <QObject>

#include <memory>

class QSemaphore;

namespace dimvaro {

class PreviewLoader : public QObject
{
    Q_OBJECT

public:
    explicit PreviewLoader(std::shared_ptr<ImageModule> module, QObject *parent = nullptr);
    // Reports nothing more; a preview in hand is finished and let go.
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
    // What the loader and the threads making its previews share: the
    // loader, until it goes.
    struct Owner;

    void deliver(int request, const ImagePreview &preview);

    const std::shared_ptr<ImageModule> m_module;
    const std::shared_ptr<Owner> m_owner;
    std::shared_ptr<QSemaphore> m_newest; // released once the newest preview is handed over
    int m_request = 0;
    bool m_loading = false;
};

} // namespace dimvaro
