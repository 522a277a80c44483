// Writing a resolution into an image file, never in place: the plan of
// changes is worked out on the original, the new file is streamed beside it
// (replacefile.h), read back and checked (readback.h), then renamed over the
// original in one step. Any failure before the rename leaves the original's
// bytes as they were and no other file behind.
#include "resolutionwriter.h"

#include "filename.h"
#include "imageheader.h"
#include "plan.h"
#include "readback.h"
#include "replacefile.h"
#include "writertesting.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace dimvaro {

namespace {

WriteResult failed(Refusal why)
{
    return {WriteResult::Outcome::Failed, why, std::nullopt, std::nullopt, std::nullopt};
}

// A file the reader gives no header for, and the reader's reason.
WriteResult unreadable(ReadFailure why)
{
    return {WriteResult::Outcome::Failed, Refusal::NotAReadableImage, why, std::nullopt, std::nullopt};
}

// The original with the plan's changes, into the new file.
std::optional<Refusal> copyWithChanges(QFile &from, qint64 size, const std::vector<imagewrite::Change> &changes,
                                       imagewrite::ReplaceFile &to)
{
    qint64 at = 0;
    for (const auto &change : changes) {
        if (const auto refusal = to.copy(from, at, change.offset))
            return refusal;
        if (const auto refusal = to.write(change.inserted))
            return refusal;
        at = change.offset + change.removed;
    }
    return to.copy(from, at, size);
}

// Whether the file at `path` can be written, and if not why. A file made
// read-only stays as it is, even for root, whom the permissions would not
// stop.
std::optional<Refusal> unwritable(const QString &path, const QFileInfo &info)
{
    if (!(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return Refusal::ReadOnlyFile;
#ifdef Q_OS_UNIX
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return errno == EROFS ? Refusal::ReadOnlyDisk : Refusal::ReadOnlyFile;
#else
    if (!info.isWritable())
        return Refusal::ReadOnlyFile;
#endif
    return std::nullopt;
}

// The file as the writer finds it before it writes anything: stamped,
// open, and planned; or why it goes no further.
struct Found
{
    std::optional<WriteResult> refused;
    std::optional<imagewrite::Target> target;
    std::optional<FileStamp> stamp;
    QFileInfo real;
    QFile file;
    imagewrite::Plan plan;
};

void look(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs, Found &found)
{
    found.target = imagewrite::Target::fromDotsPerInch(dotsPerInch);
    if (!found.target) {
        found.refused = failed(Refusal::ResolutionOutOfRange);
        return;
    }

    // A symlink writes its target, and the new file goes beside the target.
    found.stamp = stampOf(path);
    if (!found.stamp) {
        // Named on the command line, it may never have been there.
        if (errno != ENOENT)
            found.refused = failed(Refusal::Unreadable);
        else if (openedAs)
            found.refused = failed(Refusal::Vanished);
        else
            found.refused = failed(nameLostInDecoding(path) ? Refusal::NameNotUtf8 : Refusal::Missing);
        return;
    }
    if (openedAs && *openedAs != *found.stamp) {
        found.refused = failed(Refusal::ChangedSinceOpened);
        return;
    }
    found.real = QFileInfo(QFileInfo(path).canonicalFilePath());
    if (found.real.filePath().isEmpty())
        found.refused = failed(Refusal::Vanished);
    else if (found.real.isDir())
        found.refused = failed(Refusal::Folder);
    else if (!found.real.isFile())
        found.refused = failed(Refusal::NotAFile);
    if (found.refused)
        return;

    found.file.setFileName(found.real.filePath());
    if (!found.file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        found.refused = failed(Refusal::Unreadable);
        return;
    }
    imagewrite::FileSource source(found.file.handle());
    // Still the file stamped, now that it is open: not one another program
    // put there in between.
    if (stampOf(found.real.filePath()) != found.stamp || source.size() != found.stamp->size) {
        found.refused = failed(Refusal::ChangedSinceOpened);
        return;
    }

    found.plan = imagewrite::planFor(source, *found.target);
    if (found.plan.refusal) {
        // A file of no type the writer knows may be no image at all, and a
        // damaged one may be only cut short: the reader's reason says so.
        if (*found.plan.refusal == Refusal::NotAWritableType || *found.plan.refusal == Refusal::Damaged) {
            const HeaderRead read = readImageHeaderOrFailure(found.real.filePath());
            if (!read.header && *found.plan.refusal == Refusal::NotAWritableType) {
                found.refused = unreadable(read.failure);
                return;
            }
            if (read.header && read.header->incomplete) {
                found.refused = failed(Refusal::Incomplete);
                return;
            }
        }
        found.refused = failed(*found.plan.refusal);
    }
}

} // namespace

std::optional<WriteResult> refusalBeforeWriting(const QString &path, double dotsPerInch,
                                                const std::optional<FileStamp> &openedAs)
{
    Found found;
    look(path, dotsPerInch, openedAs, found);
    if (found.refused)
        return found.refused;
    if (const auto refusal = unwritable(found.real.filePath(), found.real))
        return failed(*refusal);
    return std::nullopt;
}

WriteResult writeResolution(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs,
                            WriteBatch *batch)
{
    Found found;
    look(path, dotsPerInch, openedAs, found);
    if (found.refused)
        return *found.refused;
    const auto &target = found.target;
    const auto &stamp = found.stamp;
    const QFileInfo &real = found.real;
    QFile &file = found.file;
    const imagewrite::Plan &plan = found.plan;

    // What the program's reader makes of it: a file it does not open (a
    // camera's raw file in TIFF form, say), or one cut short, is not
    // written either.
    const HeaderRead read = readImageHeaderOrFailure(real.filePath());
    if (!read.header)
        return unreadable(read.failure);
    if (read.header->incomplete)
        return failed(Refusal::Incomplete);
    const auto &header = read.header;
    if (plan.alreadySo() && header->resolution == target->value)
        return {WriteResult::Outcome::AlreadySo, std::nullopt, std::nullopt, header, std::nullopt};
    if (const auto refusal = unwritable(real.filePath(), real))
        return failed(*refusal);

    imagewrite::ReplaceFile replacement(real.filePath(), file.handle(), *stamp, batch);
    if (const auto refusal = replacement.open())
        return failed(*refusal);
    imagewrite_testing::runBeforeCopy();
    if (const auto refusal = copyWithChanges(file, stamp->size, plan.changes, replacement))
        return failed(*refusal);
    imagewrite_testing::runBeforeCheck(replacement.descriptor());

    // The new file compared with the original in another thread, while this
    // one waits for the disk and reads the new file's places back.
    QFuture<bool> same = QtConcurrent::run([&] {
        return imagewrite::sameButChanged(file, stamp->size, plan.changes, replacement.descriptor());
    });
    const auto waitForIt = qScopeGuard([&] { same.waitForFinished(); });
    if (const auto refusal = replacement.finish())
        return failed(*refusal);
    std::optional<ImageHeader> written = imagewrite::saysIt(replacement.descriptor(), *target, plan, *header);
    if (!same.result() || !written)
        return failed(Refusal::CheckFailed);

    if (const auto refusal = replacement.commit())
        return failed(*refusal);
    return {WriteResult::Outcome::Written, std::nullopt, std::nullopt, std::move(written), stampOf(path)};
}

} // namespace dimvaro
