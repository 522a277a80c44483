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
#include "writebatch.h"
#include "writertesting.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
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

namespace {

// A file written and checked, its new file not yet in its place: the
// original still open, for the last checks and the exchange.
struct Prepared
{
    Found found;
    std::unique_ptr<imagewrite::ReplaceFile> replacement;
    std::optional<ImageHeader> written; // the new file's header, as read back
};

// Writes and checks the new file; flushes it to the disk too, unless
// `flush` leaves that to the caller. The result when the file goes no
// further (refused, or already so); empty when `prepared` is to be
// committed.
std::optional<WriteResult> prepare(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs,
                                   WriteBatch *batch, imagewrite::ReplaceFile::Flush flush, Prepared &prepared)
{
    Found &found = prepared.found;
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
        return WriteResult{WriteResult::Outcome::AlreadySo, std::nullopt, std::nullopt, header, std::nullopt};
    if (const auto refusal = unwritable(real.filePath(), real))
        return failed(*refusal);

    prepared.replacement = std::make_unique<imagewrite::ReplaceFile>(real.filePath(), file.handle(), *stamp, batch);
    imagewrite::ReplaceFile &replacement = *prepared.replacement;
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
    if (const auto refusal = replacement.finish(flush))
        return failed(*refusal);
    prepared.written = imagewrite::saysIt(replacement.descriptor(), *target, plan, *header);
    if (!same.result() || !prepared.written)
        return failed(Refusal::CheckFailed);
    return std::nullopt;
}

WriteResult commit(Prepared &prepared)
{
    if (const auto refusal = prepared.replacement->commit())
        return failed(*refusal);
    return {WriteResult::Outcome::Written, std::nullopt, std::nullopt, std::move(prepared.written),
            stampOf(prepared.found.real.filePath())};
}

// How many files a group holds open at most: three descriptors each (the
// original, the new file, its folder), and the batch's folders besides,
// within what the process may open.
int mostFilesOpen(int wanted)
{
#ifdef Q_OS_UNIX
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return int(std::clamp<rlim_t>((limit.rlim_cur - std::min<rlim_t>(limit.rlim_cur, 256)) / 4, 1, rlim_t(wanted)));
#endif
    return wanted;
}

} // namespace

WriteResult writeResolution(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs,
                            WriteBatch *batch)
{
    Prepared prepared;
    if (const auto done = prepare(path, dotsPerInch, openedAs, batch, imagewrite::ReplaceFile::Flush::Now, prepared))
        return *done;
    return commit(prepared);
}

bool writeResolutions(const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                      const std::function<void(int index, const WriteResult &result)> &onDone,
                      const GroupLimits &limits)
{
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    WriteBatch batch;
    bool flushed = true;
    const int mostFiles = mostFilesOpen(std::max(1, limits.files));
    std::size_t next = 0;
    while (next < requests.size() && !cancelled()) {
        // A file of the group: its result, or its new file ready.
        struct Member
        {
            int index = 0;
            std::optional<WriteResult> result;
            std::unique_ptr<Prepared> prepared;
        };
        std::vector<Member> group;
        int held = 0;
        qint64 bytes = 0;
        std::vector<int> newFiles;
        while (next < requests.size() && held < mostFiles && bytes < limits.bytes && !cancelled()) {
            const ResolutionRequest &request = requests[next];
            Member member{int(next++), std::nullopt, std::make_unique<Prepared>()};
            member.result = prepare(request.path, request.dotsPerInch, request.openedAs, &batch,
                                    imagewrite::ReplaceFile::Flush::Later, *member.prepared);
            if (member.result) {
                member.prepared.reset(); // nothing of it left behind
            } else {
                ++held;
                bytes += member.prepared->found.stamp->size;
                newFiles.push_back(member.prepared->replacement->descriptor());
            }
            group.push_back(std::move(member));
        }

        // Every new file of the group on the disk before any takes its
        // original's place: a power cut until then leaves the originals, and
        // after, each file whole, whichever it is.
        if (const auto refusal = newFiles.empty() ? std::nullopt : imagewrite::flushTogether(newFiles)) {
            for (Member &member : group) {
                if (member.prepared) {
                    member.prepared.reset();
                    member.result = failed(*refusal);
                }
            }
        }
        // Then each in its place, reported as it is. A cancel, from a
        // report or meanwhile, leaves the rest as they were: their new files
        // go, their originals untouched.
        bool stopped = false;
        for (Member &member : group) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            if (member.prepared) {
                member.result = commit(*member.prepared);
                member.prepared.reset();
            }
            if (onDone)
                onDone(member.index, *member.result);
        }
        group.clear();
        // Each folder renamed into flushed once for the group.
        if (!batch.flush())
            flushed = false;
        if (stopped)
            break;
    }
    return flushed;
}

} // namespace dimvaro
