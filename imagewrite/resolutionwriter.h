#pragma once

// Writing a resolution into an existing image file without touching a
// pixel: the one entry point of imagewrite/ for the rest of the program,
// with the stamp that tells whether a file has changed since it was opened.

#include "imageheader.h"
#include "refusal.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace dimvaro {

class WriteBatch; // writebatch.h

// What a file was when the program looked at it: writing refuses a file
// that has changed (or vanished) since.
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

struct WriteResult
{
    enum class Outcome { Written, AlreadySo, Failed };
    Outcome outcome = Outcome::Failed;
    // For Failed: why.
    std::optional<Refusal> refusal;
    // With NotAReadableImage: why the reader gives no header.
    std::optional<ReadFailure> readFailure;
};

// Writes dotsPerInch into the image file at path (a symlink writes its
// target) so that every field a reader may take the resolution from says it.
// dotsPerInch must be finite, > 0, at most 65535 and is taken to two decimals;
// a value a field of the file cannot hold exactly is refused (the refusal
// says so). With openedAs, a file whose stamp differs is refused untouched.
// With a batch, one of a run of writes: its folder is flushed when the
// batch is, not before this returns.
WriteResult writeResolution(const QString &path, double dotsPerInch,
                            const std::optional<FileStamp> &openedAs = std::nullopt, WriteBatch *batch = nullptr);

} // namespace dimvaro
