#pragma once

// The separators that a locale writes its numbers with.

#include "conversions.h"

#include <QLocale>

namespace dimvaro {

// The locale's decimal separator (a point where it names none) and its
// grouping separator (none where it names none).
Separators separatorsOf(const QLocale &locale);

} // namespace dimvaro
