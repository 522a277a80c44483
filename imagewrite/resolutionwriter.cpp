// Writing a resolution into an image file, never in place: the new file is
// written beside the original under a hidden name, flushed to the disk, read
// back and checked, then renamed over the original in one step, so that at
// every moment the file at that path is either the old one, whole, or the
// new one, whole. Any failure before the rename removes the new file and
// leaves the original's bytes as they were.
#include "resolutionwriter.h"

#include "imageheader.h"
#include "writeplan.h"
#include "writertesting.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace dimvaro {

namespace imagewrite_testing {

namespace {
std::vector<std::pair<Step, int>> faults;
std::function<void()> renameHook;
} // namespace

void failAt(Step step, int error)
{
    if (step == Step::None)
        faults.clear();
    else
        faults.emplace_back(step, error);
}

void beforeRename(std::function<void()> hook)
{
    renameHook = std::move(hook);
}

} // namespace imagewrite_testing

namespace {

using imagewrite_testing::Step;

// Whether the tests asked `step` to fail; if so it fails once, with their errno.
bool injectedFault(Step step)
{
    using namespace imagewrite_testing;
    const auto fault = std::find_if(faults.begin(), faults.end(), [step](const auto &f) { return f.first == step; });
    if (fault == faults.end())
        return false;
    errno = fault->second;
    faults.erase(fault);
    return true;
}

FileStamp stampFrom(const struct stat &st)
{
    FileStamp stamp;
    stamp.size = st.st_size;
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    return stamp;
}

WriteResult failed(const QString &reason)
{
    return {WriteResult::Outcome::Failed, reason};
}

QString writeError(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("il disco è pieno");
    if (error == EROFS)
        return QStringLiteral("il disco è di sola lettura");
    return QStringLiteral("errore di scrittura sul disco");
}

QString changed()
{
    return QStringLiteral("il file è cambiato dopo l'apertura");
}

QString vanished()
{
    return QStringLiteral("il file non esiste più");
}

// The new file beside the original, removed again unless committed.
class Temporary
{
public:
    ~Temporary()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty() && !m_committed)
            ::unlink(m_path.constData());
    }

    // Creates it with a unique hidden name in `folder`; an errno on failure.
    int create(const QString &folder, const QString &originalName)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = QStringLiteral(".") + originalName + QStringLiteral(".dimvaro-")
                                 + QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffff, 36);
            const QByteArray path = QFile::encodeName(folder + u'/' + name);
            if (injectedFault(Step::CreateTemporary))
                return errno;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                m_fd = fd;
                m_path = path;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // All of `length` bytes; an errno on failure.
    int write(const char *data, qint64 length)
    {
        while (length > 0) {
            if (injectedFault(Step::Write))
                return errno;
            const ssize_t written = ::write(m_fd, data, size_t(length));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            data += written;
            length -= written;
        }
        return 0;
    }

    // Owner, group and permissions of the original, then flushed and closed.
    int finish(const struct stat &original)
    {
        // Only root may give a file away; anyone else keeps it as their own.
        if (::fchown(m_fd, original.st_uid, original.st_gid) != 0 && errno != EPERM)
            return errno;
        if (::fchmod(m_fd, original.st_mode & 07777) != 0)
            return errno;
        if (injectedFault(Step::SyncFile) || ::fsync(m_fd) != 0)
            return errno;
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return errno;
        return 0;
    }

    QString path() const { return QFile::decodeName(m_path); }
    int descriptor() const { return m_fd; }

    int renameOver(const QByteArray &target)
    {
        if (injectedFault(Step::Rename) || ::rename(m_path.constData(), target.constData()) != 0)
            return errno;
        m_committed = true;
        return 0;
    }

private:
    int m_fd = -1;
    QByteArray m_path;
    bool m_committed = false;
};

// The original with the plan's changes. The unchanged ranges are copied by
// the kernel where it can (copy_file_range, as cp does), else a mebibyte at a
// time through a buffer.
int copyWithChanges(int from, qint64 size, const std::vector<imagewrite::Change> &changes, Temporary &to,
                    bool *shortRead)
{
    std::vector<char> buffer;
    bool inKernel = true;
    const auto copy = [&](qint64 start, qint64 end) -> int {
        while (inKernel && start < end) {
            loff_t offset = start;
            const ssize_t copied = injectedFault(Step::CopyInKernel) || injectedFault(Step::Write)
                                       ? -1
                                       : ::copy_file_range(from, &offset, to.descriptor(), nullptr,
                                                           size_t(std::min<qint64>(end - start, 1 << 30)), 0);
            if (copied > 0) {
                start += copied;
                continue;
            }
            if (copied == 0) {
                *shortRead = true;
                return EIO;
            }
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
                return errno;
            inKernel = false;
        }
        buffer.resize(1 << 20);
        while (start < end) {
            const qint64 wanted = std::min<qint64>(end - start, qint64(buffer.size()));
            const ssize_t got = ::pread(from, buffer.data(), size_t(wanted), start);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                *shortRead = true;
                return got < 0 ? errno : EIO;
            }
            if (const int error = to.write(buffer.data(), got))
                return error;
            start += got;
        }
        return 0;
    };
    qint64 at = 0;
    for (const auto &change : changes) {
        if (const int error = copy(at, change.offset))
            return error;
        if (const int error = to.write(change.inserted.constData(), change.inserted.size()))
            return error;
        at = change.offset + change.removed;
    }
    return copy(at, size);
}

