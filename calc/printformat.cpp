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

// Millimetres as centimetres: "21", "29,7".
QString millimetresText(int millimetres, Separators separators)
{
    QString text = QString::number(millimetres / 10);
    if (millimetres % 10 != 0)
        text += separators.decimal + QString::number(millimetres % 10);
    return text;
}

QString verdict(double shownDpi)
{
    if (shownDpi >= 300.0)
        return verdictExcellent.toString();
    if (shownDpi >= 200.0)
        return verdictGood.toString();
    if (shownDpi >= 100.0)
        return verdictSufficient.toString();
    return verdictInsufficient.toString();
}

std::optional<Resolution> resolution(double dpi, Separators separators)
{
    const std::optional<QString> shown = shortTwoDecimals(dpi, separators);
    if (!shown)
        return std::nullopt;
    return Resolution{*shown, verdict(readNumber(*shown, separators))};
}

// A margin or crop as shown at each end of its side, the image centred: half
// of `centimetres`, all that is left over along the side. No leftover when
// that shows as 0 (or below, a rounding's leftover when the sides all but
// fill the print). Empty when the amount is not finite.
std::optional<std::optional<Leftover>> leftover(Side side, double centimetres, Separators separators)
{
    const std::optional<QString> shown = shortTwoDecimals(centimetres / 2.0, separators);
    if (!shown)
        return std::nullopt;
    if (*shown == u"0" || shown->startsWith(u'-'))
        return std::optional<Leftover>{};
    return std::optional<Leftover>{Leftover{side, *shown}};
}

} // namespace

std::span<const PrintFormat> printFormats()
{
    return formats;
}

std::optional<FormatSize> formatForImage(const PrintFormat &format, QStringView widthPx,
                                         QStringView heightPx, Separators separators)
{
    if (format.isCustom())
        return std::nullopt;
    int width = format.widthMm;
    int height = format.heightMm;
    const auto pixels = readEntries<2>({widthPx, heightPx}, separators);
    const bool landscape = pixels && (*pixels)[0] > (*pixels)[1];
    if (landscape && width < height)
        std::swap(width, height);
    return FormatSize{width, height, millimetresText(width, separators),
                      millimetresText(height, separators)};
}

std::optional<PrintResolution> pixelsToDotsPerInch(QStringView heightPx, QStringView widthPx,
                                                   QStringView widthCm, QStringView heightCm,
                                                   Separators separators)
{
    const auto readings = readEntries<4>({heightPx, widthPx, widthCm, heightCm}, separators);
    if (!readings)
        return std::nullopt;
    const auto [hPx, wPx, wCm, hCm] = *readings;
    if (!(hPx > 0.0 && wPx > 0.0 && wCm > 0.0 && hCm > 0.0))
        return std::nullopt;

    const double widthDpi = wPx / (wCm / centimetresPerInch);
    const double heightDpi = hPx / (hCm / centimetresPerInch);
    // Not finite from a tiny print size, zero from a tiny image on a huge
    // one: neither is a resolution to print at.
    const auto usable = [](double dpi) { return std::isfinite(dpi) && dpi > 0.0; };
    if (!usable(widthDpi) || !usable(heightDpi))
        return std::nullopt;

    const double fitDpi = std::max(widthDpi, heightDpi);
    const double coverDpi = std::min(widthDpi, heightDpi);
    const auto fit = resolution(fitDpi, separators);
    const auto cover = resolution(coverDpi, separators);
    if (!fit || !cover)
        return std::nullopt;
    PrintResolution result{*fit, *cover, std::nullopt, std::nullopt};
    if (fit->dpi == cover->dpi)
        return result; // the same proportions, as far as shown

    // The side with the higher resolution fills the print when fitting; the
    // other one falls short. Covering, it is the other way round.
    const bool widthFits = widthDpi >= heightDpi;
    const auto margin = widthFits
        ? leftover(Side::Height, hCm - hPx / fitDpi * centimetresPerInch, separators)
        : leftover(Side::Width, wCm - wPx / fitDpi * centimetresPerInch, separators);
    const auto crop = widthFits
        ? leftover(Side::Width, wPx / coverDpi * centimetresPerInch - wCm, separators)
        : leftover(Side::Height, hPx / coverDpi * centimetresPerInch - hCm, separators);
    if (!margin || !crop)
        return std::nullopt;
    result.margin = *margin;
    result.crop = *crop;
    return result;
}

QStringView verdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Excellent:
        return verdictExcellent;
    case Verdict::Good:
        return verdictGood;
    case Verdict::Sufficient:
        return verdictSufficient;
    case Verdict::Insufficient:
        break;
    }
    return verdictInsufficient;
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
        ? sideLeftover(Side::Height, heightCm - heightPx / result.fitDpi * centimetresPerInch)
        : sideLeftover(Side::Width, widthCm - widthPx / result.fitDpi * centimetresPerInch);
    const auto crop = widthFits
        ? sideLeftover(Side::Width, widthPx / result.coverDpi * centimetresPerInch - widthCm)
        : sideLeftover(Side::Height, heightPx / result.coverDpi * centimetresPerInch - heightCm);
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

double wholeDotsPerInchToFit(double fitDotsPerInch)
{
    return std::ceil(fitDotsPerInch - 1e-9);
}

} // namespace dimvaro
