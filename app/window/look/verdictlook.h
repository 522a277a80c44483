#pragma once

// The colour of a verdict on a resolution, wherever a window shows one: red
// for "insufficiente", amber for "sufficiente", green for "buona" and
// "ottima". The colour goes with the word, never in its place: the word is
// what a screen reader says. The shades are dark enough to read on the
// window's light palette.

#include <QColor>
#include <QStringView>

namespace dimvaro {

// The colour for one of the verdict words of printformat.h; an invalid
// colour for any other text.
QColor verdictColour(QStringView verdictWord);

} // namespace dimvaro
