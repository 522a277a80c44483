#pragma once

// Faults the tests make happen inside writeResolution, which real disks
// make happen too rarely to test: a full disk, a failing rename, the file
// changed by another program while the new one is written. Private to
// imagewrite/ and its tests.

#include <functional>

namespace dimvaro::imagewrite_testing {

enum class Step {
    None,
    CreateTemporary, // creating the new file beside the original
    Write,           // writing its bytes
    SyncFile,        // flushing it to the disk
    Rename,          // putting it in the original's place
};

// The next writeResolution fails at `step` as if the system had set `error`
// there (ENOSPC, EIO, ...); Step::None clears it.
void failAt(Step step, int error);

// Called by the next writeResolution right before it checks the original
// once more and renames the new file over it; an empty function clears it.
void beforeRename(std::function<void()> hook);

} // namespace dimvaro::imagewrite_testing
