// The list window's reading thread: a queue of files and folders, a walk
// for each folder, a stamp and a header for each file.
#include "listreader.h"

#include "imagefinder.h"

#include <QDir>
#include <QFileInfo>

namespace dimvaro {

ListReader::ListReader(std::shared_ptr<ImageModule> module)
    : m_module(std::move(module)), m_thread([this] { run(); })
{
}

ListReader::~ListReader()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_requests.clear();
    }
    m_cancelled = true;
    m_wake.notify_all();
    m_thread.join();
}

void ListReader::add(const QStringList &paths)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_working && m_requests.empty()) {
            m_batch.done = 0; // a new piece of work
            m_batch.total = 0;
        }
        for (const QString &path : paths) {
            m_requests.push_back({QDir::cleanPath(QDir::current().absoluteFilePath(path)), false, true});
            ++m_batch.total; // a folder counts once until walked
        }
        m_batch.busy = true;
    }
    m_wake.notify_all();
}

void ListReader::readAgain(const QStringList &files)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_working && m_requests.empty()) {
            m_batch.done = 0;
            m_batch.total = 0;
        }
        for (const QString &path : files)
            m_requests.push_back({path, true, false});
        m_batch.total += files.size();
        m_batch.busy = true;
    }
    m_wake.notify_all();
}

void ListReader::cancel()
{
    const std::lock_guard lock(m_mutex);
    if (!m_working && m_requests.empty())
        return; // nothing to stop
    m_requests.clear();
    m_batch.cancelled = true;
    if (m_working)
        m_cancelled = true;
}

void ListReader::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_working && m_requests.empty(); });
}

ListReader::Batch ListReader::take()
{
    const std::lock_guard lock(m_mutex);
    Batch taken = std::move(m_batch);
    m_batch = Batch{};
    m_batch.done = taken.done;
    m_batch.total = taken.total;
    taken.busy = m_working || !m_requests.empty();
    m_batch.busy = taken.busy;
    return taken;
}

void ListReader::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_requests.empty(); });
        if (m_quit)
            return;
        const Request request = m_requests.front();
        m_requests.pop_front();
        m_working = true;
        m_cancelled = false;
        lock.unlock();

        if (request.named && QFileInfo(request.path).isDir()) {
            QStringList found;
            QStringList notImages;
            QStringList unreadableFolders;
            findImages(
                request.path,
                [this, &found](const QString &path) {
                    found << path;
                    // The count of files to read grows as they are found,
                    // so that a cancel knows how many there were.
                    const std::lock_guard counting(m_mutex);
                    ++m_batch.total;
                    return !m_cancelled.load();
                },
                [&notImages, &unreadableFolders](const QString &path, LeftOut why) {
                    (why == LeftOut::NotAnImage ? notImages : unreadableFolders) << path;
                });
            lock.lock();
            m_batch.notImages += notImages;
            m_batch.unreadableFolders += unreadableFolders;
            --m_batch.total; // the folder itself
            if (!m_cancelled && !m_quit) {
                // Its images come before whatever was named after it.
                for (auto path = found.crbegin(); path != found.crend(); ++path)
                    m_requests.push_front({*path, false, false});
            }
        } else {
            readFile(request.path, request.again);
            lock.lock();
        }
        m_working = false;
        m_batch.busy = !m_requests.empty() || !m_batch.files.isEmpty();
        if (m_requests.empty())
            m_idle.notify_all();
    }
}

void ListReader::readFile(const QString &path, bool again)
{
    ListedFile file;
    file.path = path;
    file.again = again;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The path itself where it is the canonical one: one string for both.
    file.identity = canonical.isEmpty() || canonical == path ? path : canonical;
    // What the file is before it is read: writing into it later is refused
    // if it has changed since.
    file.stamp = m_module->stamp(path);
    file.read = m_module->read(path);
    const std::lock_guard lock(m_mutex);
    m_batch.files.push_back(std::move(file));
    ++m_batch.done;
}

} // namespace dimvaro
