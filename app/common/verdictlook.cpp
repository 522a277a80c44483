// The verdicts' colours.
#include "verdictlook.h"

namespace dimvaro {

QColor verdictColour(Verdict verdict)
{
    // Darker than the pure colours: each reads at better than 4.5:1 on the
    // light palette's window colour.
    switch (verdict) {
    case Verdict::Insufficient:
        return QColor(0xB0, 0x00, 0x00);
    case Verdict::Sufficient:
        return QColor(0x8A, 0x5A, 0x00);
    case Verdict::Good:
    case Verdict::Excellent:
        break;
    }
    return QColor(0x00, 0x6B, 0x00);
}

} // namespace dimvaro
