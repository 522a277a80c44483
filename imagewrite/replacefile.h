#pragma once

// Replacing a file with a new one in one step, so that at every moment the
// file at that path is either the old one, whole, or the new one, whole.
//
// Built on QSaveFile, which makes the new file beside the old one (on Linux
// without a name until it is committed), gives it the old one's permissions,
// flushes it to the disk and renames it over the old one when committed, and
// removes it otherwise. This adds what QSaveFile does not do:
// - the old file's owner and group where the system allows it (only root may
//   give a file away), and its permission bits that Qt's permissions leave
//   out (set-user-ID, set-group-ID, sticky);
// - the check, right before the rename, that the old file is still the one
//   that was opened (its stamp), so that another program's changes are not
//   lost;
// - copying the old file's bytes in the kernel (copy_file_range) where the
//   system has it, a mebibyte at a time through a buffer elsewhere;
// - flushing the folder after the rename, so that the rename itself reaches
//   the disk.

#include "refusal.h"
#include "resolutionwriter.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace dimvaro::imagewrite {

class ReplaceFile
{
public:
    // `path` is the file to replace, with no symlink in it; `original` its
    // stamp when it was opened.
    ReplaceFile(const QString &path, const FileStamp &original);
    ReplaceFile(const ReplaceFile &) = delete;
    ReplaceFile &operator=(const ReplaceFile &) = delete;

    // Creates the new file, empty.
    std::optional<Refusal> open();
    // Appends bytes.
    std::optional<Refusal> write(const QByteArray &bytes);
    // Appends the bytes [start, end) of `from`; ChangedSinceOpened when it
    // ends before them.
    std::optional<Refusal> copy(QFile &from, qint64 start, qint64 end);
    // Gives it the old file's owner, group and permissions, and flushes it
    // to the disk.
    std::optional<Refusal> finish();
    // The new file, open for reading and writing: to check it.
    int descriptor() const { return m_file.handle(); }
    // Renames it over the old file, unless the old file has changed or gone
    // since it was opened; then flushes the folder.
    std::optional<Refusal> commit();

private:
    QString m_path;
    FileStamp m_original;
    QSaveFile m_file;
    qint64 m_written = 0;
    bool m_inKernel = true;
};

} // namespace dimvaro::imagewrite
