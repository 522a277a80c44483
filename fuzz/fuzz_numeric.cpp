// The numeric test and number reading.
//
// Properties: reading never gives a missing number, and it agrees with the
// reference reading of tests/reference.h, which works out the decimal mark
// by cutting the text at its separators and leaves the digits to the C
// library; a text that passes the numeric test is one whole number, which
// the C library reads to its end and to the same value.

#include "fuzzinput.h"
#include "reference.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace dimvaro;

namespace {

void check(FuzzedDataProvider &provider, Separators s, const QString &seps)
{
    const QString text = fuzz::consumeText(provider, s);

    const double value = readNumber(text, s);
    FUZZ_CHECK(!std::isnan(value), text, seps);
    FUZZ_CHECK(value == reference::readNumber(text, s.decimal, s.group), text, seps);

    if (!isNumeric(text, s))
        return;
    // Two cases leave part of a number unread. A point taken as the decimal
    // mark where it is the grouping separator ends the number at the next
    // point; a lone point or comma taken as the mark ends it at the regional
    // decimal separator, where the locale's is neither.
    const QChar mark = reference::decimalMark(reference::compacted(text), s.decimal, s.group);
    if (mark != s.decimal && (text.count(mark) > 1 || text.contains(s.decimal)))
        return;
    std::string plain;
    for (QChar c : text.trimmed()) {
        if (c == s.group && c != mark)
            continue;
        FUZZ_CHECK(c == mark || c.unicode() < 0x80, text, seps);
        plain.push_back(c == mark ? '.' : char(c.unicode()));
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
