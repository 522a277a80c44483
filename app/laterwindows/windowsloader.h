#pragma once

// Loading the windows' module (laterwindows.h) from the first of `folders`
// that has it: its windows, or null (said on standard error). Loaded once
// and never unloaded.

#include "laterwindows.h"

#include <QStringList>

namespace dimvaro {

const LaterWindows *loadLaterWindows(const QStringList &folders);

} // namespace dimvaro
