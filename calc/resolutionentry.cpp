// Reading a resolution to write, as typed, against the writable range.
#include "resolutionentry.h"

#include "dotsperinch.h"

#include <cmath>

namespace dimvaro {

std::optional<double> readResolution(QStringView text, Separators separators)
{
    if (!isNumeric(text, separators))
        return std::nullopt;
    const double dotsPerInch = readNumber(text, separators);
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0 || dotsPerInch > largestWritableResolution.value())
        return std::nullopt;
    return dotsPerInch;
}

} // namespace dimvaro
