#pragma once

// What the fuzz targets share: separators and texts made from the fuzzer's
// bytes, the start of every target, and the checks that stop a run on a
// broken property.

#include "conversions.h"
#include "reference.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <optional>

namespace dimvaro::fuzz {

// Prints the broken property and the inputs, then aborts, so that libFuzzer
// keeps the input as a finding.
[[noreturn]] inline void fail(const char *property, std::initializer_list<QStringView> inputs)
{
    std::fprintf(stderr, "broken property: %s\n", property);
    for (QStringView input : inputs) {
        QString shown;
        for (QChar c : input.left(300)) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
                shown.append(c);
            else
                shown.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0')));
        }
        if (input.size() > 300)
            shown.append(QStringLiteral("... (%1 characters)").arg(input.size()));
        std::fprintf(stderr, "  \"%s\"\n", qPrintable(shown));
    }
    std::abort();
}

#define FUZZ_CHECK(condition, ...) \
    ((condition) ? void() : ::dimvaro::fuzz::fail(#condition, {__VA_ARGS__}))

// The two separators as one text, for the report of a finding.
inline QString shown(Separators separators)
{
    return QString(separators.decimal) + separators.group;
}

// Separators that a locale can give: the two differ, and neither is a digit,
// a sign or an exponent letter, which would make a number mean two things.
// The decimal separator is not white space either, since reading drops white
// space wherever it stands, and neither is half of a surrogate pair. Any
// other code point goes.
inline bool plausible(Separators separators)
{
    const auto ambiguous = [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E'
            || c.isSurrogate();
    };
    return separators.decimal != separators.group && !ambiguous(separators.decimal)
        && !ambiguous(separators.group) && !separators.decimal.isSpace();
}

// Mostly one of the separators that locales use (the last, no character,
// stands for a locale without grouping), sometimes any code point.
inline QChar consumeSeparator(FuzzedDataProvider &data)
{
    static constexpr char16_t common[] = {u'.', u',', u'\'', u' ', u'\u00a0', u'\u202f',
                                          u'\u066b', u'\u066c', u'\u2019', u'\0'};
    const auto pick = data.ConsumeIntegralInRange<std::size_t>(0, std::size(common));
    if (pick < std::size(common))
        return QChar(common[pick]);
    return QChar(data.ConsumeIntegral<char16_t>());
}

// Empty when the pair is not plausible: the input is then skipped.
inline std::optional<Separators> consumeSeparators(FuzzedDataProvider &data)
{
    const Separators separators{consumeSeparator(data), consumeSeparator(data)};
    if (!plausible(separators))
        return std::nullopt;
    return separators;
}

// A text in UTF-8, ending at a backslash that is not doubled (the last text
// takes what is left). U+0001 and U+0002 stand for the decimal and the
// grouping separator, whichever they are, so that the fuzzer reaches them.
inline QString consumeText(FuzzedDataProvider &data, Separators separators)
{
    QString text = QString::fromStdString(data.ConsumeRandomLengthString());
    text.replace(QChar(u'\1'), separators.decimal);
    text.replace(QChar(u'\2'), separators.group);
    return text;
}

// The start that every target shares: separators from the input, then the
// target's checks, which take the rest of the input, with the separators also
// as a text for the report of a finding. An input with implausible
// separators is dropped (libFuzzer keeps no input that returns -1).
template<typename Checks>
int runWithSeparators(const std::uint8_t *data, std::size_t length, Checks checks)
{
    FuzzedDataProvider provider(data, length);
    const auto separators = consumeSeparators(provider);
    if (!separators)
        return -1;
    checks(provider, *separators, shown(*separators));
    return 0;
}

// True when every entry reads as a finite number: one beyond the range of a
// double is no size and no resolution, and fails the command.
inline bool readsFinite(std::initializer_list<QStringView> entries, Separators separators)
{
    return std::all_of(entries.begin(), entries.end(), [&](QStringView entry) {
        return std::isfinite(readNumber(entry, separators));
    });
}

// Nothing on screen may spell out an infinity or a missing number.
inline bool showsNoNonNumber(QStringView shown)
{
    return !shown.contains(u"inf", Qt::CaseInsensitive) && !shown.contains(u"nan", Qt::CaseInsensitive);
}

// An unrounded product as a command shows it: a number that reads back as
// the product's 15-digit value.
inline bool showsProduct(QStringView shown, double product, Separators separators)
{
    return isNumeric(shown, separators)
        && readNumber(shown, separators) == reference::roundedTo15Digits(product);
}

} // namespace dimvaro::fuzz
