#pragma once

// A resolution to write into image files, read from a text a person typed,
// as an entry or as the value of --set-dpi: one reading for both. Whether a
// file can be made to declare it is writableResolution's answer
// (dotsperinch.h).

#include "conversions.h"

#include <QStringView>

#include <optional>

namespace dimvaro {

// The resolution in dots per inch that `text` means, or empty when it is not
// one: the text must be one number written with the given separators, as
// isNumeric says, and is read as readNumber reads it (so under the comma
// "1.200" is 1200 and "300.5" is 300.5); the value must be a finite number
// greater than 0. Nothing is rounded and no upper bound is applied: the
// writer takes the value to two decimals and refuses one past its range
// with a reason of its own.
std::optional<double> readResolution(QStringView text, Separators separators);

} // namespace dimvaro
