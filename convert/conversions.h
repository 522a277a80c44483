#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace dimvaro {

// The separators of the user's regional settings. The program takes them from
// the system locale once; everything below receives them as a plain value.
struct Separators
{
    QChar decimal = u'.';
    QChar group = u',';
};

inline constexpr Separators pointSeparators{u'.', u','};
inline constexpr Separators commaSeparators{u',', u'.'};

// True when the whole text, outer white space aside, is one number written
// with the given separators: an optional sign, digits (grouping separators
// may follow the first digit anywhere in the whole part), an optional
// decimal separator and fraction, and an optional exponent (e or E, with an
// optional sign). The empty text, a lone sign and a lone separator are not
// numbers.
bool isNumeric(QStringView text, Separators separators);

// Reads the number a text means. White space anywhere is dropped first. Then
// the decimal mark comes from the first of these that holds:
// - the text is one number written with the regional separators and strict
//   grouping (a first group of one to three digits not starting with 0, each
//   later group of exactly three, groups in the whole part only), with an
//   optional sign and exponent: it reads that way, so under the comma
//   "1.920" is 1920 and "1.000,5e3" is 1000500;
// - the text holds just one point or one comma, and no other: that one is
//   the decimal mark, so under the point "2,54" is 2.54, and under the comma
//   "2.54" and "0.254" are fractions;
// - otherwise the regional decimal separator is the decimal mark, or the
//   point where the text holds none.
// Grouping separators other than the decimal mark are dropped, and the
// longest leading number is read; a text with no leading number reads as 0.
// Values beyond the range of a double read as an infinity.
double readNumber(QStringView text, Separators separators);

// The value rounded to 15 significant digits in its shortest plain form, with
// the regional decimal separator; very large or very small values use an
// exponent form such as "1,5E+20", which every reading here understands.
// A value that is not finite has no text: the result is empty.
QString realToText(double value, Separators separators);

// Reads the text as a number and rounds it to the nearest whole number, an
// exact half going to the even neighbour. Empty when the value does not fit
// in -32768..32767 or is not a number.
std::optional<std::int16_t> textToInt16(QStringView text, Separators separators);

QString int16ToText(std::int16_t value);

// Reads the text as a number and rounds it like textToInt16, for results
// wider than 16 bits: empty when the whole number lies outside
// -limit..limit or is not a number. The limit is at most 2^31 - 1.
std::optional<std::int32_t> textToWhole(QStringView text, Separators separators, std::int32_t limit);

// Format "####0.##": reads the text as a number, rounds it to two decimals
// (an exact half of the decimal text away from zero) and writes the whole
// part with at least one digit, the regional decimal separator, and the
// fraction without trailing zeros, so a whole value ends with the separator.
// Empty when the text does not read as a finite number.
std::optional<QString> twoDecimals(QStringView text, Separators separators);

// A number to two decimals at most as twoDecimals writes its 15-digit text,
// with no separator left at the end of a whole value: "20,32", "10". Empty
// when the value is not finite.
std::optional<QString> shortTwoDecimals(double value, Separators separators);

} // namespace dimvaro
