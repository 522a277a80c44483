// Pixels to dots per inch (the page "Da pixel a dpi"), fed four arbitrary
// texts and a format of the list.
//
// Properties: a text that fails the numeric test, reads beyond the range of
// a double, or reads as zero or below fails the command, and so does a
// per-side resolution (pixels over inches) that is not finite or not above
// zero. Otherwise the fit and cover resolutions are the larger and smaller
// of the two as the C library rounds them to hundredths, each with the
// verdict of its value as shown; when they show differently the margin and
// crop are the leftovers at each end of their side (half of all that is
// left over along it) worked out the same way, none when one shows as 0.
// A value whose 15-digit form is beyond the range of a double (a hair below
// the largest double rounds up to it) cannot be shown: the command fails
// then too, as when a leftover is not finite. The format
// turned to the image keeps its two sides, the long one across exactly when
// the image's pixels read as wider than high.

#include "fuzzinput.h"
#include "printformat.h"
#include "printsize.h"
#include "reference.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace dimvaro;

namespace {

// A finite value whose 15-digit form is finite too.
bool showable(double value)
{
    return std::isfinite(value) && std::isfinite(reference::roundedTo15Digits(value));
}

// Two decimals, without a separator left at the end.
QString shown(double value, QChar decimal)
{
    QString text = reference::twoDecimals(value, decimal);
    if (text.endsWith(decimal))
        text.chop(1);
    return text;
}

QString verdictOf(const QString &dpi, Separators s)
{
    const double value = reference::readNumber(dpi, s.decimal, s.group);
    if (value >= 300)
        return QStringLiteral("ottima");
    if (value >= 200)
        return QStringLiteral("buona");
    if (value >= 100)
        return QStringLiteral("sufficiente");
    return QStringLiteral("insufficiente");
}

// A leftover as the reference shows it: none when it shows as 0 or below.
std::optional<Leftover> leftover(Side side, double centimetres, QChar decimal)
{
    const QString text = shown(centimetres, decimal);
    if (text == u"0" || text.startsWith(u'-'))
        return std::nullopt;
    return Leftover{side, text};
}

bool same(const std::optional<Leftover> &a, const std::optional<Leftover> &b)
{
    return a.has_value() == b.has_value() && (!a || (a->side == b->side && a->centimetres == b->centimetres));
}

void checkFormat(const PrintFormat &format, const QString &widthPx, const QString &heightPx, Separators s,
                 const QString &seps)
{
    const auto size = formatForImage(format, widthPx, heightPx, s);
    FUZZ_CHECK(size.has_value() != format.isCustom(), format.name, widthPx, heightPx, seps);
    if (!size)
        return;
    const bool landscape = isNumeric(widthPx, s) && isNumeric(heightPx, s) && fuzz::readsFinite({widthPx, heightPx}, s)
        && readNumber(widthPx, s) > readNumber(heightPx, s);
    const int shortSide = std::min(format.widthMm, format.heightMm);
    const int longSide = std::max(format.widthMm, format.heightMm);
    FUZZ_CHECK(size->widthMm == (landscape ? longSide : format.widthMm), format.name, widthPx, heightPx, seps);
    FUZZ_CHECK(size->heightMm == (landscape ? shortSide : format.heightMm), format.name, widthPx, heightPx, seps);
    FUZZ_CHECK(reference::readNumber(size->width, s.decimal, s.group) * 10 == size->widthMm,
               format.name, size->width, seps);
    FUZZ_CHECK(reference::readNumber(size->height, s.decimal, s.group) * 10 == size->heightMm,
               format.name, size->height, seps);
}

void check(FuzzedDataProvider &provider, Separators s, const QString &seps)
{
    const auto formats = printFormats();
    const PrintFormat &format = formats[provider.ConsumeIntegralInRange<std::size_t>(0, formats.size() - 1)];
    const QString heightPx = fuzz::consumeText(provider, s);
    const QString widthPx = fuzz::consumeText(provider, s);
    const QString widthCm = fuzz::consumeText(provider, s);
    const QString heightCm = fuzz::consumeText(provider, s);

    checkFormat(format, widthPx, heightPx, s, seps);

    const auto result = pixelsToDotsPerInch(heightPx, widthPx, widthCm, heightCm, s);
    const auto inputs = {QStringView(heightPx), QStringView(widthPx), QStringView(widthCm), QStringView(heightCm)};
    if (!std::all_of(inputs.begin(), inputs.end(), [&](QStringView entry) { return isNumeric(entry, s); })
        || !fuzz::readsFinite(inputs, s)) {
        FUZZ_CHECK(!result, heightPx, widthPx, widthCm, heightCm, seps);
        return;
    }
    const auto read = [&](const QString &entry) { return reference::readNumber(entry, s.decimal, s.group); };
    const double hPx = read(heightPx);
    const double wPx = read(widthPx);
    const double wCm = read(widthCm);
    const double hCm = read(heightCm);
    const double widthDpi = wPx / (wCm / 2.54);
    const double heightDpi = hPx / (hCm / 2.54);
    const auto usable = [](double dpi) { return std::isfinite(dpi) && dpi > 0; };
    if (!(hPx > 0 && wPx > 0 && wCm > 0 && hCm > 0) || !usable(widthDpi) || !usable(heightDpi)
        || !showable(widthDpi) || !showable(heightDpi)) {
        FUZZ_CHECK(!result, heightPx, widthPx, widthCm, heightCm, seps);
        return;
    }

    const double fit = std::max(widthDpi, heightDpi);
    const double cover = std::min(widthDpi, heightDpi);
    const QString fitShown = shown(fit, s.decimal);
    const QString coverShown = shown(cover, s.decimal);
    std::optional<Leftover> margin;
    std::optional<Leftover> crop;
    if (fitShown != coverShown) {
        const bool widthFits = widthDpi >= heightDpi;
        const double cropped = (widthFits ? wPx / cover * 2.54 - wCm : hPx / cover * 2.54 - hCm) / 2;
        const double blank = (widthFits ? hCm - hPx / fit * 2.54 : wCm - wPx / fit * 2.54) / 2;
        if (!showable(cropped) || !showable(blank)) {
            FUZZ_CHECK(!result, heightPx, widthPx, widthCm, heightCm, seps);
            return;
        }
        margin = leftover(widthFits ? Side::Height : Side::Width, blank, s.decimal);
        crop = leftover(widthFits ? Side::Width : Side::Height, cropped, s.decimal);
    }

    FUZZ_CHECK(result, heightPx, widthPx, widthCm, heightCm, seps);
    FUZZ_CHECK(result->fit.dpi == fitShown, heightPx, widthPx, widthCm, heightCm, result->fit.dpi, seps);
    FUZZ_CHECK(result->cover.dpi == coverShown, heightPx, widthPx, widthCm, heightCm, result->cover.dpi, seps);
    FUZZ_CHECK(result->fit.verdict == verdictOf(fitShown, s), heightPx, widthPx, widthCm, heightCm, seps);
    FUZZ_CHECK(result->cover.verdict == verdictOf(coverShown, s), heightPx, widthPx, widthCm, heightCm, seps);
    FUZZ_CHECK(same(result->margin, margin), heightPx, widthPx, widthCm, heightCm, seps);
    FUZZ_CHECK(same(result->crop, crop), heightPx, widthPx, widthCm, heightCm, seps);
    for (const QString &text : {result->fit.dpi, result->cover.dpi})
        FUZZ_CHECK(isNumeric(text, s) && fuzz::showsNoNonNumber(text), heightPx, widthPx, widthCm, heightCm, text, seps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    return fuzz::runWithSeparators(data, length, check);
}