// Whether the file read back says the value everywhere it should, and is
// the same image.
bool checked(const QString &path, const imagewrite::Target &target, const imagewrite::Plan &before,
             const ImageHeader &header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    imagewrite::FileSource source(file.handle());
    const imagewrite::Plan after = imagewrite::planFor(source, target);
    if (!after.alreadySo() || after.places < before.places + before.placesAdded)
        return false;
    const auto read = readImageHeader(path);
    if (!read || read->width != header.width || read->height != header.height)
        return false;
    return read->resolution == target.dotsPerInch();
}

} // namespace

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return stampFrom(st);
}

WriteResult writeResolution(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs)
{
    const auto target = imagewrite::Target::fromDotsPerInch(dotsPerInch);
    if (!target)
        return failed(QStringLiteral("la risoluzione deve essere maggiore di 0 e al massimo 65535 dpi"));

    // A symlink writes its target, and the new file goes beside the target.
    struct stat original;
    if (::stat(QFile::encodeName(path).constData(), &original) != 0) {
        // Named on the command line, it may never have been there.
        const QString missing = openedAs ? vanished() : QStringLiteral("il file non esiste");
        return failed(errno == ENOENT ? missing : QStringLiteral("il file non si può leggere"));
    }
    const FileStamp stamp = stampFrom(original);
    if (openedAs && *openedAs != stamp)
        return failed(changed());
    if (!S_ISREG(original.st_mode))
        return failed(QStringLiteral("non è un file"));
    const QFileInfo real(QFileInfo(path).canonicalFilePath());
    if (real.filePath().isEmpty())
        return failed(vanished());
    const QByteArray realName = QFile::encodeName(real.filePath());

    QFile file(real.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("il file non si può leggere"));
    struct stat opened;
    if (::fstat(file.handle(), &opened) != 0 || stampFrom(opened) != stamp)
        return failed(changed());

    imagewrite::FileSource source(file.handle());
    const imagewrite::Plan plan = imagewrite::planFor(source, *target);
    if (!plan.refusal.isEmpty())
        return failed(plan.refusal);
    // What the program's reader makes of it: a file it does not open (a
    // camera's raw file in TIFF form, say) is not written either.
    const auto header = readImageHeader(real.filePath());
    if (!header)
        return failed(QStringLiteral("il file non è un'immagine che il programma sa leggere"));
    if (plan.alreadySo() && header->resolution == target->dotsPerInch())
        return {WriteResult::Outcome::AlreadySo, {}};

    // A file made read-only stays as it is, even for root, whom the
    // permissions would not stop.
    if ((original.st_mode & 0222) == 0)
        return failed(QStringLiteral("il file è di sola lettura"));
    if (::access(realName.constData(), W_OK) != 0)
        return failed(errno == EROFS ? QStringLiteral("il disco è di sola lettura")
                                     : QStringLiteral("il file è di sola lettura"));

    Temporary temporary;
    if (const int error = temporary.create(real.absolutePath(), real.fileName())) {
        if (error == EACCES || error == EPERM)
            return failed(QStringLiteral("la cartella è di sola lettura"));
        if (error == ENOSPC || error == EDQUOT || error == EROFS)
            return failed(writeError(error));
        return failed(QStringLiteral("non si può creare un file nella cartella"));
    }
    bool shortRead = false;
    if (const int error = copyWithChanges(file.handle(), stamp.size, plan.changes, temporary, &shortRead))
        return failed(shortRead ? changed() : writeError(error));
    if (const int error = temporary.finish(original))
        return failed(writeError(error));
    if (!checked(temporary.path(), *target, plan, *header))
        return failed(QStringLiteral("il file scritto non ha superato la verifica"));

    if (imagewrite_testing::renameHook)
        imagewrite_testing::renameHook();
    const auto now = stampOf(path);
    if (!now)
        return failed(vanished());
    if (*now != stamp)
        return failed(changed());
    if (const int error = temporary.renameOver(realName)) {
        if (error == EACCES || error == EPERM)
            return failed(QStringLiteral("la cartella è di sola lettura"));
        return failed(QStringLiteral("il file non si può sostituire"));
    }
    // The rename itself reaches the disk with the folder. Should that fail,
    // the new file has already replaced the old one: nothing left to undo.
    const int folder = ::open(QFile::encodeName(real.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {WriteResult::Outcome::Written, {}};
}

} // namespace dimvaro
