#pragma once

// The check of a new file before it replaces the original: read back, it
// must be the original with the planned changes and nothing else, say the
// value in every place the plan wrote or found, and give the program's
// reader the same image at the new resolution.

#include "imageheader.h"
#include "plan.h"

#include <QFile>

#include <optional>

namespace dimvaro::imagewrite {

// Whether the file open at `written` holds exactly the `size` bytes of
// `original` with `changes` applied: the unchanged ranges compared with the
// original's, the changed ones with what the plan put there, and nothing
// after. Both files are read a mebibyte at a time.
bool sameButChanged(QFile &original, qint64 size, const std::vector<Change> &changes, int written);

// The header of the file open at `written`, where it says `target` in every
// place `before` found or added and reads as the same image (`header`) with
// that resolution; empty where it does not.
std::optional<ImageHeader> saysIt(int written, const Target &target, const Plan &before, const ImageHeader &header);

} // namespace dimvaro::imagewrite
