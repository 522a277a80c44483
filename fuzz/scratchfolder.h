#pragma once

// The folder a fuzz target that writes files writes them into: in /dev/shm
// where there is one, since the writer flushes every file it writes, which
// on a disk would make each run slow; else in /tmp. Made on the first call,
// named after the target; removed with all it holds when the run ends. One
// a program.

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace dimvaro::fuzz {

inline const QString &scratchFolder(const char *target)
{
    static const QString path = [target] {
        QByteArray name = QByteArray("/dev/shm/") + target + ".XXXXXX";
        QByteArray fallback = QByteArray("/tmp/") + target + ".XXXXXX";
        const char *made = mkdtemp(name.data());
        if (!made)
            made = mkdtemp(fallback.data());
        if (!made) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] { QDir(scratchFolder(nullptr)).removeRecursively(); });
        return QString::fromLocal8Bit(made);
    }();
    return path;
}

} // namespace dimvaro::fuzz
