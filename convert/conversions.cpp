#include "conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace dimvaro {
namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSign(QChar c)
{
    return c == u'+' || c == u'-';
}

bool isExponentMark(QChar c)
{
    return c == u'e' || c == u'E';
}

// Exponents beyond this size say no more than "out of range" for a double,
// whatever the number of digits before them (no text holds that many);
// clamping them keeps the arithmetic on them safe.
constexpr long long exponentClamp = 1'000'000'000'000'000;

// A decimal value as a digit string d1 d2 ... dn meaning 0.d1d2...dn * 10^(pointPosition).
struct DecimalDigits
{
    bool negative = false;
    std::string digits;
    int pointPosition = 0;
};

// The value rounded to 15 significant digits, as exactly those digits.
// Only for finite, non-zero values.
DecimalDigits fifteenDigits(double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::scientific, 14);
    Q_ASSERT(ec == std::errc{});
    // Form: [-]d.ddddddddddddddde[+-]xx
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    DecimalDigits result;
    std::size_t i = 0;
    if (text[i] == '-') {
        result.negative = true;
        ++i;
    }
    const std::size_t exponentAt = text.find('e', i);
    for (; i < exponentAt; ++i) {
        if (text[i] != '.')
            result.digits.push_back(text[i]);
    }
    int exponent = 0;
    std::from_chars(text.data() + exponentAt + 1 + (text[exponentAt + 1] == '+'),
                    text.data() + text.size(), exponent);
    result.pointPosition = exponent + 1;
    while (result.digits.size() > 1 && result.digits.back() == '0')
        result.digits.pop_back();
    return result;
}

void appendAscii(QString &out, std::string_view ascii)
{
    for (char c : ascii)
        out.append(QLatin1Char(c));
}

// Moves i past the exponent that stands there (e or E, an optional sign,
// digits), if any. False when the exponent mark has no digits after it.
bool skipExponent(QStringView t, qsizetype &i)
{
    const qsizetype n = t.size();
    if (i == n || !isExponentMark(t[i]))
        return true;
    ++i;
    if (i < n && isSign(t[i]))
        ++i;
    if (i == n || !isDigit(t[i]))
        return false;
    while (i < n && isDigit(t[i]))
        ++i;
    return true;
}

// True when the text, free of white space, is one number written the
// regional way with strict grouping: an optional sign, a whole part of plain
// digits or of groups (the first of one to three digits not starting with 0,
// each later one of exactly three), an optional decimal separator and
// fraction, and an optional exponent. Grouping is stricter than in the
// numeric test, since only a well-formed group tells a number meant the
// regional way from one typed the other way: under the comma "1.920" is
// grouped, while "1.92" and "0.254" cannot be.
bool isStrictlyRegional(QStringView t, Separators separators)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    const auto skipDigits = [&] {
        const qsizetype from = i;
        while (i < n && isDigit(t[i]))
            ++i;
        return i - from;
    };
    if (i < n && isSign(t[i]))
        ++i;
    const qsizetype wholeStart = i;
    qsizetype mantissaDigits = skipDigits();
    if (i < n && t[i] == separators.group) {
        if (mantissaDigits == 0 || mantissaDigits > 3 || t[wholeStart] == u'0')
            return false;
        while (i < n && t[i] == separators.group) {
            ++i;
            if (skipDigits() != 3)
                return false;
            mantissaDigits += 3;
        }
    }
    if (i < n && t[i] == separators.decimal) {
        ++i;
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0)
        return false;
    return skipExponent(t, i) && i == n;
}

// The character a text free of white space is read with as the decimal
// mark. A number written the regional way reads that way; failing that, a
// lone point or comma is the decimal mark whichever locale it comes from, as
// users type numbers the way they learnt them; anything else keeps the
// regional decimal separator, or the point where the text holds none.
QChar decimalMark(QStringView compact, Separators separators)
{
    if (isStrictlyRegional(compact, separators))
        return separators.decimal;
    const qsizetype points = compact.count(u'.');
    const qsizetype commas = compact.count(u',');
    if (points + commas == 1)
        return points == 1 ? QChar(u'.') : QChar(u',');
    return compact.contains(separators.decimal) ? separators.decimal : QChar(u'.');
}

} // namespace

