#pragma once

// Writing a resolution into an existing image file without touching a
// pixel: the one entry point of imagewrite/ for the rest of the program,
// with the stamp that tells whether a file has changed since it was opened.

#include "filestamp.h"
#include "imageheader.h"
#include "refusal.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace dimvaro {

class WriteBatch; // writebatch.h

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

// One file of a run over many: where it is, the resolution to write into
// it, and what it was when it was listed (a file that has changed since is
// refused; none writes it as it is).
struct ResolutionRequest
{
    QString path;
    double dotsPerInch = 0;
    std::optional<FileStamp> openedAs;
};

// How many files a run over many holds written and checked before it puts
// them in their places, at most: so many (fewer where the process may open
// few files: each holds three open), or so many bytes of originals.
struct GroupLimits
{
    int files = 256;
    qint64 bytes = qint64(256) << 20;
};

// Writes the resolution of each request into its file, in order, as
// writeResolution does, with the same promise for each file, paying for the
// disk once a group rather than once a file: the files of a group are
// written and checked, flushed to the disk together, then each renamed over
// its original (with the same last checks), then each folder renamed into
// flushed once. A power cut before the renames leaves every original, and
// after, each file whole, old or new. onDone has each file's result, in the
// order of the requests, once its new file is in place (or once it is
// refused, in its turn); it may ask isCancelled to be true, as anything
// else may at any time: then no more files are begun, the group's files not
// in place yet are left as they were (their new files removed) and not
// reported. False when a folder could not be flushed to the disk.
bool writeResolutions(const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                      const std::function<void(int index, const WriteResult &result)> &onDone,
                      const GroupLimits &limits = {});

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
