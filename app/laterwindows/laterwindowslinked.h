#pragma once

// The list window and the copies' dialog made by their own code, linked
// in: what the module gives the executable, and what the tests use.

#include "laterwindows.h"

namespace dimvaro {

const LaterWindows &linkedWindows();

} // namespace dimvaro
