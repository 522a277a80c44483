// The numeric test and number reading.
//
// Properties: reading never gives a missing number, and it agrees with the C
// library's reading of the same text made plain; a text that passes the
// numeric test is one whole number, which the C library reads to its end
// and to the same value.

#include "fuzzinput.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace dimvaro;

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Number reading as strtod does it: white space and grouping separators
// dropped, the decimal mark (the regional separator, or the point where the
// text has none) made a point, then the longest leading number.
double referenceRead(QStringView text, Separators separators)
{
    const QChar mark = text.contains(separators.decimal) ? separators.decimal : QChar(u'.');
    std::string plain;
    for (QChar c : text) {
        if (c.isSpace() || (c == separators.group && c != mark))
            continue;
        if (c == mark)
            plain.push_back('.');
        else if (c.unicode() < 0x80 && c != u'.')
            plain.push_back(char(c.unicode()));
        else
            plain.push_back('?'); // ends a number
    }

    std::size_t i = 0;
    const auto skipDigits = [&] {
        const std::size_t from = i;
        while (i < plain.size() && isAsciiDigit(plain[i]))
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

void check(FuzzedDataProvider &provider, Separators s, const QString &seps)
{
    const QString text = fuzz::consumeText(provider, s);

    const double value = readNumber(text, s);
    FUZZ_CHECK(!std::isnan(value), text, seps);
    FUZZ_CHECK(value == referenceRead(text, s), text, seps);

    if (!isNumeric(text, s))
        return;
    // Points in a text without the decimal separator are read as the decimal
    // mark even where they are the grouping separator.
    if (s.decimal != u'.' && s.group == u'.' && !text.contains(s.decimal))
        return;
    std::string plain;
    for (QChar c : text.trimmed()) {
        if (c == s.group)
            continue;
        FUZZ_CHECK(c == s.decimal || c.unicode() < 0x80, text, seps);
        plain.push_back(c == s.decimal ? '.' : char(c.unicode()));
    }
    char *end = nullptr;
    const double whole = std::strtod(plain.c_str(), &end);
    FUZZ_CHECK(end == plain.c_str() + plain.size(), text, seps);
    FUZZ_CHECK(value == whole, text, seps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    return fuzz::runWithSeparators(data, length, check);
}
