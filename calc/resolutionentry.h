#pragma once

// A resolution to write into image files, read from a text a person typed,
// as an entry or as the value of --set-dpi: one reading for both, with the
// range every image format can hold.

#include "conversions.h"

#include <QStringView>

#include <optional>

namespace dimvaro {

// The resolution in dots per inch that `text` means, or empty when it is not
// one: the text must be one number written with the given separators, as
// isNumeric says, and is read as readNumber reads it (so under the comma
// "1.200" is 1200 and "300.5" is 300.5); the value must be greater than 0
// and at most largestWritableResolution (dotsperinch.h), 65535. Nothing is
// rounded: the writer takes the value to two decimals.
std::optional<double> readResolution(QStringView text, Separators separators);

} // namespace dimvaro