bool isNumeric(QStringView text, Separators separators)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && isSign(t[i]))
        ++i;
    qsizetype mantissaDigits = 0;
    if (i < n && isDigit(t[i])) {
        // Grouping separators may stand anywhere after the first digit.
        while (i < n && (isDigit(t[i]) || t[i] == separators.group)) {
            mantissaDigits += isDigit(t[i]);
            ++i;
        }
    }
    if (i < n && t[i] == separators.decimal) {
        ++i;
        while (i < n && isDigit(t[i])) {
            ++mantissaDigits;
            ++i;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (!skipExponent(t, i))
        return false;
    return i == n;
}

double readNumber(QStringView text, Separators separators)
{
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            compact.append(c);
    }
    const QChar mark = decimalMark(compact, separators);

    // The plain characters of the text: no grouping separators, apart from
    // one that serves as the decimal mark.
    QString plain;
    plain.reserve(compact.size());
    for (QChar c : std::as_const(compact)) {
        if (c == separators.group && c != mark)
            continue;
        plain.append(c);
    }

    // The longest leading number, rebuilt in the form std::from_chars reads.
    qsizetype i = 0;
    const qsizetype n = plain.size();
    bool negative = false;
    if (i < n && isSign(plain[i])) {
        negative = plain[i] == u'-';
        ++i;
    }
    std::string number;
    qsizetype wholeDigits = 0;   // significant digits before the mark
    qsizetype leadingZeros = 0;  // zeros after the mark before any significant digit
    bool significant = false;
    for (; i < n && isDigit(plain[i]); ++i) {
        significant = significant || plain[i] != u'0';
        if (significant) {
            number.push_back(char(plain[i].unicode()));
            ++wholeDigits;
        }
    }
    const bool anyWholeDigit = i > 0 && isDigit(plain[i - 1]);
    bool anyFractionDigit = false;
    if (i < n && plain[i] == mark) {
        ++i;
        number.push_back('.');
        for (; i < n && isDigit(plain[i]); ++i) {
            anyFractionDigit = true;
            if (!significant && plain[i] == u'0')
                ++leadingZeros;
            significant = significant || plain[i] != u'0';
            number.push_back(char(plain[i].unicode()));
        }
    }
    if (!anyWholeDigit && !anyFractionDigit)
        return 0.0;
    if (!significant)
        return negative ? -0.0 : 0.0;

    long long exponent = 0;
    if (i < n && isExponentMark(plain[i])) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < n && isSign(plain[j])) {
            negativeExponent = plain[j] == u'-';
            ++j;
        }
        if (j < n && isDigit(plain[j])) {
            for (; j < n && isDigit(plain[j]); ++j)
                exponent = std::min(exponentClamp, exponent * 10 + (plain[j].unicode() - u'0'));
            if (negativeExponent)
                exponent = -exponent;
        }
    }
    number.push_back('e');
    number.append(std::to_string(exponent));

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    Q_UNUSED(ptr);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one the decimal
        // exponent of the first significant digit tells.
        const long long magnitude = wholeDigits > 0 ? wholeDigits + exponent : exponent - leadingZeros;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

