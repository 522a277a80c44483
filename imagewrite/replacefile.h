#pragma once

// Replacing a file with a new one in one step, so that at every moment the
// file at that path is either the old one, whole, or the new one, whole,
// and no copy of it is left anywhere else.
//
// The new file is made in the old one's folder without a name (O_TMPFILE),
// written, given the old one's owner, group, extended attributes (its ACL
// among them) and permission bits, flushed to the disk and read back; only
// then is it linked under a short hidden name (`.dimvaro-` and six letters
// or digits, whatever the length of the old name) and put in the old one's
// place, and the folder flushed (in a run of writes, once at the run's end:
// writebatch.h). It takes the old one's place by exchanging names with it,
// under a read lease on it, so that another program that writes the old
// file in that instant has its change kept and the write refused, rather
// than its change lost with the old file (commit() tells how); where the
// file system cannot exchange two names, it is renamed over the old one.
// Where the file system cannot make a file without a name, it is made under
// such a hidden name from the start and removed on every way out. The new
// file is locked (flock) for as long as it is being written, so that a
// hidden file from a process killed outright is told apart from one being
// written: the next write into the folder (the first of a run) removes it
// once it is unlocked and an hour old.
//
// The old file's owner and group that cannot be given to the new file (the
// file belongs to another user and the writer is not root), or an extended
// attribute or ACL that cannot be set on it, make the write refused with the
// reason: a file is never handed to another owner or stripped of an ACL.
// Security and trusted attributes the process may not set are the exception:
// the new file has what the system gives any new file there.
//
// The same class makes a new file that replaces nothing (a copy of an image
// for a print lab): made nameless in its folder as above, with the
// permissions any new file gets there, written, flushed and checked, then
// linked under a name that no file has, never over one; where the name is
// taken, the next one offered is tried.

#include "filestamp.h"
#include "refusal.h"
#include "writebatch.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace dimvaro::imagewrite {

// How old an unlocked hidden file left by the writer must be before a write
// into its folder removes it: far longer than the longest write takes (a
// 4 GiB TIFF copied once and read back twice from a slow USB stick, about a
// quarter of an hour), so that a write whose lock another machine cannot see
// (a shared folder over the network) is never mistaken for a dead one.
inline constexpr qint64 leftoverAgeSeconds = 3600;

// Flushes the new files open at `descriptors` to the disk all at once,
// each finished with ReplaceFile::Flush::Later: one syncfs for each file
// system they are on, rather than one fsync for each file, which waits for
// the disk each time. Why not, when one could not be.
std::optional<Refusal> flushTogether(const std::vector<int> &descriptors);

class ReplaceFile
{
public:
    // `path` is the file to replace, with no symlink in it; `original` the
    // descriptor it is open at for reading only, and `stamp` its stamp when
    // it was opened. With a batch, the folder is flushed when the batch is.
    ReplaceFile(const QString &path, int original, const FileStamp &stamp, WriteBatch *batch = nullptr);
    // A new file in `folder`, replacing nothing.
    struct NewFile
    {
        QString folder;
    };
    explicit ReplaceFile(const NewFile &newFile, WriteBatch *batch = nullptr);
    ReplaceFile(const ReplaceFile &) = delete;
    ReplaceFile &operator=(const ReplaceFile &) = delete;
    // Removes the new file unless it has replaced the old one.
    ~ReplaceFile();

    // Removes the hidden files left in the folder by writes that died
    // (before the batch's first write into it only), then creates the new
    // file, empty, with the old one's owner and group.
    std::optional<Refusal> open();
    // Appends bytes.
    std::optional<Refusal> write(const QByteArray &bytes);
    // Appends the bytes [start, end) of `from`; ChangedSinceOpened when it
    // ends before them.
    std::optional<Refusal> copy(QFile &from, qint64 start, qint64 end);
    // Gives it the old file's extended attributes and permissions, and
    // flushes it to the disk; with Flush::Later, only starts writing it
    // back and leaves the flush to the caller, who flushes it (a group of
    // them at once: syncfs) before commit().
    enum class Flush { Now, Later };
    std::optional<Refusal> finish(Flush flush = Flush::Now);
    // The new file, open for reading and writing: to check it.
    int descriptor() const { return m_file; }
    // Puts it in the old file's place, unless the old file has changed or
    // gone since it was opened, or another process has it open for writing
    // or begins opening it for writing meanwhile (ChangedSinceOpened); then
    // flushes the folder, or leaves it to the batch.
    std::optional<Refusal> commit();
    // For a new file: links it under the first of `names` (tried in turn,
    // until one is empty) that no file has; then flushes the folder, or
    // leaves it to the batch. NoFreeName when every one is taken.
    std::optional<Refusal> commitAsNew(const std::function<QByteArray(int attempt)> &names);
    // The name a new file got, as the system spells it.
    QByteArray name() const { return m_name; }

private:
    // Links the nameless new file under a hidden name; an errno on failure.
    int link();
    // Exchanges the file under the hidden name with the one under the
    // original's name, in one step; an errno on failure.
    int exchange();
    void removeHidden();

    QByteArray m_folderPath; // as the system spells it
    QByteArray m_name;
    int m_original = -1; // none for a new file
    FileStamp m_stamp;
    WriteBatch *m_batch = nullptr;
    int m_folder = -1;
    int m_file = -1;
    QByteArray m_hidden; // the new file's name while it has one
    bool m_committed = false;
    qint64 m_written = 0;
    bool m_inKernel = true;
};

} // namespace dimvaro::imagewrite
