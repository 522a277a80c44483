// The folders of a run of writes: looked through once, flushed once.
#include "writebatch.h"

#include "writertesting.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dimvaro {

namespace {

using imagewrite_testing::reached;
using imagewrite_testing::Step;

// How many folders a run keeps open to flush at its end: past that, those
// kept are flushed at once, so that a run over files in thousands of
// folders never runs out of descriptors.
constexpr std::size_t mostFoldersKept = 64;

// Flushes the folder open at `folder`; false when it could not be. A folder
// the system does not let be flushed at all (open only to be written into,
// or on a file system that flushes no folder) is no failure: a single write
// could not flush it either.
bool flushFolder(int folder)
{
    if (reached(Step::SyncFolder))
        return false;
    return ::fsync(folder) == 0 || errno == EBADF || errno == EINVAL;
}

} // namespace

WriteBatch::~WriteBatch()
{
    const std::lock_guard lock(m_mutex);
    flushKept();
}

bool WriteBatch::flush()
{
    const std::lock_guard lock(m_mutex);
    const bool flushed = flushKept();
    return !std::exchange(m_failed, false) && flushed;
}

bool WriteBatch::firstWriteInto(int folder)
{
    struct stat st;
    if (::fstat(folder, &st) != 0)
        return true;
    const std::lock_guard lock(m_mutex);
    return m_written.emplace(quint64(st.st_dev), quint64(st.st_ino)).second;
}

void WriteBatch::renamedInto(int folder)
{
    struct stat st;
    const std::lock_guard lock(m_mutex);
    if (::fstat(folder, &st) == 0) {
        for (const Folder &kept : m_kept) {
            if (kept.device == quint64(st.st_dev) && kept.inode == quint64(st.st_ino))
                return;
        }
        if (m_kept.size() >= mostFoldersKept && !flushKept())
            m_failed = true;
        const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (own >= 0) {
            m_kept.push_back({quint64(st.st_dev), quint64(st.st_ino), own});
            return;
        }
    }
    // A folder that cannot be kept is flushed now.
    if (!flushFolder(folder))
        m_failed = true;
}

bool WriteBatch::flushKept()
{
    bool flushed = true;
    for (const Folder &kept : m_kept) {
        if (!flushFolder(kept.descriptor))
            flushed = false;
        ::close(kept.descriptor);
    }
    m_kept.clear();
    return flushed;
}

} // namespace dimvaro
