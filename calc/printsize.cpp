#include "printsize.h"

#include "entries.h"

#include <array>
#include <cmath>

namespace dimvaro {
namespace {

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
    const auto readings = readEntries<3>({widthCm, heightCm, dotsPerInch}, separators);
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
    const auto readings = readEntries<3>({heightPx, widthPx, dotsPerInch}, separators);
    if (!readings)
        return std::nullopt;

    const auto [h, w, dpi] = *readings;
    if (dpi == 0.0)
        return std::nullopt;
    const std::optional<QString> height = productText(h / dpi * centimetresPerInch, separators);
    const std::optional<QString> width = productText(w / dpi * centimetresPerInch, separators);
    if (!height || !width)
        return std::nullopt;

    // A result longer than maxCentimetreTextLength would be read cut
    // short; no result is better than a wrong one.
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
