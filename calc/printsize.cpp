#include "printsize.h"

#include <array>
#include <cmath>

namespace dimvaro {
namespace {

// The three entries as numbers, or nothing when one of them is not a number
// or reads beyond the range of a double: such an entry is no size and no
// resolution, whatever the arithmetic would make of it (1 pixel at 1e400 dpi
// would show 0 cm). The numeric tests come first, in the entries' order.
std::optional<std::array<double, 3>> readEntries(std::array<QStringView, 3> entries,
                                                 Separators separators)
{
    for (QStringView entry : entries) {
        if (!isNumeric(entry, separators))
            return std::nullopt;
    }
    std::array<double, 3> values{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        values[i] = readNumber(entries[i], separators);
        if (!std::isfinite(values[i]))
            return std::nullopt;
    }
    return values;
}

// A product as text, or nothing when it is not a finite double.
std::optional<QString> productText(double product, Separators separators)
{
    if (!std::isfinite(product))
        return std::nullopt;
    return realToText(product, separators);
}

} // namespace

std::optional<PixelSize> centimetresToPixels(QStringView widthCm, QStringView heightCm,
                                             QStringView dotsPerInch, Separators separators)
{
    const auto readings = readEntries({widthCm, heightCm, dotsPerInch}, separators);
    if (!readings)
        return std::nullopt;

    const auto [w, h, dpi] = *readings;
    const std::optional<QString> width = productText(w / centimetresPerInch * dpi, separators);
    const std::optional<QString> height = productText(h / centimetresPerInch * dpi, separators);
    if (!width || !height)
        return std::nullopt;

    // Rounding works on the 15-digit texts, so a product a hair off a half
    // rounds as the half it is shown as.
    const auto roundedWidth = textToWhole(*width, separators, maxPixels);
    const auto roundedHeight = textToWhole(*height, separators, maxPixels);
    if (!roundedWidth || !roundedHeight)
        return std::nullopt;
    return PixelSize{*width, *height, QString::number(*roundedWidth), QString::number(*roundedHeight)};
}

std::optional<PrintSize> pixelsToCentimetres(QStringView heightPx, QStringView widthPx,
                                             QStringView dotsPerInch, Separators separators)
{
    const auto readings = readEntries({heightPx, widthPx, dotsPerInch}, separators);
    if (!readings)
        return std::nullopt;

    const auto [h, w, dpi] = *readings;
    if (dpi == 0.0)
        return std::nullopt;
    const std::optional<QString> height = productText(h / dpi * centimetresPerInch, separators);
    const std::optional<QString> width = productText(w / dpi * centimetresPerInch, separators);
    if (!height || !width)
        return std::nullopt;

    // A text too long for the result boxes would show cut; no result is
    // better than a wrong one.
    const auto fits = [](const std::optional<QString> &shown) {
        return shown && shown->size() <= maxCentimetreTextLength;
    };
    const std::optional<QString> shownHeight = twoDecimals(*height, separators);
    const std::optional<QString> shownWidth = twoDecimals(*width, separators);
    if (!fits(shownHeight) || !fits(shownWidth))
        return std::nullopt;
    return PrintSize{*height, *width, *shownHeight, *shownWidth};
}

} // namespace dimvaro
