#pragma once

// Reference results worked out with the C library, apart from convert/: the
// property tests and the fuzz targets hold the program's conversions to them.

#include <QChar>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace reference {

// A finite value's decimal form to 15 significant digits, as printf rounds
// it: value = sign * mantissa * 10^(exponent - 14), mantissa below 10^15.
struct FifteenDigits
{
    bool negative = false;
    std::int64_t mantissa = 0;
    int exponent = 0;
};

inline FifteenDigits fifteenDigits(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", value); // [-]d.ddddddddddddddde[+-]xx
    FifteenDigits d;
    const char *c = text;
    if (*c == '-') {
        d.negative = true;
        ++c;
    }
    for (; *c != 'e'; ++c) {
        if (*c != '.')
            d.mantissa = d.mantissa * 10 + (*c - '0');
    }
    d.exponent = std::atoi(c + 1);
    return d;
}

// The value rounded to 15 significant digits, read back as a double.
inline double roundedTo15Digits(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", value);
    return std::strtod(text, nullptr);
}

// Whole pixels from an unrounded product: its 15-digit value to the nearest
// whole number, an exact half to the even one (the default rounding mode).
inline double wholePixels(double product)
{
    return std::nearbyint(roundedTo15Digits(product));
}

// The two-decimal text of a finite value: its 15-digit decimal form rounded
// to hundredths, an exact half away from zero; whole part, the decimal
// separator, and the hundredths without trailing zeros.
inline QString twoDecimals(double value, QChar decimal)
{
    const FifteenDigits d = fifteenDigits(value);
    // Hundredths: mantissa * 10^(exponent - 12).
    const int shift = d.exponent - 12;
    std::string hundredths;
    if (shift >= 0) {
        hundredths = std::to_string(d.mantissa) + std::string(std::size_t(shift), '0');
    } else if (shift < -18) {
        hundredths = "0"; // below half a hundredth
    } else {
        std::int64_t unit = 1;
        for (int i = 0; i < -shift; ++i)
            unit *= 10;
        std::int64_t rounded = d.mantissa / unit;
        if (d.mantissa % unit * 2 >= unit)
            ++rounded;
        hundredths = std::to_string(rounded);
    }
    if (hundredths.size() < 3)
        hundredths.insert(0, 3 - hundredths.size(), '0');
    std::string fraction = hundredths.substr(hundredths.size() - 2);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    QString text;
    if (d.negative && hundredths.find_first_not_of('0') != std::string::npos)
        text.append(u'-');
    text.append(QString::fromLatin1(hundredths.substr(0, hundredths.size() - 2)));
    text.append(decimal);
    text.append(QString::fromLatin1(fraction));
    return text;
}

} // namespace reference
