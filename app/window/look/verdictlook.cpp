// The verdicts' colours.
#include "verdictlook.h"

#include "printformat.h"

namespace dimvaro {

QColor verdictColour(QStringView verdictWord)
{
    // Darker than the pure colours: each reads at better than 4.5:1 on the
    // light palette's window colour.
    if (verdictWord == verdictInsufficient)
        return QColor(0xB0, 0x00, 0x00);
    if (verdictWord == verdictSufficient)
        return QColor(0x8A, 0x5A, 0x00);
    if (verdictWord == verdictGood || verdictWord == verdictExcellent)
        return QColor(0x00, 0x6B, 0x00);
    return {};
}

} // namespace dimvaro
