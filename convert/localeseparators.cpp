// The separators that a locale writes its numbers with.
#include "localeseparators.h"

namespace dimvaro {

Separators separatorsOf(const QLocale &locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    return {decimal.isEmpty() ? QChar(u'.') : decimal.front(), group.isEmpty() ? QChar() : group.front()};
}

} // namespace dimvaro
