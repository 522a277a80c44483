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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    FuzzedDataProvider provider(data, length);
    const auto separators = fuzz::consumeSeparators(provider);
    if (!separators)
        return -1;
    const QString text = fuzz::consumeText(provider, *separators);
    const QString seps = fuzz::shown(*separators);

    const double value = readNumber(text, *separators);
    const auto result = twoDecimals(text, *separators);
    FUZZ_CHECK(result.has_value() == std::isfinite(value), text, seps);
    if (!result)
        return 0;
    const QString expected = reference::twoDecimals(value, separators->decimal);
    FUZZ_CHECK(*result == expected, text, *result, expected, seps);
    FUZZ_CHECK(isNumeric(*result, *separators), text, *result, seps);
    return 0;
}
