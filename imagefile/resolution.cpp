// Turning declared counts and ratios into dots per inch, and choosing among
// the places that declare them.
#include "resolution.h"

#include <cmath>

namespace dimvaro::resolution {

namespace {

// A dpi already rounded to two decimals, as hundredths; empty past what a
// count of hundredths holds.
std::optional<DotsPerInch> inHundredths(double dotsPerInch)
{
    const double hundredths = std::round(dotsPerInch * 100);
    if (!(hundredths >= 1) || hundredths >= 0x1p64)
        return std::nullopt;
    return DotsPerInch{static_cast<std::uint64_t>(hundredths)};
}

} // namespace

std::optional<DotsPerInch> fromWholeCount(std::uint32_t count, double unitsPerInch)
{
    if (count == 0)
        return std::nullopt;
    const double exact = count * unitsPerInch;
    // Two decimals always land within a counted unit (0.005 dpi is a fifth of
    // a dot per metre), so the loop ends with a value for any count.
    for (int decimals = 0; decimals <= 2; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double candidate = std::round(exact * scale) / scale;
        if (candidate > 0 && std::abs(candidate / unitsPerInch - count) <= 1.0)
            return inHundredths(candidate);
    }
    return std::nullopt;
}

std::optional<DotsPerInch> fromRatio(double dotsPerUnit, double unitsPerInch)
{
    const double exact = dotsPerUnit * unitsPerInch;
    if (!std::isfinite(exact) || exact <= 0)
        return std::nullopt;
    return inHundredths(exact);
}

std::optional<Declared> declared(std::optional<DotsPerInch> horizontal, std::optional<DotsPerInch> vertical)
{
    if (!horizontal || !vertical)
        return std::nullopt;
    return Declared{*horizontal, *vertical};
}

std::optional<DotsPerInch> chosen(std::initializer_list<std::optional<Declared>> inOrderOfPrecedence)
{
    for (const auto &place : inOrderOfPrecedence) {
        if (place) {
            if (place->horizontal != place->vertical)
                return std::nullopt;
            return place->horizontal;
        }
    }
    return std::nullopt;
}

} // namespace dimvaro::resolution
