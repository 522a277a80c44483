// Pixels to dots per inch (the page "Da pixel a dpi"), fed four arbitrary
// texts and a format of the list, as numbers that the page then shows.
//
// Properties: a text that fails the numeric test, reads beyond the range of
// a double, or reads as zero or below fails the command, and so does a
// per-side resolution (pixels over inches) that is not finite or not above
// zero. Otherwise the fit and cover resolutions are the larger and smaller
// of the two as the C library rounds them to hundredths, each with the
// verdict of its value as shown; when they show differently the margin and
// crop are the leftovers at each end of their side (half of all that is
// left over along it) worked out the same way, none when one shows as 0.
// The whole resolution to write is the smallest whole number at which
// neither side prints longer than the print, within a hair. The format
// turned to the image keeps its two sides, the long one across exactly when
// the image's pixels read as wider than high.

#include "entries.h"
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

Verdict verdictOf(const QString &dpi)
{
    const double value = reference::readNumber(dpi, u'.', QChar());
    if (value >= 300)
        return Verdict::Excellent;
    if (value >= 200)
        return Verdict::Good;
    if (value >= 100)
        return Verdict::Sufficient;
    return Verdict::Insufficient;
}

// A leftover as the reference shows it: none when it shows as 0 or below.
std::optional<QString> leftover(Side side, double centimetres)
{
    const QString text = shown(centimetres, u'.');
    if (text == u"0" || text.startsWith(u'-'))
        return std::nullopt;
    return (side == Side::Width ? QStringLiteral("width ") : QStringLiteral("height ")) + text;
}

std::optional<QString> described(const std::optional<SideLeftover> &side)
{
    if (!side)
        return std::nullopt;
    return (side->side == Side::Width ? QStringLiteral("width ") : QStringLiteral("height ")) + shown(side->centimetresPerSide, u'.');
}

void checkFormat(const PrintFormat &format, const QString &widthPx, const QString &heightPx, Separators s,
                 const QString &seps)
{
    const bool landscape = isNumeric(widthPx, s) && isNumeric(heightPx, s) && fuzz::readsFinite({widthPx, heightPx}, s)
        && readNumber(widthPx, s) > readNumber(heightPx, s);
    // As the page turns it: the pixels read as it reads them.
    const auto pixels = readEntries<2>({widthPx, heightPx}, s);
    const auto sides = formatSidesForImage(format, pixels ? (*pixels)[0] : 0.0, pixels ? (*pixels)[1] : 0.0);
    FUZZ_CHECK(sides.has_value() != format.isCustom(), format.name, widthPx, heightPx, seps);
    if (!sides)
        return;
    const int shortSide = std::min(format.widthMm, format.heightMm);
    const int longSide = std::max(format.widthMm, format.heightMm);
    FUZZ_CHECK(sides->widthMm == (landscape ? longSide : format.widthMm), format.name, widthPx, heightPx, seps);
    FUZZ_CHECK(sides->heightMm == (landscape ? shortSide : format.heightMm), format.name, widthPx, heightPx, seps);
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

    const auto result = printFitOfEntries(heightPx, widthPx, widthCm, heightCm, s);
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
    if (!(hPx > 0 && wPx > 0 && wCm > 0 && hCm > 0) || !usable(widthDpi) || !usable(heightDpi)) {
        FUZZ_CHECK(!result, heightPx, widthPx, widthCm, heightCm, seps);
        return;
    }
    // A value that cannot be shown is the page's to refuse.
    if (!showable(widthDpi) || !showable(heightDpi))
        return;

    const double fit = std::max(widthDpi, heightDpi);
    const double cover = std::min(widthDpi, heightDpi);
    const QString fitShown = shown(fit, u'.');
    const QString coverShown = shown(cover, u'.');
    std::optional<QString> margin;
    std::optional<QString> crop;
    if (fitShown != coverShown) {
        const bool widthFits = widthDpi >= heightDpi;
        const double cropped = (widthFits ? wPx / cover * 2.54 - wCm : hPx / cover * 2.54 - hCm) / 2;
        const double blank = (widthFits ? hCm - hPx / fit * 2.54 : wCm - wPx / fit * 2.54) / 2;
        if (!std::isfinite(cropped) || !std::isfinite(blank)) {
            FUZZ_CHECK(!result, heightPx, widthPx, widthCm, heightCm, seps);
            return;
        }
        if (!showable(cropped) || !showable(blank))
            return;
        margin = leftover(widthFits ? Side::Height : Side::Width, blank);
        crop = leftover(widthFits ? Side::Width : Side::Height, cropped);
    }

    FUZZ_CHECK(result, heightPx, widthPx, widthCm, heightCm, seps);
    FUZZ_CHECK(shown(result->fitDpi, u'.') == fitShown, heightPx, widthPx, widthCm, heightCm, fitShown, seps);
    FUZZ_CHECK(shown(result->coverDpi, u'.') == coverShown, heightPx, widthPx, widthCm, heightCm, coverShown, seps);
    FUZZ_CHECK(result->fitVerdict == verdictOf(fitShown), heightPx, widthPx, widthCm, heightCm, seps);
    FUZZ_CHECK(result->coverVerdict == verdictOf(coverShown), heightPx, widthPx, widthCm, heightCm, seps);
    FUZZ_CHECK(described(result->margin) == margin, heightPx, widthPx, widthCm, heightCm, seps);
    FUZZ_CHECK(described(result->crop) == crop, heightPx, widthPx, widthCm, heightCm, seps);

    // The whole resolution: both sides print within the print at it (a hair
    // over, from a size typed beyond two decimals, is allowed), and no whole
    // resolution below it, down to 1.
    const long double whole = result->wholeDpiToFit;
    FUZZ_CHECK(whole >= 1 && whole == std::floor(whole), heightPx, widthPx, widthCm, heightCm, seps);
    const auto printsWithin = [&](long double dpi, long double slack) {
        return (long double)wPx / dpi * 2.54L <= wCm * (1 + slack) && (long double)hPx / dpi * 2.54L <= hCm * (1 + slack);
    };
    // Checked for sizes a double holds to its full precision: subnormal
    // ones (1e-320) carry too few digits for a hair's tolerance.
    const auto precise = [](double value) { return value >= 1e-100 && value <= 1e100; };
    if (std::isfinite(double(whole)) && whole < 1e15L && precise(wPx) && precise(hPx) && precise(wCm)
        && precise(hCm)) {
        FUZZ_CHECK(printsWithin(whole, 1e-9L), heightPx, widthPx, widthCm, heightCm, seps);
        FUZZ_CHECK(whole == 1 || !printsWithin(whole - 1, -1e-9L), heightPx, widthPx, widthCm, heightCm, seps);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    return fuzz::runWithSeparators(data, length, check);
}
