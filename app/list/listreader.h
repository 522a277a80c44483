#pragma once

// Reading many image files for the list window on a thread of its own: the
// files and folders named are walked and each image's header read there,
// and the window takes what has been read in batches, as often as it likes,
// without a signal per file.

#include "imageheader.h"
#include "imagemodule.h"
#include "resolutionwriter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace dimvaro {

// One file as it was read.
struct ListedFile
{
    QString path;      // absolute, as named or found
    QString identity;  // the canonical path, or the path where there is none: the same file once
    std::optional<FileStamp> stamp;    // taken right before the header was read
    ImageRead read; // the header, or why there is none
    bool again = false; // read again after a write: it replaces its row
};

class ListReader
{
public:
    explicit ListReader(std::shared_ptr<ImageModule> module);
    // Stops after the file in hand and waits for it.
    ~ListReader();
    ListReader(const ListReader &) = delete;
    ListReader &operator=(const ListReader &) = delete;

    // Files and folders to read, in order; a folder is walked for the
    // images in it and in its subfolders.
    void add(const QStringList &paths);
    // Files already listed, to be read again: each replaces its row.
    void readAgain(const QStringList &files);
    // Drops what is not read yet; the file in hand is finished.
    void cancel();
    // Waits until everything asked for is read.
    void waitUntilIdle();

    // What has been read since the last call, and how far the work is.
    struct Batch
    {
        QList<ListedFile> files;
        // What the walks left out since the last call, by absolute path:
        // the same file may come again from another walk.
        QStringList notImages;
        QStringList unreadableFolders;
        qint64 done = 0;              // files read since the work began
        qint64 total = 0;             // files to read, as far as known
        bool busy = false;            // work in hand, or not yet taken
        // The work was cancelled since the last call: done and total are
        // what was read of what was known then.
        bool cancelled = false;
    };
    Batch take();

private:
    struct Request
    {
        QString path;
        bool again = false;
        bool named = false; // named one by one: a folder is walked, anything else read
    };

    void run();
    void readFile(const QString &path, bool again);

    const std::shared_ptr<ImageModule> m_module;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Request> m_requests; // guarded by m_mutex, as everything below
    Batch m_batch;
    bool m_working = false;
    bool m_quit = false;
    std::atomic_bool m_cancelled{false};
    std::thread m_thread;
};

} // namespace dimvaro
