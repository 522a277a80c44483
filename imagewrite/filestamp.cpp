// A file's stamp from the system's stat.
#include "filestamp.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace dimvaro {

#ifdef Q_OS_UNIX
// Nanoseconds since the epoch: with st_mtim, 2 s and 5 ns give 2000000005; without it, sub-second
// precision is lost and only whole seconds are kept.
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

std::optional<FileStamp> stampOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // On failure, errno is left as stat set it, so openOriginal can tell a missing file (ENOENT)
    // from an unreadable one.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return stampFrom(st);
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        // ENOENT is set by hand so callers branch the same way as on Unix.
        errno = ENOENT;
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.size = info.size();
    // Milliseconds times 1000000 give nanoseconds; device and inode stay 0 here.
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return stamp;
#endif
}

} // namespace dimvaro
