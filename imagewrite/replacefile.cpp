// The new file made without a name beside the original, given the
// original's owner, attributes and permissions, checked, then linked under a
// short hidden name and renamed over the original.
#include "replacefile.h"

#include "writertesting.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace dimvaro::imagewrite {

namespace {

using imagewrite_testing::reached;
using imagewrite_testing::Step;

constexpr std::string_view hiddenPrefix = ".dimvaro-";
constexpr int hiddenLetters = 6;

// A new hidden name: `.dimvaro-` and six letters or digits, whatever the
// length of the original's name.
QByteArray hiddenName()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(hiddenPrefix.data(), qsizetype(hiddenPrefix.size()));
    for (int i = 0; i < hiddenLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

bool letterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool lowercaseOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Whether `name` is one of the writer's hidden names: `.dimvaro-` and six
// letters or digits, or `.NAME.dimvaro-` and up to ten lowercase letters or
// digits.
bool isHiddenName(std::string_view name)
{
    if (name.starts_with(hiddenPrefix)) {
        const std::string_view rest = name.substr(hiddenPrefix.size());
        if (rest.size() == hiddenLetters && std::all_of(rest.begin(), rest.end(), letterOrDigit))
            return true;
    }
    const std::size_t at = name.rfind(hiddenPrefix);
    if (!name.starts_with('.') || at == std::string_view::npos || at < 2)
        return false;
    const std::string_view rest = name.substr(at + hiddenPrefix.size());
    return !rest.empty() && rest.size() <= 10 && std::all_of(rest.begin(), rest.end(), lowercaseOrDigit);
}

// Removes the writer's hidden files in `folder` that no write holds: not
// locked, and not written for leftoverAgeSeconds. The lock is what tells a
// file being written from one whose writer was killed; the age covers the
// folders whose locks do not reach every machine that writes into them.
// The writer never sets its file's times, so the modification time is when
// it last wrote to it.
void removeLeftovers(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    std::vector<QByteArray> found;
    while (const dirent *entry = ::readdir(entries)) {
        if (isHiddenName(entry->d_name))
            found.emplace_back(entry->d_name);
    }
    ::closedir(entries);

    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (const QByteArray &name : found) {
        struct stat seen;
        // Only a plain file with no other name: a hidden file of that name
        // with a second link is somebody's own.
        if (::fstatat(folder, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)
            || seen.st_nlink != 1 || now.tv_sec - seen.st_mtime < leftoverAgeSeconds)
            continue;
        const int held = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (held < 0)
            continue;
        struct stat locked, still;
        // Locked here, it is still the file seen under that name.
        if (::flock(held, LOCK_EX | LOCK_NB) == 0 && ::fstat(held, &locked) == 0
            && ::fstatat(folder, name.constData(), &still, AT_SYMLINK_NOFOLLOW) == 0 && locked.st_dev == seen.st_dev
            && locked.st_ino == seen.st_ino && still.st_dev == seen.st_dev && still.st_ino == seen.st_ino)
            ::unlinkat(folder, name.constData(), 0);
        ::close(held);
    }
}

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

// Why the folder refused a new file or a name, from the system's error.
std::optional<Refusal> folderRefusal(int error)
{
    if (error == EACCES || error == EPERM)
        return Refusal::ReadOnlyFolder;
    if (error == ENOSPC || error == EROFS)
        return writeRefusal(error);
#ifdef EDQUOT
    if (error == EDQUOT)
        return writeRefusal(error);
#endif
    return std::nullopt;
}

#ifdef Q_OS_LINUX
// The names of the extended attributes of the file open at `descriptor`:
// none where the file system has none, empty when they cannot be listed.
std::optional<std::vector<QByteArray>> attributeNames(int descriptor)
{
    for (;;) {
        const ssize_t size = ::flistxattr(descriptor, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::make_optional<std::vector<QByteArray>>() : std::nullopt;
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t got = size == 0 ? 0 : ::flistxattr(descriptor, list.data(), size_t(size));
        if (got < 0 && errno == ERANGE)
            continue; // one was added in between
        if (got < 0)
            return std::nullopt;
        std::vector<QByteArray> names;
        for (const QByteArray &name : list.left(got).split('\0')) {
            if (!name.isEmpty())
                names.push_back(name);
        }
        return names;
    }
}

// The value of the attribute `name`; empty, errno set, when it cannot be read.
std::optional<QByteArray> attributeValue(int descriptor, const QByteArray &name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(descriptor, name.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(descriptor, name.constData(), value.data(), size_t(size));
        if (got < 0 && errno == ERANGE)
            continue; // it grew in between
        if (got < 0)
            return std::nullopt;
        value.truncate(got);
        return value;
    }
}

// Whether the new file may go without the attribute `name`, which the
// system did not let the process set (or remove): a security or trusted
// attribute it may not change, which the system sets on a new file itself.
bool mayGoWithout(const QByteArray &name, int error)
{
    return (name.startsWith("security.") || name.startsWith("trusted."))
           && (error == EPERM || error == EACCES || error == ENOTSUP);
}

// Why an attribute could not be kept: an ACL (system.posix_acl_access,
// system.nfs4_acl) or any other.
Refusal attributeRefusal(const QByteArray &name)
{
    return name.startsWith("system.") ? Refusal::AclNotKept : Refusal::AttributesNotKept;
}

// Gives the file open at `to` exactly the extended attributes of the one
// open at `from`, the ACL among them.
std::optional<Refusal> copyAttributes(int from, int to)
{
    const auto theirs = attributeNames(from);
    if (!theirs)
        return Refusal::AttributesNotKept;
    // What the new file got and the original lacks (an ACL inherited from
    // the folder's default) goes.
    if (const auto ours = attributeNames(to)) {
        for (const QByteArray &name : *ours) {
            if (std::find(theirs->begin(), theirs->end(), name) == theirs->end()
                && ::fremovexattr(to, name.constData()) != 0 && errno != ENODATA && !mayGoWithout(name, errno))
                return attributeRefusal(name);
        }
    }
    for (const QByteArray &name : *theirs) {
        const auto value = attributeValue(from, name);
        if (!value) {
            if (errno == ENODATA)
                continue; // removed since it was listed
            return attributeRefusal(name);
        }
        if (reached(Step::SetAttribute) || ::fsetxattr(to, name.constData(), value->constData(), size_t(value->size()), 0) != 0) {
            if (mayGoWithout(name, errno))
                continue;
            return errno == ENOSPC || errno == EDQUOT || errno == EROFS ? writeRefusal(errno) : attributeRefusal(name);
        }
    }
    return std::nullopt;
}
#endif

// A read lease on the original (Linux's F_SETLEASE), from its last check
// until the new file has taken its place. The system grants it only while
// no process has the file open for writing; while it is held, a process
// that opens the file for writing, or cuts it short, waits in the kernel
// until it is let go (or until /proc/sys/fs/lease-break-time has passed, 45
// seconds by default: it is let go far sooner). Where the system grants no
// lease (another user's file, without the CAP_LEASE capability; a file
// system without leases, such as a network one) there is none, and the
// stamp alone tells.
class Lease
{
public:
    // On `descriptor`, open for reading only.
    explicit Lease(int descriptor)
        : m_descriptor(descriptor)
    {
#if defined(Q_OS_LINUX) && defined(F_SETLEASE) && defined(F_SETSIG)
        // A writer that comes is told with a signal, SIGIO unless another is
        // set, which would end the process. SIGURG, ignored unless handled,
        // is set instead; where the process handles it, no lease is taken.
        struct sigaction urgent;
        if (::sigaction(SIGURG, nullptr, &urgent) != 0 || (urgent.sa_flags & SA_SIGINFO) != 0
            || (urgent.sa_handler != SIG_DFL && urgent.sa_handler != SIG_IGN))
            return;
        const int signal = ::fcntl(descriptor, F_GETSIG);
        if (signal < 0 || ::fcntl(descriptor, F_SETSIG, SIGURG) != 0)
            return;
        m_signal = signal;
        if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0)
            m_held = true;
        else
            m_writing = errno == EAGAIN;
#endif
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    ~Lease() { release(); }

    // Whether the lease was not granted because some process has the file
    // open for writing.
    bool writing() const { return m_writing; }

    // Whether a writer has come since the lease was taken: one waiting for
    // it (F_GETLEASE then says F_UNLCK), or one that has begun opening the
    // file and is about to wait, which already counts as having the file
    // open for writing (so that the lease could not be taken again).
    bool broken() const
    {
#if defined(Q_OS_LINUX) && defined(F_SETLEASE)
        if (m_held)
            return ::fcntl(m_descriptor, F_GETLEASE) != F_RDLCK || ::fcntl(m_descriptor, F_SETLEASE, F_RDLCK) != 0;
#endif
        return false;
    }

    // Lets a writer waiting for it go on.
    void release()
    {
#if defined(Q_OS_LINUX) && defined(F_SETLEASE) && defined(F_SETSIG)
        if (m_held)
            ::fcntl(m_descriptor, F_SETLEASE, F_UNLCK);
        if (m_signal >= 0)
            ::fcntl(m_descriptor, F_SETSIG, m_signal);
#endif
        m_held = false;
        m_signal = -1;
    }

private:
    [[maybe_unused]] int m_descriptor;
    int m_signal = -1; // the descriptor's own, to give back
    bool m_held = false;
    bool m_writing = false;
};

// Whether renameat2 failed for want of a way to exchange two names, which
// the kernel or the file system (FAT, a network one) may lack.
bool cannotExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Starts writing the new file's bytes back to the disk, without waiting
// for them: the group's flush then finds them on their way, or there. A
// system that cannot is no failure: the flush writes them all the same.
void startWriteBack(int file)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
#endif
}

} // namespace

std::optional<Refusal> flushTogether(const std::vector<int> &descriptors)
{
    std::vector<dev_t> flushed;
    for (const int descriptor : descriptors) {
        struct stat st;
        if (::fstat(descriptor, &st) != 0)
            return writeRefusal(errno);
        if (std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end())
            continue;
        // syncfs tells of a failure to write any of the file system's
        // files back since the descriptor was opened: these among them.
        if (reached(Step::SyncFile) || ::syncfs(descriptor) != 0)
            return writeRefusal(errno);
        flushed.push_back(st.st_dev);
    }
    return std::nullopt;
}

ReplaceFile::ReplaceFile(const QString &path, int original, const FileStamp &stamp, WriteBatch *batch)
    : m_original(original), m_stamp(stamp), m_batch(batch)
{
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    m_folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    m_name = encoded.mid(slash + 1);
}

ReplaceFile::ReplaceFile(const NewFile &newFile, WriteBatch *batch) : m_batch(batch)
{
    const QByteArray encoded = QFile::encodeName(newFile.folder);
    m_folderPath = encoded.isEmpty() ? QByteArray(".") : encoded;
}

ReplaceFile::~ReplaceFile()
{
    if (!m_committed)
        removeHidden();
    // Closing it drops the lock, once it has no name left to find it by.
    if (m_file >= 0)
        ::close(m_file);
    if (m_folder >= 0)
        ::close(m_folder);
}

void ReplaceFile::removeHidden()
{
    if (!m_hidden.isEmpty())
        ::unlinkat(m_folder, m_hidden.constData(), 0);
    m_hidden.clear();
}

std::optional<Refusal> ReplaceFile::open()
{
    m_folder = ::open(m_folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    if (m_folder < 0 && errno == EACCES) // a folder that may be written but not listed
        m_folder = ::open(m_folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    if (m_folder < 0)
        return errno == ENOENT ? Refusal::Vanished : Refusal::CannotCreateInFolder;
    if (!m_batch || m_batch->firstWriteInto(m_folder))
        removeLeftovers(m_folder);

    // A new file gets the permissions of any file made there (the mode less
    // the umask, the folder's default ACL); a replacement gets the
    // original's in finish(), and none meanwhile.
    const mode_t mode = m_original < 0 ? 0666 : 0600;
    const auto create = [this, mode]() -> std::optional<Refusal> {
        if (reached(Step::CreateTemporary))
            return folderRefusal(errno).value_or(Refusal::CannotCreateInFolder);
        int error = EOPNOTSUPP;
#ifdef O_TMPFILE
        if (!reached(Step::CreateUnnamed)) {
            m_file = ::openat(m_folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
            if (m_file >= 0)
                return std::nullopt;
        }
        error = errno;
#endif
        // Kernels and file systems without nameless files say so in several ways.
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL && error != ENOENT)
            return folderRefusal(error).value_or(Refusal::CannotCreateInFolder);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = hiddenName();
            m_file = ::openat(m_folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (m_file >= 0) {
                m_hidden = name;
                return std::nullopt;
            }
            if (errno != EEXIST)
                return folderRefusal(errno).value_or(Refusal::CannotCreateInFolder);
        }
        return Refusal::CannotCreateInFolder;
    };
    if (const auto refusal = create())
        return refusal;
    // Held until the file is closed, by this process or by its end. Where the
    // file system has no locks, the age of a hidden file alone tells.
    ::flock(m_file, LOCK_EX | LOCK_NB);
    if (m_original < 0)
        return std::nullopt; // a new file is the writer's own

    // The owner and group first: they clear the set-ID bits that finish() gives.
    struct stat original, made;
    if (::fstat(m_original, &original) != 0 || ::fstat(m_file, &made) != 0)
        return writeRefusal(errno);
    const bool differs = made.st_uid != original.st_uid || made.st_gid != original.st_gid;
    if (reached(Step::ChangeOwner) || (differs && ::fchown(m_file, original.st_uid, original.st_gid) != 0)) {
        if (errno != EPERM)
            return writeRefusal(errno);
        // Only root may give a file away, and a group is given only by one
        // of its members.
        return made.st_uid == original.st_uid && made.st_gid != original.st_gid ? Refusal::GroupNotKept
                                                                                : Refusal::OwnerNotKept;
    }
    return std::nullopt;
}

std::optional<Refusal> ReplaceFile::write(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (reached(Step::Write))
        return writeRefusal(errno);
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::pwrite(m_file, data, size_t(left), off_t(m_written));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return writeRefusal(written < 0 ? errno : ENOSPC);
        data += written;
        left -= written;
        m_written += written;
    }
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
                                   : ::copy_file_range(from.handle(), &in, m_file, &out,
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

std::optional<Refusal> ReplaceFile::finish(Flush flush)
{
    if (m_original < 0) {
        if (flush == Flush::Later) {
            startWriteBack(m_file);
            return std::nullopt;
        }
        if (reached(Step::SyncFile) || ::fsync(m_file) != 0)
            return writeRefusal(errno);
        return std::nullopt;
    }
    // After the last write, which would clear a file capability.
#ifdef Q_OS_LINUX
    if (const auto refusal = copyAttributes(m_original, m_file))
        return refusal;
#endif
    struct stat original;
    if (::fstat(m_original, &original) != 0)
        return writeRefusal(errno);
    // After the owner and the ACL, with the set-ID and sticky bits.
    if (reached(Step::ChangeMode) || ::fchmod(m_file, original.st_mode & 07777) != 0)
        return writeRefusal(errno);
    if (flush == Flush::Later) {
        startWriteBack(m_file);
        return std::nullopt;
    }
    if (reached(Step::SyncFile) || ::fsync(m_file) != 0)
        return writeRefusal(errno);
    return std::nullopt;
}

int ReplaceFile::link()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (reached(Step::Link))
            return errno;
        const QByteArray name = hiddenName();
        int linked = ::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (linked != 0 && errno == ENOENT) // no /proc
            linked = ::linkat(m_file, "", m_folder, name.constData(), AT_EMPTY_PATH);
#endif
        if (linked == 0) {
            m_hidden = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int ReplaceFile::exchange()
{
#if defined(DIMVARO_HAVE_RENAMEAT2) && defined(RENAME_EXCHANGE)
    if (reached(Step::Exchange))
        return errno;
    return ::renameat2(m_folder, m_hidden.constData(), m_folder, m_name.constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
#else
    return ENOSYS;
#endif
}

std::optional<Refusal> ReplaceFile::commit()
{
    // A name for the nameless file, for as long as the rename takes.
    if (m_hidden.isEmpty()) {
        if (const int error = link())
            return folderRefusal(error).value_or(Refusal::CannotReplace);
    }
    imagewrite_testing::runBeforeRename();

    // Another program may be writing the original at this moment, and what
    // it writes into the old file once the new one has taken its place is
    // lost with the old file. A writer that opens the file while the lease
    // is held waits, but it has already found the old file by its name: let
    // go after a rename, it would write into the old file all the same. So:
    // 1. The lease. Not granted while a process has the file open for
    //    writing, which it may write at any moment: refused as a change.
    // 2. The stamp: what was written before the lease.
    // 3. The lease unbroken: no writer waiting.
    // 4. The new file and the original exchanged in one step: the original
    //    goes under the hidden name, kept to be put back.
    // 5. The lease unbroken still, and the original still as opened (not a
    //    file another program renamed there after step 2). A writer that
    //    found the name before step 4 shows now, waiting or about to: the
    //    two files are exchanged back, the new one removed and the write
    //    refused; let go, the writer writes into the original, in its place.
    // 6. The lease let go and the original removed: a writer that comes now
    //    finds the new file by the name.
    // What still gets through: a writer that has found the name just before
    // step 4 and not yet begun opening the file at step 5 (a few of the
    // kernel's own instructions); a second writer that opens the new file
    // in the moment it is in place, while a first one waits for the
    // original and has the two exchanged back; without an exchange (FAT, a
    // network file system), a writer that comes during the rename, which
    // cannot be undone; and without a lease, what another process writes
    // through a descriptor it opened earlier, once step 5 has looked.
    Lease lease(m_original);
    if (lease.writing())
        return Refusal::ChangedSinceOpened;
    struct stat now;
    if (::fstatat(m_folder, m_name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return Refusal::Vanished;
    if (stampFrom(now) != m_stamp || lease.broken())
        return Refusal::ChangedSinceOpened;
    const auto failed = [this](int error) -> std::optional<Refusal> {
        removeHidden();
        struct stat gone;
        if (error == ENOENT && ::fstatat(m_folder, m_name.constData(), &gone, AT_SYMLINK_NOFOLLOW) != 0)
            return Refusal::Vanished;
        return folderRefusal(error).value_or(Refusal::CannotReplace);
    };
    imagewrite_testing::runAfterLastCheck();
    if (reached(Step::Rename))
        return failed(errno);

    // Under the hidden name the original is locked like a new file, so that
    // a write into the folder by another process does not take it for one
    // a killed write left.
    const bool locked = ::flock(m_original, LOCK_SH | LOCK_NB) == 0;
    const auto unlock = qScopeGuard([&] {
        if (locked)
            ::flock(m_original, LOCK_UN);
    });
    const int error = exchange();
    if (error == 0) {
        struct stat put;
        if (::fstatat(m_folder, m_hidden.constData(), &put, AT_SYMLINK_NOFOLLOW) != 0 || stampFrom(put) != m_stamp
            || lease.broken()) {
            // Where they cannot be exchanged back, the new file stays: the
            // write is done, and the change it met is lost with the original.
            if (exchange() == 0) {
                removeHidden();
                return Refusal::ChangedSinceOpened;
            }
        }
        removeHidden();
    } else if (!cannotExchange(error)) {
        return failed(error);
    } else if (::renameat(m_folder, m_hidden.constData(), m_folder, m_name.constData()) != 0) {
        return failed(errno);
    }
    lease.release();
    m_hidden.clear();
    m_committed = true;
    // The rename reaches the disk with the folder. Should that fail, the new
    // file has already replaced the old one: nothing left to undo.
    if (m_batch)
        m_batch->renamedInto(m_folder);
    else if (!reached(Step::SyncFolder))
        ::fsync(m_folder);
    return std::nullopt;
}

std::optional<Refusal> ReplaceFile::commitAsNew(const std::function<QByteArray(int attempt)> &names)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file);
    for (int attempt = 1;; ++attempt) {
        const QByteArray name = names(attempt);
        if (name.isEmpty())
            return Refusal::NoFreeName;
        // A link fails on a name that is taken: nothing is ever replaced.
        int linked = -1;
        if (reached(Step::Link)) {
            linked = -1;
        } else if (m_hidden.isEmpty()) {
            linked = ::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
            if (linked != 0 && errno == ENOENT) // no /proc
                linked = ::linkat(m_file, "", m_folder, name.constData(), AT_EMPTY_PATH);
#endif
        } else {
            linked = ::linkat(m_folder, m_hidden.constData(), m_folder, name.constData(), 0);
        }
        if (linked != 0 && errno == EEXIST)
            continue;
        if (linked != 0)
            return folderRefusal(errno).value_or(Refusal::CannotCreateInFolder);
        m_name = name;
        removeHidden();
        m_committed = true;
        if (m_batch)
            m_batch->renamedInto(m_folder);
        else if (!reached(Step::SyncFolder))
            ::fsync(m_folder);
        return std::nullopt;
    }
}

} // namespace dimvaro::imagewrite
