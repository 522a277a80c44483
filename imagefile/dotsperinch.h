#pragma once

// A resolution as a number: what image files declare and what the writer
// makes them declare. Formatting it for a person (separators, decimals) is
// the caller's business.

#include <cmath>
#include <cstdint>
#include <optional>

namespace dimvaro {

// A resolution in dots per inch, to two decimals: a whole number of
// hundredths of a dot per inch. Two decimals are what every resolution is
// shown and written with, so two files that show the same resolution hold
// the same value here.
struct DotsPerInch
{
    std::uint64_t hundredths = 0;

    double value() const { return static_cast<double>(hundredths) / 100.0; }
    bool whole() const { return hundredths % 100 == 0; }
    std::uint64_t wholeDots() const { return hundredths / 100; }

    // Written out rather than defaulted through <=>: moc, which reads the
    // headers of every Q_OBJECT class that includes this one, cannot parse
    // <compare>.
    friend bool operator==(const DotsPerInch &, const DotsPerInch &) = default;
    friend constexpr bool operator<(const DotsPerInch &a, const DotsPerInch &b) { return a.hundredths < b.hundredths; }
    friend constexpr bool operator>(const DotsPerInch &a, const DotsPerInch &b) { return b < a; }
    friend constexpr bool operator<=(const DotsPerInch &a, const DotsPerInch &b) { return !(b < a); }
    friend constexpr bool operator>=(const DotsPerInch &a, const DotsPerInch &b) { return !(a < b); }
};

// The resolutions a file can be made to declare: from 0.01 to 65535 dots per
// inch, the largest that TIFF's and EXIF's rationals over 100, and the wider
// of the formats' own fields, hold exactly.
inline constexpr DotsPerInch smallestWritableResolution{1};
inline constexpr DotsPerInch largestWritableResolution{6553500};

// The resolution a file is made to declare for `dotsPerInch` dots per inch:
// the value taken to two decimals, or empty when it is not a finite number
// or lies outside the writable range.
inline std::optional<DotsPerInch> writableResolution(double dotsPerInch)
{
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0 || dotsPerInch > largestWritableResolution.value())
        return std::nullopt;
    const double hundredths = std::round(dotsPerInch * 100);
    if (hundredths < double(smallestWritableResolution.hundredths)
        || hundredths > double(largestWritableResolution.hundredths))
        return std::nullopt;
    return DotsPerInch{static_cast<std::uint64_t>(hundredths)};
}

} // namespace dimvaro
