#pragma once

// A run of writes over many files (the list's, the command line's), so that
// what a single write does for its folder is done once for the run: the
// hidden files left by writes that died are looked for in a folder before
// the first write into it only, and a folder is flushed to the disk once,
// when the run is flushed, rather than after every rename into it. Each
// file's own bytes still reach the disk before it replaces the old one; what
// waits for the flush is only the new name in the folder, so that until then
// a crash of the system may bring back the old file, whole.
//
// Shared by the threads that write for the run (the list's copies are made
// on two): each call holds the batch's lock.

#include <QtGlobal>

#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace dimvaro {

class WriteBatch
{
public:
    WriteBatch() = default;
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;
    // Flushes what is left to flush: call flush() first to know whether it could be.
    ~WriteBatch();

    // Flushes every folder a file has been renamed into since the last call.
    // False when one of them could not be, this time or when too many were
    // open and some were flushed early; true when there was none.
    bool flush();

    // For the writer. Whether the folder open at `folder` is written into
    // for the first time in this run: true once for each folder (and for
    // any folder that cannot be told apart from the others).
    bool firstWriteInto(int folder);
    // A file has been renamed into the folder open at `folder`: it is kept
    // open (not the caller's descriptor) to be flushed by flush().
    void renamedInto(int folder);

private:
    struct Folder
    {
        quint64 device = 0;
        quint64 inode = 0;
        int descriptor = -1;
    };

    // Flushes and closes the folders kept; false when one failed. Called
    // with the lock held.
    bool flushKept();

    std::mutex m_mutex;
    std::set<std::pair<quint64, quint64>> m_written; // device and inode of each folder written into
    std::vector<Folder> m_kept;                      // the folders to flush
    bool m_failed = false;                           // a folder flushed early could not be
};

} // namespace dimvaro
