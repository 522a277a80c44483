#pragma once

// Print sizes and pixel sizes, one from the other: centimetres and a
// resolution in dots per inch give whole pixels, pixels and a resolution
// give centimetres. The entries come as texts, read with the regional
// separators, and the results go back as texts.

#include "conversions.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace dimvaro {

// Centimetres per inch, as the nearest double to 2.54.
inline constexpr double centimetresPerInch = 2.54;

// How long `pixels` print at `dotsPerInch`, in centimetres.
constexpr double printCentimetres(double pixels, double dotsPerInch)
{
    return pixels / dotsPerInch * centimetresPerInch;
}

// The largest count of whole pixels a side may come to, either sign: five
// digits.
inline constexpr std::int32_t maxPixels = 99'999;

// Centimetres and a resolution in dots per inch to whole pixels.
struct PixelSize
{
    QString unroundedWidth;  // the products as text, before rounding
    QString unroundedHeight;
    QString width;           // whole pixels, -maxPixels..maxPixels
    QString height;
};

// Empty when an entry is not a number or reads beyond the range of a double,
// a product is not a finite double, or a rounded side lies outside
// -maxPixels..maxPixels.
std::optional<PixelSize> centimetresToPixels(QStringView widthCm, QStringView heightCm,
                                             QStringView dotsPerInch, Separators separators);

// Pixels and a resolution in dots per inch to centimetres, two decimals at most.
struct PrintSize
{
    QString unroundedHeight; // the products as text, before rounding
    QString unroundedWidth;
    QString height;          // at most maxCentimetreTextLength characters
    QString width;
};

inline constexpr qsizetype maxCentimetreTextLength = 8;

// Empty when an entry is not a number or reads beyond the range of a double,
// the resolution reads as 0, a product is not a finite double, or a result
// needs more than maxCentimetreTextLength characters.
std::optional<PrintSize> pixelsToCentimetres(QStringView heightPx, QStringView widthPx,
                                             QStringView dotsPerInch, Separators separators);

} // namespace dimvaro
