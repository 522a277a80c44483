#pragma once

// Faults the tests make happen inside writeResolution, which real disks
// make happen too rarely to test: a full disk, a read-only file system, a
// failing rename, the file changed or cut short by another program while the
// new one is written or in the instant it is replaced, the new file spoilt
// before it is checked. Private to
// imagewrite/ and its tests, and only in the copy of imagewrite/ the tests
// link (dimvaro_imagewrite_testing, which defines DIMVARO_WRITER_TESTING):
// elsewhere the writer's calls below are empty and fold away.

#include <functional>

namespace dimvaro::imagewrite_testing {

enum class Step {
    None,
    CreateTemporary, // creating the new file beside the original
    CreateUnnamed,   // creating it without a name (O_TMPFILE)
                     // (EOPNOTSUPP...: a hidden name takes over)
    CopyInKernel,    // copying the unchanged bytes in the kernel (copy_file_range)
                     // (EXDEV, ENOSYS...: the buffered copy takes over)
    Write,           // writing its bytes
    ChangeOwner,     // giving it the original's owner and group (fchown)
    SetAttribute,    // giving it one of the original's extended attributes (fsetxattr)
    ChangeMode,      // giving it the original's permissions (fchmod)
    SyncFile,        // flushing it to the disk (in a group, the one flush of them all)
    Link,            // giving the nameless file a hidden name (linkat)
    Rename,          // putting it in the original's place
    Exchange,        // exchanging it with the original in one step (renameat2)
                     // (EINVAL, ENOSYS...: a plain rename takes over)
    SyncFolder,      // flushing the folder, with the rename, to the disk
};

#ifdef DIMVARO_WRITER_TESTING

// The next time writeResolution reaches `step`, it fails as if the system
// had set `error` there (ENOSPC, EIO, ...). Several steps may be set at once;
// Step::None clears them all.
void failAt(Step step, int error);

// Whether a failure set with failAt has not been reached yet.
bool pending(Step step);

// Hooks, called by every writeResolution until an empty function clears them.
// Right before it copies the original into the new file:
void beforeCopy(std::function<void()> hook);

// With the new file's descriptor (open for reading and writing) once it is
// written, right before it is checked:
void beforeCheck(std::function<void(int descriptor)> hook);

// Right before it checks the original once more and renames the new file over
// it, the new file already under its hidden name:
void beforeRename(std::function<void()> hook);

// Right after it has checked the original for the last time, before the new
// file takes its place:
void afterLastCheck(std::function<void()> hook);

// For the writer: whether `step` is to fail now; if so it fails once, with
// errno set to the tests' error.
bool reached(Step step);

// For the writer: runs the hook set for that moment.
void runBeforeCopy();
void runBeforeCheck(int descriptor);
void runBeforeRename();
void runAfterLastCheck();

#else

inline bool reached(Step)
{
    return false;
}
inline void runBeforeCopy() {}
inline void runBeforeCheck(int) {}
inline void runBeforeRename() {}
inline void runAfterLastCheck() {}

#endif

} // namespace dimvaro::imagewrite_testing
