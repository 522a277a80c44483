// Text to 16-bit integer, and to a whole number within a limit.
//
// Properties: the result is the number the text reads as, rounded to the
// nearest whole number with an exact half to the even one, and there is a
// result exactly when that whole number is finite and within -32768..32767
// (within -limit..limit for textToWhole); its text reads back to it.

#include "fuzzinput.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace dimvaro;

namespace {

void checkWhole(const QString &text, Separators s, const QString &seps)
{
    const double nearest = std::nearbyint(readNumber(text, s)); // ties to even
    for (const std::int32_t limit : {std::int32_t(99'999), std::numeric_limits<std::int32_t>::max()}) {
        const auto result = textToWhole(text, s, limit);
        const bool fits = std::isfinite(nearest) && nearest >= -double(limit) && nearest <= double(limit);
        FUZZ_CHECK(result.has_value() == fits, text, seps);
        if (result)
            FUZZ_CHECK(double(*result) == nearest, text, seps);
    }
}

void check(FuzzedDataProvider &provider, Separators s, const QString &seps)
{
    const QString text = fuzz::consumeText(provider, s);
    checkWhole(text, s, seps);

    const auto result = textToInt16(text, s);
    const double nearest = std::nearbyint(readNumber(text, s)); // ties to even
    const bool fits = std::isfinite(nearest) && nearest >= -32768 && nearest <= 32767;
    FUZZ_CHECK(result.has_value() == fits, text, seps);
    if (!result)
        return;
    FUZZ_CHECK(double(*result) == nearest, text, seps);
    const QString shown = int16ToText(*result);
    FUZZ_CHECK(shown == QString::number(int(*result)), text, shown, seps);
    FUZZ_CHECK(textToInt16(shown, s) == result, text, shown, seps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    return fuzz::runWithSeparators(data, length, check);
}