QString realToText(double value, Separators separators)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0.0)
        return QStringLiteral("0");

    const DecimalDigits d = fifteenDigits(value);
    const int digitCount = int(d.digits.size());
    const int exponent = d.pointPosition - 1; // of the first digit
    QString out;
    if (d.negative)
        out.append(u'-');

    if (exponent >= 15 || exponent < -5) {
        out.append(QLatin1Char(d.digits[0]));
        if (digitCount > 1) {
            out.append(separators.decimal);
            appendAscii(out, std::string_view(d.digits).substr(1));
        }
        out.append(exponent < 0 ? u"E-" : u"E+");
        const QString power = QString::number(std::abs(exponent));
        out.append(power.size() < 2 ? QStringLiteral("0") + power : power);
        return out;
    }

    if (d.pointPosition <= 0) {
        out.append(u'0');
        out.append(separators.decimal);
        out.append(QString(-d.pointPosition, u'0'));
        appendAscii(out, d.digits);
        return out;
    }
    const std::string_view digits(d.digits);
    if (digitCount <= d.pointPosition) {
        appendAscii(out, digits);
        out.append(QString(d.pointPosition - digitCount, u'0'));
        return out;
    }
    appendAscii(out, digits.substr(0, std::size_t(d.pointPosition)));
    out.append(separators.decimal);
    appendAscii(out, digits.substr(std::size_t(d.pointPosition)));
    return out;
}

namespace {

// The number a text reads as, rounded to the nearest whole number with an
// exact half to the even neighbour; not finite when the text reads beyond
// the range of a double.
double roundedToWhole(QStringView text, Separators separators)
{
    const double value = readNumber(text, separators);
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double rest = value - below;
    double rounded = below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0))
        rounded = below + 1.0;
    return rounded;
}

} // namespace

std::optional<std::int16_t> textToInt16(QStringView text, Separators separators)
{
    const double rounded = roundedToWhole(text, separators);
    if (!(rounded >= std::numeric_limits<std::int16_t>::min()
          && rounded <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

std::optional<std::int32_t> textToWhole(QStringView text, Separators separators, std::int32_t limit)
{
    const double rounded = roundedToWhole(text, separators);
    if (!(rounded >= -double(limit) && rounded <= double(limit)))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

QString int16ToText(std::int16_t value)
{
    return QString::number(value);
}

std::optional<QString> twoDecimals(QStringView text, Separators separators)
{
    const double value = readNumber(text, separators);
    if (!std::isfinite(value))
        return std::nullopt;

    // Hundredths as a digit string, rounded on the 15-digit decimal form.
    std::string hundredths = "0";
    bool negative = false;
    if (value != 0.0) {
        const DecimalDigits d = fifteenDigits(value);
        negative = d.negative;
        const long kept = long(d.pointPosition) + 2; // digits at or above 10^-2
        if (kept >= long(d.digits.size())) {
            hundredths = d.digits + std::string(std::size_t(kept) - d.digits.size(), '0');
        } else if (kept >= 0) {
            hundredths = kept > 0 ? d.digits.substr(0, std::size_t(kept)) : std::string("0");
            if (d.digits[std::size_t(kept)] >= '5') {
                // Half away from zero: add one hundredth, carrying leftwards.
                std::size_t k = hundredths.size();
                while (k > 0 && hundredths[k - 1] == '9')
                    hundredths[--k] = '0';
                if (k == 0)
                    hundredths.insert(hundredths.begin(), '1');
                else
                    ++hundredths[k - 1];
            }
        }
    }
    if (hundredths.size() < 3)
        hundredths.insert(0, 3 - hundredths.size(), '0');
    std::string whole = hundredths.substr(0, hundredths.size() - 2);
    std::string fraction = hundredths.substr(hundredths.size() - 2);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    QString out;
    if (negative && (whole != "0" || !fraction.empty()))
        out.append(u'-');
    appendAscii(out, whole);
    out.append(separators.decimal);
    appendAscii(out, fraction);
    return out;
}

std::optional<QString> shortTwoDecimals(double value, Separators separators)
{
    if (!std::isfinite(value))
        return std::nullopt;
    std::optional<QString> text = twoDecimals(realToText(value, separators), separators);
    if (text && text->endsWith(separators.decimal))
        text->chop(1);
    return text;
}

} // namespace dimvaro
