// Centimetres to pixels, fed three arbitrary texts.
//
// Properties: a text that fails the numeric test, or reads beyond the range
// of a double, fails the command. With three finite numbers, the command
// gives a result exactly when both products are finite and round to whole
// numbers within -99999..99999 (maxPixels); each side is then
// the product rounded on its 15-digit value, an exact half to the even
// neighbour, and its unrounded text reads back as that 15-digit value.
// Nothing shown spells out an infinity or a missing number.

#include "fuzzinput.h"
#include "printsize.h"
#include "reference.h"

#include <cmath>

using namespace dimvaro;

namespace {

void check(FuzzedDataProvider &provider, Separators s, const QString &seps)
{
    const QString width = fuzz::consumeText(provider, s);
    const QString height = fuzz::consumeText(provider, s);
    const QString dpi = fuzz::consumeText(provider, s);

    const auto size = centimetresToPixels(width, height, dpi, s);
    if (!isNumeric(width, s) || !isNumeric(height, s) || !isNumeric(dpi, s)
        || !fuzz::readsFinite({width, height, dpi}, s)) {
        FUZZ_CHECK(!size, width, height, dpi, seps);
        return;
    }

    const auto product = [&](const QString &centimetres) {
        return readNumber(centimetres, s) / centimetresPerInch * readNumber(dpi, s);
    };
    const double widthProduct = product(width);
    const double heightProduct = product(height);
    const auto fits = [](double product) {
        const double pixels = reference::wholePixels(product);
        return std::isfinite(product) && pixels >= -maxPixels && pixels <= maxPixels;
    };
    FUZZ_CHECK(size.has_value() == (fits(widthProduct) && fits(heightProduct)), width, height, dpi, seps);
    if (!size)
        return;

    for (const QString &shown : {size->width, size->height, size->unroundedWidth, size->unroundedHeight})
        FUZZ_CHECK(fuzz::showsNoNonNumber(shown), width, height, dpi, shown, seps);
    FUZZ_CHECK(size->width == QString::number(int(reference::wholePixels(widthProduct))),
               width, height, dpi, size->width, seps);
    FUZZ_CHECK(size->height == QString::number(int(reference::wholePixels(heightProduct))),
               width, height, dpi, size->height, seps);
    FUZZ_CHECK(fuzz::showsProduct(size->unroundedWidth, widthProduct, s),
               width, height, dpi, size->unroundedWidth, seps);
    FUZZ_CHECK(fuzz::showsProduct(size->unroundedHeight, heightProduct, s),
               width, height, dpi, size->unroundedHeight, seps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    return fuzz::runWithSeparators(data, length, check);
}
