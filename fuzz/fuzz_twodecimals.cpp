// The two-decimal format.
//
// Properties: there is a result exactly when the text reads as a finite
// number; it is the 15-digit decimal form of that number rounded to
// hundredths, an exact half away from zero, written as the whole part, the
// decimal separator and the hundredths without trailing zeros; it passes the
// numeric test.

#include "fuzzinput.h"
#include "reference.h"

#include <cmath>

using namespace dimvaro;

namespace {

void check(FuzzedDataProvider &provider, Separators s, const QString &seps)
{
    const QString text = fuzz::consumeText(provider, s);

    const double value = readNumber(text, s);
    const auto result = twoDecimals(text, s);
    FUZZ_CHECK(result.has_value() == std::isfinite(value), text, seps);
    if (!result)
        return;
    const QString expected = reference::twoDecimals(value, s.decimal);
    FUZZ_CHECK(*result == expected, text, *result, expected, seps);
    FUZZ_CHECK(isNumeric(*result, s), text, *result, seps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    return fuzz::runWithSeparators(data, length, check);
}
