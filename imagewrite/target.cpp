// The resolution to write, from the dpi asked for, and its forms.
#include "target.h"

#include <cmath>
#include <numeric>

namespace dimvaro::imagewrite {

std::optional<Target> Target::fromDotsPerInch(double dotsPerInch)
{
    const std::optional<DotsPerInch> value = writableResolution(dotsPerInch);
    if (!value)
        return std::nullopt;
    return Target{*value};
}

std::pair<std::uint32_t, std::uint32_t> Target::rational() const
{
    const auto hundredths = static_cast<std::uint32_t>(value.hundredths);
    const std::uint32_t divisor = std::gcd(hundredths, 100u);
    return {hundredths / divisor, 100 / divisor};
}

} // namespace dimvaro::imagewrite
