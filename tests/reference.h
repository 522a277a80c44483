#pragma once

// Reference results worked out with the C library, apart from convert/: the
// property tests and the fuzz targets hold the program's conversions to them.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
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

// Number reading. A text, white space dropped, takes its decimal mark from
// the first of: the regional decimal separator, when the text is one number
// written the regional way with strict grouping; its only point or comma;
// the regional decimal separator when the text holds one, else the point.
// Grouping separators that are not the mark are dropped and strtod reads the
// longest leading number.

inline bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The text cut at its separators: a sign, then a mantissa and an exponent
// apart at the first e, the mantissa's whole part and fraction apart at the
// decimal separator, the whole part's groups apart at the grouping separator.
inline bool isStrictlyGrouped(QStringView compact, QChar decimal, QChar group)
{
    QStringView t = compact;
    if (t.startsWith(u'+') || t.startsWith(u'-'))
        t = t.mid(1);
    const qsizetype e = t.indexOf(u'e', 0, Qt::CaseInsensitive);
    QStringView mantissa = t;
    if (e >= 0) {
        mantissa = t.left(e);
        QStringView exponent = t.mid(e + 1);
        if (exponent.startsWith(u'+') || exponent.startsWith(u'-'))
            exponent = exponent.mid(1);
        if (exponent.isEmpty() || !allDigits(exponent))
            return false;
    }
    const QList<QStringView> halves = mantissa.split(decimal);
    if (halves.size() > 2 || (halves.size() == 2 && !allDigits(halves[1])))
        return false;
    const QList<QStringView> groups = halves[0].split(group);
    if (!std::all_of(groups.begin(), groups.end(), allDigits))
        return false;
    if (groups.size() > 1) {
        if (groups[0].isEmpty() || groups[0].size() > 3 || groups[0].startsWith(u'0'))
            return false;
        if (!std::all_of(groups.begin() + 1, groups.end(), [](QStringView g) { return g.size() == 3; }))
            return false;
    }
    return std::any_of(mantissa.begin(), mantissa.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

inline QChar decimalMark(QStringView compact, QChar decimal, QChar group)
{
    if (isStrictlyGrouped(compact, decimal, group))
        return decimal;
    const qsizetype points = compact.count(u'.');
    const qsizetype commas = compact.count(u',');
    if (points + commas == 1)
        return points == 1 ? QChar(u'.') : QChar(u',');
    return compact.contains(decimal) ? decimal : QChar(u'.');
}

// The text without its white space.
inline QString compacted(QStringView text)
{
    QString compact;
    for (QChar c : text) {
        if (!c.isSpace())
            compact.append(c);
    }
    return compact;
}

inline double readNumber(QStringView text, QChar decimal, QChar group)
{
    const QString compact = compacted(text);
    const QChar mark = decimalMark(compact, decimal, group);
    std::string plain;
    for (QChar c : compact) {
        if (c == group && c != mark)
            continue;
        if (c == mark)
            plain.push_back('.');
        else if (c.unicode() < 0x80 && c != u'.')
            plain.push_back(char(c.unicode()));
        else
            plain.push_back('?'); // ends a number
    }

    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    const auto skipDigits = [&] {
        const std::size_t from = i;
        while (i < plain.size() && isDigit(plain[i]))
            ++i;
        return i - from;
    };
    if (i < plain.size() && (plain[i] == '+' || plain[i] == '-'))
        ++i;
    std::size_t mantissaDigits = skipDigits();
    if (i < plain.size() && plain[i] == '.') {
        ++i;
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0)
        return 0.0;
    std::size_t end = i;
    if (i < plain.size() && (plain[i] == 'e' || plain[i] == 'E')) {
        ++i;
        if (i < plain.size() && (plain[i] == '+' || plain[i] == '-'))
            ++i;
        if (skipDigits() > 0)
            end = i;
    }
    return std::strtod(plain.substr(0, end).c_str(), nullptr);
}

} // namespace reference
