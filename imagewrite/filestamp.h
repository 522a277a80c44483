#pragma once

// What a file is when the program looks at it: its size, modification time
// and identity, so that writing can refuse a file that has changed (or
// vanished) since.

#include <QString>
#include <QtGlobal>

#include <optional>

struct stat;

namespace dimvaro {

struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0; // modification time, ns since the epoch
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file at path, following a symlink; empty when there is no such file.
std::optional<FileStamp> stampOf(const QString &path);

#ifdef Q_OS_UNIX
// The stamp of a file from what stat says of it.
FileStamp stampFrom(const struct stat &st);
#endif

} // namespace dimvaro
