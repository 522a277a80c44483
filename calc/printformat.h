#pragma once

// The resolution for a print: an image's size in pixels and a print size in
// centimetres give the resolution the image prints at, with a word on how
// good that is, and the print sizes come from a list of formats.

#include "conversions.h"

#include <QString>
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

// A format's sides as the image lies, in centimetres.
struct FormatSize
{
    int widthMm = 0;
    int heightMm = 0;
    QString width;  // centimetres, with the decimal separator where a side
    QString height; // is not whole: "29,7", "21"
};

// The format turned to the image: a landscape image (wider than high)
// gets the format's long side as width, any other image the format as
// listed, and so does an image whose sizes do not both read as numbers.
// Empty for "Personalizzato", which has no sides.
std::optional<FormatSize> formatForImage(const PrintFormat &format, QStringView widthPx,
                                         QStringView heightPx, Separators separators);

// The verdicts on a resolution, from the lowest: below 100 dpi, from 100,
// from 200, from 300.
inline constexpr QStringView verdictInsufficient = u"insufficiente";
inline constexpr QStringView verdictSufficient = u"sufficiente";
inline constexpr QStringView verdictGood = u"buona";
inline constexpr QStringView verdictExcellent = u"ottima";

// A resolution as shown and the verdict on it.
struct Resolution
{
    // Dots per inch to two decimals at most, an exact half of the 15-digit
    // decimal value away from zero (as for centimetres), with the decimal
    // separator, no grouping and no separator left at the end: "381",
    // "338,67".
    QString dpi;
    // One of the verdict words, judged on the resolution as shown, so that
    // "100" (from 99.996) is sufficient.
    QString verdict;
};

enum class Side { Width, Height };

// What is left over along one side of the print, the image centred on it:
// a margin, or a part cut off, at each of that side's two ends.
struct Leftover
{
    Side side;
    // Centimetres at each end, half of all that is left over along the
    // side; two decimals at most, as for the resolution: "0,75".
    QString centimetres;
};

// The two ways an image can go on a print of other proportions.
struct PrintResolution
{
    // The whole image inside the print: the larger of the two per-side
    // resolutions. The side whose resolution it is fills the print; on the
    // other the image falls short of it by the margin.
    Resolution fit;
    // The image covering the whole print: the smaller of the two. The side
    // whose resolution it is fills the print; on the other the image runs
    // past it and the crop is cut off.
    Resolution cover;
    // Empty when the proportions are the same, that is when the two
    // resolutions show the same, or when the leftover at each end shows as
    // 0.
    std::optional<Leftover> margin;
    std::optional<Leftover> crop;
};

// The resolution to write for an image to fit a print, from the exact
// resolution at which it fits: whole dots per inch, which every field of
// every format holds, rounded up so that the image still fits. A value
// within a hair above a whole number (102.9999999999 from the arithmetic
// of 103) is that number.
double wholeDotsPerInchToFit(double fitDotsPerInch);

// The resolutions of an image of heightPx × widthPx pixels printed widthCm
// wide and heightCm high. Each side's resolution is its pixels over its
// inches, widthPx / (widthCm / 2.54), in doubles; margin and crop are worked
// out from the exact resolutions, a side printing pixels / dpi * 2.54 cm,
// and halved for the two ends of the side.
// Empty when an entry is not a number or reads beyond the range of a double,
// a size is zero or negative, a per-side resolution is not a finite number
// above zero, or a margin or crop is not finite. A value within a hair of
// the largest double, whose 15-digit form reads beyond it, has no text and
// fails the command too.
std::optional<PrintResolution> pixelsToDotsPerInch(QStringView heightPx, QStringView widthPx,
                                                   QStringView widthCm, QStringView heightCm,
                                                   Separators separators);

// The same work on numbers, for a list of images: what the verdicts are,
// which resolutions an image prints at in a format, and what is left over
// on each side. Formatting the numbers for a person is the caller's.

enum class Verdict { Insufficient, Sufficient, Good, Excellent };

// The verdict's word: one of the constants above.
QStringView verdictWord(Verdict verdict);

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
};

// The resolutions of an image of widthPx × heightPx pixels printed widthCm
// wide and heightCm high, worked out as pixelsToDotsPerInch does. Empty when
// a size is not a finite number above zero, or a resolution or a leftover
// is not finite or not above zero.
std::optional<PrintFit> printFit(double widthPx, double heightPx, double widthCm, double heightCm);

// A format's sides in millimetres as an image of widthPx × heightPx lies:
// its long side across for a landscape image. Empty for "Personalizzato".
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
