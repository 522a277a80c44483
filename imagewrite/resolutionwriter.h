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
    // For Written: the new file's header, as it was read back before it
    // replaced the original; for AlreadySo: the file's, as read to find so.
    std::optional<ImageHeader> header;
    // For Written: what the new file is, to know it again.
    std::optional<FileStamp> stamp;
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

// Why writeResolution would refuse the file, worked out as it does up to
// the new file and without writing or making anything: the value, the file
// as a file (with openedAs, whether it has changed), the structures that
// say where its fields and metadata are, never its image data, and whether
// it may be written. The reader is not asked about a file of a type the
// writer knows: this is for a file the program has read already. Empty
// where writeResolution would go on to write (or find the value there
// already); otherwise a Failed result that says why.
std::optional<WriteResult> refusalBeforeWriting(const QString &path, double dotsPerInch,
                                                const std::optional<FileStamp> &openedAs = std::nullopt);

} // namespace dimvaro
