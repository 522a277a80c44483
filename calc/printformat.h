#pragma once

// The resolution for a print: an image's size in pixels and a print size in
// centimetres give the resolution the image prints at, with a word on how
// good that is, and the print sizes come from a list of formats.

#include "conversions.h"

#include <QStringView>

#include <optional>
#include <span>

namespace dimvaro {

// A print format.
struct PrintFormat
{
    QStringView name; // the caption in the list: "Personalizzato", "10×15", "A4"
    int widthMm = 0;  // the sides in millimetres, portrait (width below height),
    int heightMm = 0; // both 0 for "Personalizzato"

    constexpr bool isCustom() const { return widthMm == 0 || heightMm == 0; }
};

// The list as shown: first "Personalizzato" (sizes typed by hand), then the
// photo formats in centimetres, 9×13 to 70×100, then ISO 216 A6 to A0 at
// their exact millimetres (A4 is 210 × 297). The names are short: "10×15"
// for the photo formats, whose sides are
// whole centimetres, and only the name for the A series ("A4").
std::span<const PrintFormat> printFormats();

// How well an image prints: the resolutions it prints at in a format, the
// verdict on each, what is left over on each side, and the whole resolution
// to write for it to fit. Numbers only: formatting them for a person, and
// the words of a verdict, are the caller's.

// The verdicts on a resolution, from the lowest: below 100 dpi, from 100,
// from 200, from 300.
enum class Verdict { Insufficient, Sufficient, Good, Excellent };

enum class Side { Width, Height };

// The verdict on a resolution, judged as it shows to two decimals (an exact
// half of its 15-digit decimal value away from zero): 99.996 dpi shows as
// 100 and is sufficient.
Verdict verdictOn(double dotsPerInch);

// What is left over on each of the two opposite sides of a print, the
// image centred: half the whole leftover.
struct SideLeftover
{
    Side side;
    double centimetresPerSide = 0;
};

// The two ways an image goes on a print, as numbers.
struct PrintFit
{
    double fitDpi = 0; // the whole image inside the print
    Verdict fitVerdict = Verdict::Insufficient;
    double coverDpi = 0; // the print all covered
    Verdict coverVerdict = Verdict::Insufficient;
    // Empty when the two resolutions show the same to two decimals, or the
    // leftover on a side shows as 0.
    std::optional<SideLeftover> margin; // beside the image, fitting it whole
    std::optional<SideLeftover> crop;   // cut off, covering the print
    // The resolution to write for the whole image to fit: whole dots per
    // inch, which every field of every format holds, the smallest at which
    // neither side prints longer than the print. Worked out from the exact
    // sizes, never from fitDpi as shown: 802 × 1134 pixels on A4 fit at
    // 97.0038 dpi, which shows as 97, and need 98.
    double wholeDpiToFit = 0;
};

// The resolutions of an image of widthPx × heightPx pixels printed widthCm
// wide and heightCm high. Each side's resolution is its pixels over its
// inches, widthPx / (widthCm / 2.54), in doubles; margin and crop are worked
// out from the exact resolutions, a side printing pixels / dpi * 2.54 cm,
// and halved for the two ends of the side. Empty when a size is not a
// finite number above zero, or a resolution or a leftover is not finite or
// not above zero.
std::optional<PrintFit> printFit(double widthPx, double heightPx, double widthCm, double heightCm);

// printFit of four entries as a person typed them, read with the given
// separators. Empty when an entry is not a number or reads beyond the range
// of a double, and where printFit is.
std::optional<PrintFit> printFitOfEntries(QStringView heightPx, QStringView widthPx, QStringView widthCm,
                                          QStringView heightCm, Separators separators);

// A format's sides in millimetres as an image of widthPx × heightPx lies:
// its long side across for a landscape image (wider than high); any other
// image, and one whose sizes are not numbers (0, NaN), gets the format as
// listed. Empty for "Personalizzato".
struct FormatSides
{
    int widthMm = 0;
    int heightMm = 0;
};
std::optional<FormatSides> formatSidesForImage(const PrintFormat &format, double widthPx, double heightPx);

// printFit for a format turned to the image. Empty for "Personalizzato" and
// where printFit is.
std::optional<PrintFit> printFitInFormat(const PrintFormat &format, double widthPx, double heightPx);

} // namespace dimvaro
