#pragma once

// The resolution the writer makes a file declare, and the forms the fields
// of image files hold it in: a reduced fraction (TIFF, EXIF, XMP), whole dots
// per inch (JFIF). Private to imagewrite/ and its tests.

#include "dotsperinch.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace dimvaro::imagewrite {

struct Target
{
    DotsPerInch value; // within smallestWritableResolution..largestWritableResolution

    // From a dpi as given: empty unless finite and, taken to two decimals,
    // within the writable range.
    static std::optional<Target> fromDotsPerInch(double dotsPerInch);

    bool whole() const { return value.whole(); }
    std::uint32_t wholeDpi() const { return static_cast<std::uint32_t>(value.wholeDots()); }
    double dpi() const { return value.value(); }
    // hundredths/100, reduced: 30050/100 is 601/2.
    std::pair<std::uint32_t, std::uint32_t> rational() const;
    // Whether numerator/denominator is exactly this value.
    bool equals(std::uint64_t numerator, std::uint64_t denominator) const
    {
        return denominator != 0 && numerator * 100 == value.hundredths * denominator;
    }
};

} // namespace dimvaro::imagewrite
