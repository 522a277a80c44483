// The new file written beside the old one and renamed over it, on QSaveFile.
#include "replacefile.h"

#include "writertesting.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dimvaro {

namespace {

using imagewrite_testing::reached;
using imagewrite_testing::Step;

#ifdef Q_OS_UNIX
FileStamp stampFrom(const struct stat &st)
{
    FileStamp stamp;
    stamp.size = st.st_size;
#ifdef DIMVARO_HAVE_ST_MTIM
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#else
    stamp.modifiedNs = qint64(st.st_mtime) * 1000000000;
#endif
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    return stamp;
}
#endif

} // namespace

std::optional<FileStamp> stampOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return stampFrom(st);
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        errno = ENOENT;
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return stamp;
#endif
}

} // namespace dimvaro

namespace dimvaro::imagewrite {

namespace {

// Why writing the new file failed, from the system's error.
Refusal writeRefusal(int error)
{
    if (error == ENOSPC)
        return Refusal::DiskFull;
#ifdef EDQUOT
    if (error == EDQUOT)
        return Refusal::DiskFull;
#endif
    if (error == EROFS)
        return Refusal::ReadOnlyDisk;
    return Refusal::WriteError;
}

// Why the folder refused a new file or a rename, from the system's error.
std::optional<Refusal> folderRefusal(int error)
{
    if (error == EACCES || error == EPERM)
        return Refusal::ReadOnlyFolder;
    return std::nullopt;
}

} // namespace

ReplaceFile::ReplaceFile(const QString &path, const FileStamp &original)
    : m_path(path), m_original(original), m_file(path)
{
    // Never the old file written in place: a failure half way would spoil it.
    m_file.setDirectWriteFallback(false);
}

std::optional<Refusal> ReplaceFile::open()
{
    if (reached(Step::CreateTemporary)
        || !m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        if (const auto folder = folderRefusal(error))
            return folder;
        if (error == ENOSPC || error == EROFS)
            return writeRefusal(error);
#ifdef EDQUOT
        if (error == EDQUOT)
            return writeRefusal(error);
#endif
        return Refusal::CannotCreateInFolder;
    }
    return std::nullopt;
}

std::optional<Refusal> ReplaceFile::write(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (m_file.pos() != m_written && !m_file.seek(m_written))
        return writeRefusal(errno);
    if (reached(Step::Write) || m_file.write(bytes) != bytes.size())
        return writeRefusal(errno);
    m_written += bytes.size();
    return std::nullopt;
}

std::optional<Refusal> ReplaceFile::copy(QFile &from, qint64 start, qint64 end)
{
#ifdef DIMVARO_HAVE_COPY_FILE_RANGE
    // As cp does. The kernel may share the bytes between the two files, or
    // copy them without passing them through this process.
    while (m_inKernel && start < end) {
        off_t in = start;
        off_t out = m_written;
        const ssize_t copied = reached(Step::CopyInKernel) || reached(Step::Write)
                                   ? -1
                                   : ::copy_file_range(from.handle(), &in, m_file.handle(), &out,
                                                       size_t(std::min<qint64>(end - start, 1 << 30)), 0);
        if (copied > 0) {
            start += copied;
            m_written += copied;
            continue;
        }
        if (copied == 0)
            return Refusal::ChangedSinceOpened; // cut short since it was opened
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
            return writeRefusal(errno);
        m_inKernel = false;
    }
#endif
    if (start >= end)
        return std::nullopt;
    std::vector<char> buffer(size_t(std::min<qint64>(end - start, 1 << 20)));
    if (!from.seek(start))
        return Refusal::ChangedSinceOpened;
    while (start < end) {
        const qint64 got = from.read(buffer.data(), std::min<qint64>(end - start, qint64(buffer.size())));
        if (got <= 0)
            return Refusal::ChangedSinceOpened; // cut short, or unreadable, since it was opened
        if (const auto refusal = write(QByteArray::fromRawData(buffer.data(), got)))
            return refusal;
        start += got;
    }
    return std::nullopt;
}

std::optional<Refusal> ReplaceFile::finish()
{
#ifdef Q_OS_UNIX
    struct stat original;
    if (::stat(QFile::encodeName(m_path).constData(), &original) != 0)
        return Refusal::Vanished;
    const int fd = m_file.handle();
    // QSaveFile leaves the new file to whoever writes it. Only root may give
    // a file away; anyone else keeps it as their own.
    if ((reached(Step::ChangeOwner) || ::fchown(fd, original.st_uid, original.st_gid) != 0) && errno != EPERM)
        return writeRefusal(errno);
    // After the owner, which clears set-user-ID and set-group-ID; with the
    // bits that Qt's permissions leave out.
    if (reached(Step::ChangeMode) || ::fchmod(fd, original.st_mode & 07777) != 0)
        return writeRefusal(errno);
    if (reached(Step::SyncFile) || ::fsync(fd) != 0)
        return writeRefusal(errno);
#endif
    return std::nullopt;
}

std::optional<Refusal> ReplaceFile::commit()
{
    imagewrite_testing::runBeforeRename();
    const auto now = stampOf(m_path);
    if (!now)
        return Refusal::Vanished;
    if (*now != m_original)
        return Refusal::ChangedSinceOpened;
    if (reached(Step::Rename)) {
        const int error = errno;
        m_file.cancelWriting();
        return folderRefusal(error).value_or(Refusal::CannotReplace);
    }
    if (!m_file.commit()) {
        if (m_file.error() != QFileDevice::RenameError)
            return writeRefusal(errno);
        // Why the rename failed: the folder tells.
        const QFileInfo folder(QFileInfo(m_path).absolutePath());
        return folder.isWritable() ? Refusal::CannotReplace : Refusal::ReadOnlyFolder;
    }
#if defined(Q_OS_UNIX) && defined(O_DIRECTORY)
    // QSaveFile flushes the new file but not the folder that the rename
    // changed. Should that fail, the new file has already replaced the old
    // one: nothing left to undo.
    if (!reached(Step::SyncFolder)) {
        const int folder = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
#endif
    return std::nullopt;
}

} // namespace dimvaro::imagewrite
