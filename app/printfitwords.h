#pragma once

// The words for how an image prints, the same on Da pixel a dpi and in the
// list of images: the verdict on a resolution, and the side of a print
// where its margin or cut lies.

#include "printformat.h"

#include <QString>

namespace dimvaro {

inline QString verdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Excellent:
        return QStringLiteral("ottima");
    case Verdict::Good:
        return QStringLiteral("buona");
    case Verdict::Sufficient:
        return QStringLiteral("sufficiente");
    case Verdict::Insufficient:
        break;
    }
    return QStringLiteral("insufficiente");
}

inline QString sideWords(Side side)
{
    return side == Side::Width ? QStringLiteral("in larghezza") : QStringLiteral("in altezza");
}

} // namespace dimvaro
