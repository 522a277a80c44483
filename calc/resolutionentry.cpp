// Reading a resolution to write, as typed.
#include "resolutionentry.h"

#include <cmath>

namespace dimvaro {

std::optional<double> readResolution(QStringView text, Separators separators)
{
    if (!isNumeric(text, separators))
        return std::nullopt;
    const double dotsPerInch = readNumber(text, separators);
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0)
        return std::nullopt;
    return dotsPerInch;
}

} // namespace dimvaro
