#pragma once

// The words a person reads for each reason a resolution was not written into
// a file: a short phrase in Italian, lower case, without the file's name and
// without a final full stop, for the window's message and the command line's
// line to put after their own words.

#include "refusal.h"

#include <QString>

namespace dimvaro {

QString refusalText(Refusal refusal);

} // namespace dimvaro
