// Pixels to centimetres, fed three arbitrary texts.
//
// Properties: a text that fails the numeric test or reads beyond the range of
// a double, or a resolution that reads as 0, fails the command. Otherwise the command gives a result exactly when
// both products are finite and their two-decimal texts fit in 8 characters;
// each side is then the 15-digit value of its product rounded to hundredths,
// which passes the numeric test, and its unrounded text is a number that
// reads back as that 15-digit value. Nothing shown spells out an infinity or a missing number.

#include "fuzzinput.h"
#include "printsize.h"
#include "reference.h"

#include <cmath>

using namespace dimvaro;

namespace {

void check(FuzzedDataProvider &provider, Separators s, const QString &seps)
{
    const QString height = fuzz::consumeText(provider, s);
    const QString width = fuzz::consumeText(provider, s);
    const QString dpi = fuzz::consumeText(provider, s);

    const auto size = pixelsToCentimetres(height, width, dpi, s);
    const double resolution = readNumber(dpi, s);
    if (!isNumeric(height, s) || !isNumeric(width, s) || !isNumeric(dpi, s)
        || !fuzz::readsFinite({height, width, dpi}, s) || resolution == 0.0) {
        FUZZ_CHECK(!size, height, width, dpi, seps);
        return;
    }

    const auto product = [&](const QString &pixels) {
        return readNumber(pixels, s) / resolution * centimetresPerInch;
    };
    const double heightProduct = product(height);
    const double widthProduct = product(width);
    const auto shownAs = [&](double product) {
        return std::isfinite(product) ? reference::twoDecimals(product, s.decimal) : QString();
    };
    const QString expectedHeight = shownAs(heightProduct);
    const QString expectedWidth = shownAs(widthProduct);
    const auto fits = [](const QString &shown) { return !shown.isEmpty() && shown.size() <= 8; };
    FUZZ_CHECK(size.has_value() == (fits(expectedHeight) && fits(expectedWidth)), height, width, dpi, seps);
    if (!size)
        return;

    for (const QString &shown : {size->height, size->width, size->unroundedHeight, size->unroundedWidth})
        FUZZ_CHECK(fuzz::showsNoNonNumber(shown), height, width, dpi, shown, seps);
    FUZZ_CHECK(size->height == expectedHeight, height, width, dpi, size->height, expectedHeight, seps);
    FUZZ_CHECK(size->width == expectedWidth, height, width, dpi, size->width, expectedWidth, seps);
    FUZZ_CHECK(isNumeric(size->height, s), height, width, dpi, size->height, seps);
    FUZZ_CHECK(isNumeric(size->width, s), height, width, dpi, size->width, seps);
    FUZZ_CHECK(fuzz::showsProduct(size->unroundedHeight, heightProduct, s),
               height, width, dpi, size->unroundedHeight, seps);
    FUZZ_CHECK(fuzz::showsProduct(size->unroundedWidth, widthProduct, s),
               height, width, dpi, size->unroundedWidth, seps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    return fuzz::runWithSeparators(data, length, check);
}
