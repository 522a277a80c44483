#pragma once

// The words for the side of a print where its margin or cut lies, the same
// on Da pixel a dpi and in the list of images.

#include "printformat.h"

#include <QString>

namespace dimvaro {

inline QString sideWords(Side side)
{
    return side == Side::Width ? QStringLiteral("in larghezza") : QStringLiteral("in altezza");
}

} // namespace dimvaro
