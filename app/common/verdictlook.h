#pragma once

// The colour of a verdict on a resolution, wherever a window shows one: red
// for "insufficiente", amber for "sufficiente", green for "buona" and
// "ottima". The colour goes with the word, never in its place: the word is
// what a screen reader says. The shades are dark enough to read on the
// window's light palette.

#include "printformat.h"

#include <QColor>

namespace dimvaro {

QColor verdictColour(Verdict verdict);

} // namespace dimvaro
