#pragma once

// How a resolution that a file declares becomes a number of dots per inch,
// to two decimals, and which of the places that declare one wins.

#include "dotsperinch.h"

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace dimvaro::resolution {

// How many of a unit make an inch: what turns a count per unit into dots per inch.
inline constexpr double metresPerInch = 0.0254;
inline constexpr double centimetresPerInch = 2.54;

// A whole count of dots per metre or per centimetre (PNG pHYs, JFIF density
// in dots per cm) as dpi. No such count holds a round dpi exactly (300 dpi is
// 11811.02 per metre) and writers round or truncate it, so the value is the
// dpi with the fewest decimals, at most two, that lies within one counted
// unit of the count: 11811 and 11812 per metre are 300, 4000 per metre is
// 101.6. Empty for a zero count.
std::optional<DotsPerInch> fromWholeCount(std::uint32_t count, double unitsPerInch);

// An exact ratio of dots per unit (EXIF, TIFF and XMP rationals) as dpi,
// rounded to two decimals: 7200/100 per inch is 72, 240 per centimetre is
// 609.6. Empty unless it comes to a finite number greater than zero, and
// one that a count of hundredths holds.
std::optional<DotsPerInch> fromRatio(double dotsPerUnit, double unitsPerInch);

// What one place in a file declares: a horizontal and a vertical dpi.
struct Declared
{
    DotsPerInch horizontal;
    DotsPerInch vertical;
};

// A place declares a resolution only when both of its sides are usable.
std::optional<Declared> declared(std::optional<DotsPerInch> horizontal, std::optional<DotsPerInch> vertical);

// The resolution of the file: the first place, in order of precedence, that
// declares one decides; when its two sides differ there is none.
std::optional<DotsPerInch> chosen(std::initializer_list<std::optional<Declared>> inOrderOfPrecedence);

} // namespace dimvaro::resolution
