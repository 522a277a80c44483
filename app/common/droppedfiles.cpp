// The files a drag carries.
#include "droppedfiles.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace dimvaro {

QStringList acceptedFiles(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QList<QUrl> urls = data && data->hasUrls() ? data->urls() : QList<QUrl>();
    // Only the first URL decides whether the drag is taken: a web address first refuses the whole
    // drag, even when local files follow it.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return {};
    QStringList files;
    // Later URLs that are not local files are skipped without refusing the drag.
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    // Copy is preferred to link; a drag offering neither is refused unaccepted.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return {};
    event->accept();
    return files;
}

} // namespace dimvaro
