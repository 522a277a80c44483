// The list window's reading: runs over the files and folders named, a walk
// for each folder, a stamp and a header for each file.
#include "listreader.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace dimvaro {
namespace {

ListedFile readFile(const ImageModule &module, const QString &path)
{
    ListedFile file;
    file.path = path;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The path itself where it is the canonical one: one string for both.
    file.identity = canonical.isEmpty() || canonical == path ? path : canonical;
    // What the file is before it is read: writing into it later is refused
    // if it has changed since.
    file.stamp = module.stamp(path);
    file.read = module.read(path);
    return file;
}

// The job of a run over paths named one by one: a folder is walked, and its
// images read before whatever was named after it; anything else is read.
void readNamed(const ImageModule &module, const QStringList &named, work::Sink<ListedFile> &sink)
{
    int done = 0;
    int total = int(named.size()); // a folder counts once until walked
    sink.setProgress(done, total);
    for (const QString &path : named) {
        if (sink.cancelled())
            return;
        if (!QFileInfo(path).isDir()) {
            sink.setProgress(++done, total);
            sink.put(readFile(module, path));
            continue;
        }
        QStringList found;
        findImages(
            path,
            [&](const QString &image) {
                found << image;
                // The count of files to read grows as they are found, so
                // that a cancel knows how many there were.
                sink.setProgress(done, ++total);
                return !sink.cancelled();
            },
            [&sink](const QString &left, LeftOut why) {
                ListedFile out;
                out.path = left;
                out.leftOut = why;
                sink.put(std::move(out));
            });
        sink.setProgress(done, --total); // the folder itself
        for (const QString &image : std::as_const(found)) {
            if (sink.cancelled())
                return;
            sink.setProgress(++done, total);
            sink.put(readFile(module, image));
        }
    }
}

} // namespace

ListReader::ListReader(std::shared_ptr<ImageModule> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
    connect(&m_run.watcher(), &QFutureWatcherBase::resultsReadyAt, this, &ListReader::onResults);
    connect(&m_run.watcher(), &QFutureWatcherBase::finished, this, &ListReader::onRunFinished);
}

ListReader::~ListReader() = default; // the run waits for the file in hand

void ListReader::add(const QStringList &paths)
{
    if (!isBusy()) {
        m_doneBefore = m_totalBefore = 0; // a new piece of work
        m_cancelled = false;
    }
    for (const QString &path : paths)
        m_pending << QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (!m_run.isRunning())
        startRun();
}

void ListReader::startRun()
{
    m_run.start([module = m_module, named = std::exchange(m_pending, {})](work::Sink<ListedFile> &sink) {
        readNamed(*module, named, sink);
    });
}

void ListReader::cancel()
{
    if (!isBusy())
        return; // nothing to stop
    m_pending.clear();
    m_cancelled = true;
    m_run.cancel();
}

bool ListReader::isBusy() const
{
    return m_run.isRunning() || !m_pending.isEmpty();
}

void ListReader::waitUntilIdle()
{
    const QPointer<ListReader> alive(this);
    while (alive && m_run.isRunning())
        m_run.waitForFinished(); // its end starts the next run, if any
}

ListReader::Batch ListReader::taken()
{
    Batch batch;
    for (ListedFile &file : m_run.take()) {
        if (!file.leftOut)
            batch.files.append(std::move(file));
        else
            (*file.leftOut == LeftOut::NotAnImage ? batch.notImages : batch.unreadableFolders) << file.path;
    }
    const QFutureWatcher<ListedFile> &watcher = m_run.watcher();
    batch.done = m_doneBefore + watcher.progressValue();
    batch.total = m_totalBefore + std::max(watcher.progressMaximum(), watcher.progressValue());
    batch.busy = true;
    return batch;
}

void ListReader::onResults()
{
    if (m_run.isRunning())
        emit read(taken());
}

void ListReader::onRunFinished()
{
    if (!m_run.isRunning())
        return;
    Batch batch = taken();
    m_run.ended();
    m_doneBefore = batch.done;
    m_totalBefore = batch.total;
    batch.cancelled = m_cancelled;
    if (!m_pending.isEmpty() && !m_cancelled)
        startRun();
    batch.busy = isBusy();
    emit read(batch);
}

} // namespace dimvaro
