#include "printformat.h"

#include "entries.h"
#include "printsize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace dimvaro {
namespace {

// Millimetres keep the A series exact: 29.7 cm has no exact double.
constexpr std::array<PrintFormat, 23> formats{{
    {u"Personalizzato", 0, 0},
    {u"9×13", 90, 130},
    {u"10×15", 100, 150},
    {u"13×18", 130, 180},
    {u"15×20", 150, 200},
    {u"18×24", 180, 240},
    {u"20×25", 200, 250},
    {u"20×30", 200, 300},
    {u"24×30", 240, 300},
    {u"30×40", 300, 400},
    {u"30×45", 300, 450},
    {u"40×50", 400, 500},
    {u"40×60", 400, 600},
    {u"50×70", 500, 700},
    {u"60×90", 600, 900},
    {u"70×100", 700, 1000},
    {u"A6", 105, 148},
    {u"A5", 148, 210},
    {u"A4", 210, 297},
    {u"A3", 297, 420},
    {u"A2", 420, 594},
    {u"A1", 594, 841},
    {u"A0", 841, 1189},
}};

} // namespace

std::span<const PrintFormat> printFormats()
{
    return formats;
}

namespace {

// A value rounded to two decimals as it shows, or nothing when it is not finite.
std::optional<double> shownValue(double value)
{
    const std::optional<QString> shown = shortTwoDecimals(value, pointSeparators);
    if (!shown)
        return std::nullopt;
    return readNumber(*shown, pointSeparators);
}

// Whether a value lies so far from a limit that rounding it to two decimals
// cannot carry it across: a list judges thousands of values, and the text
// that rounding goes through is needed only near a limit.
bool farFrom(double value, double limit)
{
    return std::abs(value - limit) > 0.02;
}

// Whether a value shows at least as much as the limit.
bool showsAtLeast(double value, double limit)
{
    if (farFrom(value, limit))
        return value > limit;
    const std::optional<double> shown = shownValue(value);
    return shown && *shown >= limit;
}

// A leftover on each side, or none when it shows as 0 (or below, a
// rounding's leftover when the sides all but fill the print).
std::optional<std::optional<SideLeftover>> sideLeftover(Side side, double wholeCentimetres)
{
    const double perSide = wholeCentimetres / 2.0;
    if (!std::isfinite(perSide))
        return std::nullopt;
    if (!showsAtLeast(perSide, 0.01))
        return std::optional<SideLeftover>{};
    return std::optional<SideLeftover>{SideLeftover{side, perSide}};
}

// The smallest whole resolution at which `pixels` print no longer than
// `centimetres`: pixels / dpi * 2.54 <= centimetres, that is dpi >= pixels
// * 254 / (centimetres * 100). Whole pixels on a side of whole hundredths of
// a centimetre (every format, and every size typed with two decimals at
// most) are worked out in whole numbers, exactly; anything else from the
// double, a value within a hair above a whole number (102.9999999999 from
// the arithmetic of 103) being that number.
double wholeDpiToFit(double pixels, double centimetres)
{
    const double hundredths = centimetres * 100.0;
    const double wholeHundredths = std::round(hundredths);
    constexpr double exactLimit = 1e12; // products stay far below 2^63
    if (pixels == std::floor(pixels) && pixels <= exactLimit && std::abs(hundredths - wholeHundredths) <= wholeHundredths * 1e-13
        && wholeHundredths >= 1.0 && wholeHundredths <= exactLimit) {
        const auto numerator = static_cast<long long>(pixels) * 254;
        const auto denominator = static_cast<long long>(wholeHundredths);
        return double((numerator + denominator - 1) / denominator);
    }
    const double dpi = pixels / (centimetres / centimetresPerInch);
    return std::max(1.0, std::ceil(dpi - dpi * 1e-12));
}

} // namespace

Verdict verdictOn(double dotsPerInch)
{
    if (showsAtLeast(dotsPerInch, 300.0))
        return Verdict::Excellent;
    if (showsAtLeast(dotsPerInch, 200.0))
        return Verdict::Good;
    if (showsAtLeast(dotsPerInch, 100.0))
        return Verdict::Sufficient;
    return Verdict::Insufficient;
}

std::optional<PrintFit> printFit(double widthPx, double heightPx, double widthCm, double heightCm)
{
    const auto usable = [](double value) { return std::isfinite(value) && value > 0.0; };
    if (!usable(widthPx) || !usable(heightPx) || !usable(widthCm) || !usable(heightCm))
        return std::nullopt;
    const double widthDpi = widthPx / (widthCm / centimetresPerInch);
    const double heightDpi = heightPx / (heightCm / centimetresPerInch);
    if (!usable(widthDpi) || !usable(heightDpi))
        return std::nullopt;

    PrintFit result;
    result.wholeDpiToFit = std::max(wholeDpiToFit(widthPx, widthCm), wholeDpiToFit(heightPx, heightCm));
    result.fitDpi = std::max(widthDpi, heightDpi);
    result.coverDpi = std::min(widthDpi, heightDpi);
    result.fitVerdict = verdictOn(result.fitDpi);
    result.coverVerdict = verdictOn(result.coverDpi);
    if (!farFrom(result.fitDpi, result.coverDpi) && shownValue(result.fitDpi) == shownValue(result.coverDpi))
        return result; // the same proportions, as far as shown

    // The side with the higher resolution fills the print when fitting; the
    // other one falls short. Covering, it is the other way round.
    const bool widthFits = widthDpi >= heightDpi;
    const auto margin = widthFits
        ? sideLeftover(Side::Height, heightCm - printCentimetres(heightPx, result.fitDpi))
        : sideLeftover(Side::Width, widthCm - printCentimetres(widthPx, result.fitDpi));
    const auto crop = widthFits
        ? sideLeftover(Side::Width, printCentimetres(widthPx, result.coverDpi) - widthCm)
        : sideLeftover(Side::Height, printCentimetres(heightPx, result.coverDpi) - heightCm);
    if (!margin || !crop)
        return std::nullopt;
    result.margin = *margin;
    result.crop = *crop;
    return result;
}

std::optional<FormatSides> formatSidesForImage(const PrintFormat &format, double widthPx, double heightPx)
{
    if (format.isCustom())
        return std::nullopt;
    FormatSides sides{format.widthMm, format.heightMm};
    if (widthPx > heightPx && sides.widthMm < sides.heightMm)
        std::swap(sides.widthMm, sides.heightMm);
    return sides;
}

std::optional<PrintFit> printFitInFormat(const PrintFormat &format, double widthPx, double heightPx)
{
    const std::optional<FormatSides> sides = formatSidesForImage(format, widthPx, heightPx);
    if (!sides)
        return std::nullopt;
    return printFit(widthPx, heightPx, sides->widthMm / 10.0, sides->heightMm / 10.0);
}

std::optional<PrintFit> printFitOfEntries(QStringView heightPx, QStringView widthPx, QStringView widthCm,
                                          QStringView heightCm, Separators separators)
{
    const auto readings = readEntries<4>({heightPx, widthPx, widthCm, heightCm}, separators);
    if (!readings)
        return std::nullopt;
    const auto [hPx, wPx, wCm, hCm] = *readings;
    return printFit(wPx, hPx, wCm, hCm);
}

} // namespace dimvaro
