/*
 * Qt Test cases for the print-size arithmetic: turning image pixels and print centimetres into a
 * fit and a cover resolution, their verdicts, the leftover at each end of one side, a listed
 * format's sides turned to the image, and the whole resolution at which the image fits. The
 * entry-level tests feed text to printFitOfEntries and readEntries, and each table written with
 * the point runs again with the comma through inLocale. The number-level tests call printFit,
 * verdictOn and printFitInFormat directly. The helpers shown, leftoverText and verdictNamed turn
 * results into the two-decimal strings and verdicts the tables name, so every comparison is made
 * on what a person would see. printFitAsShown reuses the resolutions table, so both levels must
 * show the same output for the same sizes.
 */
#include "entries.h"
#include "printformat.h"
#include "printsize.h"
#include "separators.h"

#include <QHash>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace dimvaro;

// Tables are written with the point; each case also runs with the comma as
// the decimal separator, where the same result must come out with a comma.
static QString inLocale(QString text, QChar decimal)
{
    // Every point becomes a comma, so a table cell must never use the point for grouping; "29.7"
    // turns into "29,7" and "1e200" stays as it is.
    return decimal == u',' ? text.replace(u'.', u',') : text;
}

// A leftover as the tables write it, the centimetres at each end of the
// side to two decimals: "width 0.75", "height 1.14", or "" for none.
static QString leftoverText(const std::optional<SideLeftover> &leftover, Separators separators = pointSeparators)
{
    // An empty optional gives the empty string, which is what the "" cells of the tables mean.
    if (!leftover)
        return {};
    // The side word comes first, then the per-side centimetres in the same separators as the
    // table, e.g. Side::Height with 0.6 gives "height 0.6".
    return (leftover->side == Side::Width ? QStringLiteral("width ") : QStringLiteral("height "))
        + *shortTwoDecimals(leftover->centimetresPerSide, separators);
}

// The verdict a table names.
static Verdict verdictNamed(const QString &name)
{
    static const QHash<QString, Verdict> verdicts{{u"insufficiente"_qs, Verdict::Insufficient},
                                                  {u"sufficiente"_qs, Verdict::Sufficient},
                                                  {u"buona"_qs, Verdict::Good},
                                                  {u"ottima"_qs, Verdict::Excellent}};
    // An unknown name gives Verdict(-1) instead of QHash's default Verdict(), so a misspelt cell
    // cannot fall back to whichever verdict is zero.
    return verdicts.value(name, Verdict(-1));
}

// A resolution to two decimals, as a person is shown it.
static QString shown(double dpi, Separators separators = pointSeparators)
{
    // A value shortTwoDecimals cannot format shows as "(none)", so the comparison fails with
    // readable text instead of touching an empty optional.
    return shortTwoDecimals(dpi, separators).value_or(u"(none)"_qs);
}

// A linear search by exact name over printFormats(); with no match it returns nullptr, which every
// caller checks with QVERIFY before using it.
static const PrintFormat *formatNamed(QStringView name)
{
    for (const PrintFormat &format : printFormats()) {
        if (format.name == name)
            return &format;
    }
    return nullptr;
}

// The slots come in three groups: entries typed as text, the same arithmetic on plain doubles, and
// the whole resolution to write; each *_data slot fills the rows its namesake runs.
class TestPrintFormat : public QObject
{
    Q_OBJECT

private slots:
    void resolutions_data();
    void resolutions();
    void verdicts_data();
    void verdicts();
    void fails_data();
    void fails();
    void commaReadsGroupedPixels();
    void formats_data();
    void formats();
    void aSeriesHalvesFromA0();
    void formatForImage_data();
    void formatForImage();
    void customHasNoSides();

    // From here the tests skip text reading and pass doubles; printFit takes the width in pixels
    // before the height.
    void printFitAsShown_data();
    void printFitAsShown();
    void verdictsAsNumbers_data();
    void verdictsAsNumbers();
    void leftoversPerSide_data();
    void leftoversPerSide();
    void printFitFails_data();
    void printFitFails();
    void formatSides_data();
    void formatSides();

    // These check wholeDpiToFit against arithmetic done outside the program, in long double or in
    // whole numbers.
    void wholeDpiToFit_data();
    void wholeDpiToFit();
    void wholeDpiFitsEveryFormat();
};

void TestPrintFormat::resolutions_data()
{
    // The column order, height px, width px, width cm, height cm, is the argument order of
    // printFitOfEntries below.
    QTest::addColumn<QString>("heightPx");
    QTest::addColumn<QString>("widthPx");
    QTest::addColumn<QString>("widthCm");
    QTest::addColumn<QString>("heightCm");
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QString>("fitVerdict");
    QTest::addColumn<QString>("cover");
    QTest::addColumn<QString>("coverVerdict");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("crop");

    // 4500 px over 30 cm is 4500 / 30 × 2.54 = 381 dpi, and 3000 over 20 is also 381, so fit and
    // cover agree and neither side has a leftover.
    QTest::newRow("same proportions") << "3000" << "4500" << "30" << "20"
                                      << "381" << "ottima" << "381" << "ottima" << "" << "";
    QTest::newRow("proportions a hair apart show the same")
        << "300000" << "450001" << "3000" << "2000" << "381" << "ottima" << "381" << "ottima" << "" << "";
    // The width needs 1950 / 21 × 2.54 = 235.86 dpi and the height 2970 / 29.7 × 2.54 = 254; fit
    // takes the larger, cover the smaller. At 254 the width prints 19.5 cm, 1.5 short, 0.75 per
    // end; at 235.86 the height prints 31.99 cm, 2.29 over, 1.14 per end.
    QTest::newRow("taller image: width margin, height crop")
        << "2970" << "1950" << "21" << "29.7" << "254" << "buona" << "235.86" << "buona"
        << "width 0.75" << "height 1.14";
    // The width needs 4000 / 30 × 2.54 = 338.67 dpi and the height 381. At 381 the width prints
    // 26.67 of 30 cm, 1.67 per end; at 338.67 the height prints 22.5 of 20, 1.25 cut at each end.
    QTest::newRow("wider image: height margin, width crop")
        << "3000" << "4000" << "30" << "20" << "381" << "ottima" << "338.67" << "ottima"
        << "width 1.67" << "height 1.25";
    QTest::newRow("landscape on landscape A4")
        << "4000" << "6000" << "29.7" << "21" << "513.13" << "ottima" << "483.81" << "ottima"
        << "height 0.6" << "width 0.9";
    // 6000 px on 21 cm needs 725.71 dpi; at that the 4000 px print 14 cm of 29.7, leaving 15.7,
    // 7.85 at each end.
    QTest::newRow("landscape image on portrait A4")
        << "4000" << "6000" << "21" << "29.7" << "725.71" << "ottima" << "342.09" << "ottima"
        << "height 7.85" << "width 11.78";
    QTest::newRow("portrait image on landscape A4")
        << "6000" << "4000" << "29.7" << "21" << "725.71" << "ottima" << "342.09" << "ottima"
        << "width 7.85" << "height 11.78";
    // 254 dpi and 195.38 dpi fall either side of the 200 threshold, so the two verdicts differ.
    QTest::newRow("verdicts differ") << "1000" << "1000" << "10" << "13"
                                     << "254" << "buona" << "195.38" << "sufficiente" << "height 1.5" << "width 1.5";
    // 0.01 cm of margin and 0.015 cut off in all: a hundredth at each end
    // once rounded, the half of a hundredth away from zero.
    QTest::newRow("leftovers a hundredth") << "4000" << "6000" << "30" << "20.01"
                                           << "508" << "ottima" << "507.75" << "ottima" << "height 0.01" << "width 0.01";
    // 0.008 cm of margin in all is 0.004 at each end, which shows as 0.
    QTest::newRow("margin under half a hundredth at each end")
        << "4000" << "6000" << "30" << "20.008" << "508" << "ottima" << "507.8" << "ottima" << "" << "width 0.01";
    // At the fit of 2542.54 dpi the 1000 px print 0.999 cm of 1, so 0.0005 per end rounds to 0 and
    // the margin is empty.
    QTest::newRow("leftovers show as 0") << "1001" << "1000" << "1" << "1"
                                         << "2542.54" << "ottima" << "2540" << "ottima" << "" << "";
    // Fractional pixel counts are accepted: 0.5 px on 1 cm is 0.5 / 1 × 2.54 = 1.27 dpi.
    QTest::newRow("fractions of pixels") << "0.5" << "0.5" << "1" << "1"
                                         << "1.27" << "insufficiente" << "1.27" << "insufficiente" << "" << "";
    // Huge sizes whose ratio is ordinary still give a result: 1e200 px over 1e200 cm is 2.54 dpi.
    QTest::newRow("huge sizes") << "1e200" << "1e200" << "1e200" << "1e200"
                                << "2.54" << "insufficiente" << "2.54" << "insufficiente" << "" << "";
}

void TestPrintFormat::resolutions()
{
    QFETCH(QString, heightPx);
    QFETCH(QString, widthPx);
    QFETCH(QString, widthCm);
    QFETCH(QString, heightCm);
    QFETCH(QString, fit);
    QFETCH(QString, fitVerdict);
    QFETCH(QString, cover);
    QFETCH(QString, coverVerdict);
    QFETCH(QString, margin);
    QFETCH(QString, crop);

    // Each row runs under both separators; separatorsFor gives the set used both to read the
    // entries and to format the output.
    for (QChar decimal : {u'.', u','}) {
        const Separators separators = separatorsFor(decimal);
        const auto result = printFitOfEntries(inLocale(heightPx, decimal), inLocale(widthPx, decimal),
                                              inLocale(widthCm, decimal), inLocale(heightCm, decimal), separators);
        // QVERIFY returns from the test on failure, so the dereferences below never reach an empty
        // result.
        QVERIFY(result);
        QCOMPARE(shown(result->fitDpi, separators), inLocale(fit, decimal));
        QCOMPARE(result->fitVerdict, verdictNamed(fitVerdict));
        QCOMPARE(shown(result->coverDpi, separators), inLocale(cover, decimal));
        QCOMPARE(result->coverVerdict, verdictNamed(coverVerdict));
        QCOMPARE(leftoverText(result->margin, separators), inLocale(margin, decimal));
        QCOMPARE(leftoverText(result->crop, separators), inLocale(crop, decimal));
    }
}

void TestPrintFormat::verdicts_data()
{
    // A square image on a square print: one resolution, judged as shown.
    QTest::addColumn<QString>("pixels");
    QTest::addColumn<QString>("centimetres");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("verdict");

    // 254 cm is 100 inches, so 9999 px gives 99.99 dpi, just under the 100 threshold.
    QTest::newRow("99.99") << "9999" << "254" << "99.99" << "insufficiente";
    // 2540 cm is 1000 inches, so 99994 px is 99.994 dpi; the verdict follows the shown 99.99, not
    // the next whole number.
    QTest::newRow("99.994 shows 99.99") << "99994" << "2540" << "99.99" << "insufficiente";
    QTest::newRow("99.996 shows 100") << "99996" << "2540" << "100" << "sufficiente";
    QTest::newRow("100") << "10000" << "254" << "100" << "sufficiente";
    QTest::newRow("100 from an inch") << "1000" << "25.4" << "100" << "sufficiente";
    QTest::newRow("199.99") << "19999" << "254" << "199.99" << "sufficiente";
    QTest::newRow("200") << "20000" << "254" << "200" << "buona";
    QTest::newRow("299.99") << "29999" << "254" << "299.99" << "buona";
    // 299.995 rounds away from zero to 300 when shown, and that shown value earns the top verdict.
    QTest::newRow("299.995 shows 300, half away from zero") << "299995" << "2540" << "300" << "ottima";
    QTest::newRow("300") << "30000" << "254" << "300" << "ottima";
}

void TestPrintFormat::verdicts()
{
    QFETCH(QString, pixels);
    QFETCH(QString, centimetres);
    QFETCH(QString, dpi);
    QFETCH(QString, verdict);

    for (QChar decimal : {u'.', u','}) {
        // Pixel cells carry no point, so only the centimetres need turning, e.g. "25.4" to "25,4".
        const QString cm = inLocale(centimetres, decimal);
        const auto result = printFitOfEntries(pixels, pixels, cm, cm, separatorsFor(decimal));
        QVERIFY(result);
        QCOMPARE(shown(result->fitDpi, separatorsFor(decimal)), inLocale(dpi, decimal));
        QCOMPARE(result->fitVerdict, verdictNamed(verdict));
        QCOMPARE(shown(result->coverDpi, separatorsFor(decimal)), inLocale(dpi, decimal));
        QCOMPARE(result->coverVerdict, verdictNamed(verdict));
        // A square image on a square print needs no margin and nothing cut off.
        QVERIFY(!result->margin);
        QVERIFY(!result->crop);
    }
}

void TestPrintFormat::fails_data()
{
    QTest::addColumn<QString>("heightPx");
    QTest::addColumn<QString>("widthPx");
    QTest::addColumn<QString>("widthCm");
    QTest::addColumn<QString>("heightCm");

    // Each row below must give no result under both separators.
    QTest::newRow("empty height") << "" << "4000" << "30" << "20";
    QTest::newRow("empty print height") << "3000" << "4000" << "30" << "";
    QTest::newRow("letters") << "3000" << "quattromila" << "30" << "20";
    // Under the comma the lone "." becomes a lone ",", which must fail too.
    QTest::newRow("lone separator") << "3000" << "4000" << "." << "20";
    QTest::newRow("zero pixels") << "0" << "4000" << "30" << "20";
    QTest::newRow("negative pixels") << "3000" << "-4000" << "30" << "20";
    QTest::newRow("zero centimetres") << "3000" << "4000" << "0" << "20";
    QTest::newRow("negative centimetres") << "3000" << "4000" << "30" << "-20";
    // "-0" is refused like zero, even though it compares equal to it.
    QTest::newRow("minus zero") << "3000" << "4000" << "-0" << "20";
    // 1e999 lies beyond the largest double and cannot be read.
    QTest::newRow("too large to read") << "3000" << "4000" << "30" << "1e999";
    QTest::newRow("reads as zero") << "1e-999" << "4000" << "30" << "20";
    // 1e300 px over 1e-300 cm gives a resolution beyond any double.
    QTest::newRow("infinite resolution") << "1e300" << "1e300" << "1e-300" << "1e-300";
    QTest::newRow("resolution below the smallest double") << "1e-300" << "1e-300" << "1e300" << "1e300";
    // The height needs 2.54e300 dpi and the width 2.54e-300; at that cover resolution the height
    // would print about 1e600 cm, so the crop cannot be a double.
    QTest::newRow("infinite crop") << "1e300" << "1e-300" << "1" << "1";
}

void TestPrintFormat::fails()
{
    QFETCH(QString, heightPx);
    QFETCH(QString, widthPx);
    QFETCH(QString, widthCm);
    QFETCH(QString, heightCm);
    for (QChar decimal : {u'.', u','}) {
        QVERIFY(!printFitOfEntries(inLocale(heightPx, decimal), inLocale(widthPx, decimal),
                                   inLocale(widthCm, decimal), inLocale(heightCm, decimal), separatorsFor(decimal)));
    }
}

// The two pixel entries use the point for grouping, which the comma separators allow.
void TestPrintFormat::commaReadsGroupedPixels()
{
    // Under the comma "4.000" is four thousand pixels, and "29.7" typed out
    // of habit is still 29.7 cm.
    const auto result = printFitOfEntries(u"4.000", u"6.000", u"29.7", u"21", commaSeparators);
    QVERIFY(result);
    // These match the "landscape on landscape A4" row, shown with the comma.
    QCOMPARE(shown(result->fitDpi, commaSeparators), u"513,13");
    QCOMPARE(shown(result->coverDpi, commaSeparators), u"483,81");
    QCOMPARE(leftoverText(result->margin, commaSeparators), u"height 0,6");
}

void TestPrintFormat::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("widthMm");
    QTest::addColumn<int>("heightMm");
    QTest::addColumn<int>("position"); // in the list, after "Personalizzato"

    // Position 0 is the custom entry, so listed formats start at 1.
    int position = 1;
    const QList<std::pair<int, int>> photo{{9, 13},  {10, 15}, {13, 18}, {15, 20}, {18, 24},
                                           {20, 25}, {20, 30}, {24, 30}, {30, 40}, {30, 45},
                                           {40, 50}, {40, 60}, {50, 70}, {60, 90}, {70, 100}};
    for (const auto &[w, h] : photo) {
        // The names use the multiplication sign, not the letter x, and formatNamed matches names
        // exactly.
        const QString name = QStringLiteral("%1×%2").arg(w).arg(h);
        // Photo sizes are listed in centimetres and stored in millimetres, smaller side as width.
        QTest::newRow(qPrintable(name)) << name << w * 10 << h * 10 << position++;
    }
    QTest::newRow("A6") << "A6" << 105 << 148 << position++;
    QTest::newRow("A5") << "A5" << 148 << 210 << position++;
    QTest::newRow("A4") << "A4" << 210 << 297 << position++;
    QTest::newRow("A3") << "A3" << 297 << 420 << position++;
    QTest::newRow("A2") << "A2" << 420 << 594 << position++;
    QTest::newRow("A1") << "A1" << 594 << 841 << position++;
    QTest::newRow("A0") << "A0" << 841 << 1189 << position++;
}

void TestPrintFormat::formats()
{
    QFETCH(QString, name);
    QFETCH(int, widthMm);
    QFETCH(int, heightMm);
    QFETCH(int, position);

    const auto all = printFormats();
    // One custom entry, 15 photo sizes and the seven sizes from A6 to A0: 23 in all.
    QCOMPARE(all.size(), std::size_t(1 + 15 + 7));
    QCOMPARE(all.front().name, u"Personalizzato");
    QVERIFY(all.front().isCustom());
    // position counts from the front of the whole list, custom entry included.
    const PrintFormat &format = all[std::size_t(position)];
    QCOMPARE(format.name, name);
    QCOMPARE(format.widthMm, widthMm);
    QCOMPARE(format.heightMm, heightMm);
    QVERIFY(!format.isCustom());
}

void TestPrintFormat::aSeriesHalvesFromA0()
{
    // A0 is a square metre to the millimetre; each next size is the one
    // before cut in half across its long side, rounded down to the millimetre.
    const PrintFormat *a0 = formatNamed(u"A0");
    QVERIFY(a0);
    // 841 × 1189 = 999949 mm², 51 short of a square metre.
    QVERIFY(std::abs(a0->widthMm * a0->heightMm - 1'000'000) < 100);
    const PrintFormat *larger = a0;
    for (const char16_t *name : {u"A1", u"A2", u"A3", u"A4", u"A5", u"A6"}) {
        const PrintFormat *format = formatNamed(name);
        QVERIFY(format);
        QCOMPARE(format->heightMm, larger->widthMm);
        // Integer division rounds down as the series does: 1189 / 2 = 594 for A1, 841 / 2 = 420
        // for A2, and so on to 210 / 2 = 105 for A6.
        QCOMPARE(format->widthMm, larger->heightMm / 2);
        larger = format;
    }
}

// Here width comes before height; the expected sides are turned to the image's orientation, and a
// square or unreadable image keeps the format as listed, portrait.
void TestPrintFormat::formatForImage_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("widthPx");
    QTest::addColumn<QString>("heightPx");
    QTest::addColumn<int>("widthMm");
    QTest::addColumn<int>("heightMm");

    QTest::newRow("A4, landscape image") << "A4" << "6000" << "4000" << 297 << 210;
    QTest::newRow("A4, portrait image") << "A4" << "4000" << "6000" << 210 << 297;
    QTest::newRow("A4, square image as listed") << "A4" << "5000" << "5000" << 210 << 297;
    QTest::newRow("A4, no image") << "A4" << "" << "" << 210 << 297;
    QTest::newRow("A4, one side not a number") << "A4" << "6000" << "x" << 210 << 297;
    QTest::newRow("A0, landscape") << "A0" << "14043" << "9933" << 1189 << 841;
    QTest::newRow("A6, portrait") << "A6" << "1240" << "1748" << 105 << 148;
    QTest::newRow("10×15, landscape") << "10×15" << "1800" << "1200" << 150 << 100;
    // A single pixel more in width is enough to turn the format to landscape.
    QTest::newRow("70×100, a pixel wider") << "70×100" << "1001" << "1000" << 1000 << 700;
    // Fractional pixels count as they are: 2.5 wide by 2.25 high is landscape.
    QTest::newRow("9×13, fractional pixels") << "9×13" << "2.5" << "2.25" << 130 << 90;
}

// A format turned to the image whose sizes a person typed: pixels that are
// no numbers leave it as listed.
void TestPrintFormat::formatForImage()
{
    QFETCH(QString, format);
    QFETCH(QString, widthPx);
    QFETCH(QString, heightPx);
    QFETCH(int, widthMm);
    QFETCH(int, heightMm);

    const PrintFormat *listed = formatNamed(format);
    QVERIFY(listed);
    for (QChar decimal : {u'.', u','}) {
        // readEntries<2> needs both entries to read; if either fails, both sides go in as 0, which
        // must leave the format as listed.
        const auto pixels = readEntries<2>({inLocale(widthPx, decimal), inLocale(heightPx, decimal)},
                                           separatorsFor(decimal));
        const auto sides = formatSidesForImage(*listed, pixels ? (*pixels)[0] : 0.0, pixels ? (*pixels)[1] : 0.0);
        QVERIFY(sides);
        QCOMPARE(sides->widthMm, widthMm);
        QCOMPARE(sides->heightMm, heightMm);
    }
}

void TestPrintFormat::customHasNoSides()
{
    const PrintFormat &custom = printFormats().front();
    // The custom entry has no sides of its own, whatever the image.
    QVERIFY(!formatSidesForImage(custom, 6000, 4000));
}

// The numbers give what the page shows from the same entries: the same
// resolutions, verdicts and leftovers on each side.
void TestPrintFormat::printFitAsShown_data()
{
    // The same rows as resolutions, now given as numbers instead of typed text.
    resolutions_data();
}

void TestPrintFormat::printFitAsShown()
{
    QFETCH(QString, heightPx);
    QFETCH(QString, widthPx);
    QFETCH(QString, widthCm);
    QFETCH(QString, heightCm);
    QFETCH(QString, fit);
    QFETCH(QString, fitVerdict);
    QFETCH(QString, cover);
    QFETCH(QString, coverVerdict);
    QFETCH(QString, margin);
    QFETCH(QString, crop);

    const auto result = printFit(widthPx.toDouble(), heightPx.toDouble(), widthCm.toDouble(), heightCm.toDouble());
    QVERIFY(result);
    QCOMPARE(shown(result->fitDpi), fit);
    QCOMPARE(result->fitVerdict, verdictNamed(fitVerdict));
    QCOMPARE(shown(result->coverDpi), cover);
    QCOMPARE(result->coverVerdict, verdictNamed(coverVerdict));
    // Each side's leftover, as the page shows it.
    QCOMPARE(leftoverText(result->margin), margin);
    QCOMPARE(leftoverText(result->crop), crop);
}

void TestPrintFormat::verdictsAsNumbers_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QString>("verdict");

    // These rows expect verdictOn to judge the value as shown to two decimals: 99.994 stays below
    // 100, while 99.995 and 99.996 count as 100.
    QTest::newRow("99.994 shows 99.99") << 99.994 << "insufficiente";
    QTest::newRow("99.996 shows 100") << 99.996 << "sufficiente";
    QTest::newRow("99.995 shows 100, half away from zero") << 99.995 << "sufficiente";
    QTest::newRow("199.99") << 199.99 << "sufficiente";
    QTest::newRow("200") << 200.0 << "buona";
    QTest::newRow("299.995 shows 300") << 299.995 << "ottima";
    QTest::newRow("far below") << 1.27 << "insufficiente";
    QTest::newRow("far above") << 1e300 << "ottima";
}

void TestPrintFormat::verdictsAsNumbers()
{
    QFETCH(double, dpi);
    QFETCH(QString, verdict);
    QCOMPARE(verdictOn(dpi), verdictNamed(verdict));
}

void TestPrintFormat::leftoversPerSide_data()
{
    QTest::addColumn<double>("widthPx");
    QTest::addColumn<double>("heightPx");
    QTest::addColumn<double>("widthCm");
    QTest::addColumn<double>("heightCm");
    QTest::addColumn<QString>("margin"); // per side, the image centred
    QTest::addColumn<QString>("crop");

    QTest::newRow("taller image") << 1950.0 << 2970.0 << 21.0 << 29.7 << "width 0.75" << "height 1.14";
    QTest::newRow("wider image") << 4000.0 << 3000.0 << 30.0 << 20.0 << "width 1.67" << "height 1.25";
    QTest::newRow("same proportions") << 4500.0 << 3000.0 << 30.0 << 20.0 << "" << "";
    // 6000 px on 30 cm needs 508 dpi, and at that the 4000 px print 20 cm of 20.01, 0.005 per end,
    // shown rounded to 0.01.
    QTest::newRow("a hundredth in all, a half of it rounded up per side")
        << 6000.0 << 4000.0 << 30.0 << 20.01 << "height 0.01" << "width 0.01";
    QTest::newRow("shows as 0 per side") << 1000.0 << 1001.0 << 1.0 << 1.0 << "" << "";
}

void TestPrintFormat::leftoversPerSide()
{
    QFETCH(double, widthPx);
    QFETCH(double, heightPx);
    QFETCH(double, widthCm);
    QFETCH(double, heightCm);
    QFETCH(QString, margin);
    QFETCH(QString, crop);

    const auto result = printFit(widthPx, heightPx, widthCm, heightCm);
    QVERIFY(result);
    QCOMPARE(leftoverText(result->margin), margin);
    QCOMPARE(leftoverText(result->crop), crop);
}

void TestPrintFormat::printFitFails_data()
{
    QTest::addColumn<double>("widthPx");
    QTest::addColumn<double>("heightPx");
    QTest::addColumn<double>("widthCm");
    QTest::addColumn<double>("heightCm");

    const double inf = std::numeric_limits<double>::infinity();
    // Each row must give no result at all.
    QTest::newRow("no pixels") << 0.0 << 100.0 << 10.0 << 10.0;
    QTest::newRow("negative size") << 100.0 << 100.0 << -10.0 << 10.0;
    QTest::newRow("not a number") << std::nan("") << 100.0 << 10.0 << 10.0;
    QTest::newRow("infinite pixels") << inf << 100.0 << 10.0 << 10.0;
    // 1e-320 cm is below the smallest normal double, and 100 px over it overflows to an infinite
    // resolution.
    QTest::newRow("a tiny print: infinite resolution") << 100.0 << 100.0 << 1e-320 << 10.0;
    // 1e-320 px over 1e300 cm underflows to no resolution.
    QTest::newRow("a tiny image on a huge print: no resolution") << 1e-320 << 1.0 << 1e300 << 10.0;
}

void TestPrintFormat::printFitFails()
{
    QFETCH(double, widthPx);
    QFETCH(double, heightPx);
    QFETCH(double, widthCm);
    QFETCH(double, heightCm);
    QVERIFY(!printFit(widthPx, heightPx, widthCm, heightCm));
}

void TestPrintFormat::formatSides_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("widthPx");
    QTest::addColumn<double>("heightPx");
    QTest::addColumn<int>("widthMm");
    QTest::addColumn<int>("heightMm");

    QTest::newRow("A4, landscape image") << "A4" << 6000.0 << 4000.0 << 297 << 210;
    QTest::newRow("A4, portrait image") << "A4" << 4000.0 << 6000.0 << 210 << 297;
    QTest::newRow("A4, square image as listed") << "A4" << 5000.0 << 5000.0 << 210 << 297;
    QTest::newRow("20×30, landscape") << "20×30" << 3000.0 << 2000.0 << 300 << 200;
}

void TestPrintFormat::formatSides()
{
    QFETCH(QString, format);
    QFETCH(double, widthPx);
    QFETCH(double, heightPx);
    QFETCH(int, widthMm);
    QFETCH(int, heightMm);

    // The listed format is turned by the image, then its sides in millimetres are checked.
    const PrintFormat *listed = formatNamed(format);
    QVERIFY(listed);
    const auto sides = formatSidesForImage(*listed, widthPx, heightPx);
    QVERIFY(sides);
    QCOMPARE(sides->widthMm, widthMm);
    QCOMPARE(sides->heightMm, heightMm);
    // The resolutions in the format are those of its sides as the image lies.
    const auto inFormat = printFitInFormat(*listed, widthPx, heightPx);
    // Millimetres become centimetres by / 10.0 so that printFit sees the same print as
    // printFitInFormat.
    const auto bySides = printFit(widthPx, heightPx, widthMm / 10.0, heightMm / 10.0);
    QVERIFY(inFormat && bySides);
    QCOMPARE(inFormat->fitDpi, bySides->fitDpi);
    QCOMPARE(inFormat->coverDpi, bySides->coverDpi);
    // The custom entry gives neither sides nor a fit.
    QVERIFY(!formatSidesForImage(printFormats().front(), widthPx, heightPx));
    QVERIFY(!printFitInFormat(printFormats().front(), widthPx, heightPx));
}

// The whole resolution to write is worked out from the exact sizes, not
// from the resolution as shown: at it, both sides print within the print,
// and one whole dot per inch less would not.
void TestPrintFormat::wholeDpiToFit_data()
{
    QTest::addColumn<double>("widthPx");
    QTest::addColumn<double>("heightPx");
    QTest::addColumn<double>("widthCm");
    QTest::addColumn<double>("heightCm");
    QTest::addColumn<double>("whole");

    // 97.0038 dpi shows as 97 (two decimals: 97,00), and needs 98.
    QTest::newRow("just above a whole number, shown whole") << 802.0 << 1134.0 << 21.0 << 29.7 << 98.0;
    // 102.6286 shows 102.63: 103.
    QTest::newRow("a fraction rounds up") << 1061.0 << 1500.0 << 26.26 << 40.0 << 103.0;
    // 127 exactly, 127.00000000000001 in the arithmetic.
    QTest::newRow("exactly whole: 1050 px over 21 cm") << 1050.0 << 1485.0 << 21.0 << 29.7 << 127.0;
    QTest::newRow("exactly whole, the height deciding") << 100.0 << 1485.0 << 21.0 << 29.7 << 127.0;
    // 2000 px over 21 cm is 241.9048; the height, 3000 over 29.7, 256.5657.
    QTest::newRow("the taller side decides") << 2000.0 << 3000.0 << 21.0 << 29.7 << 257.0;
    // 1000.01 px over 10 cm: 254.002540..., just above 254.
    QTest::newRow("a hundredth of a pixel above") << 1000.01 << 10.0 << 10.0 << 10.0 << 255.0;
    // 1 px over 50 cm is about 0.05 dpi, yet the whole resolution is at least 1.
    QTest::newRow("below one") << 1.0 << 1.0 << 50.0 << 50.0 << 1.0;
    // 1000 / 25.4000001 × 2.54 is 99.9999996 dpi; at 100, 1000 px print exactly 25.4 cm, inside
    // 25.4000001, and 99 would not fit.
    QTest::newRow("a size typed with many decimals") << 1000.0 << 1000.0 << 25.4000001 << 25.4000001 << 100.0;
    // The width needs 6000 / 29.7 × 2.54 = 513.13 dpi and the height 483.81, so the whole value is
    // 514.
    QTest::newRow("6000 × 4000 on landscape A4") << 6000.0 << 4000.0 << 29.7 << 21.0 << 514.0;
}

void TestPrintFormat::wholeDpiToFit()
{
    QFETCH(double, widthPx);
    QFETCH(double, heightPx);
    QFETCH(double, widthCm);
    QFETCH(double, heightCm);
    QFETCH(double, whole);

    const auto result = printFit(widthPx, heightPx, widthCm, heightCm);
    QVERIFY(result);
    // The exact whole value is expected, not a nearby one.
    QCOMPARE(result->wholeDpiToFit, whole);
    // Checked in long double, apart from the program's arithmetic: at the
    // whole resolution both sides fit, and a dot per inch less one does not.
    const auto printed = [](double pixels, long double dpi) { return (long double)pixels / dpi * 2.54L; };
    // The 1e-15 relative slack accepts a size only a double's rounding past the print, as in the
    // 127 rows, where 1050 / 21 × 2.54 comes out at 127.00000000000001.
    const auto fits = [&](long double dpi) {
        return printed(widthPx, dpi) <= (long double)widthCm * (1 + 1e-15L)
            && printed(heightPx, dpi) <= (long double)heightCm * (1 + 1e-15L);
    };
    QVERIFY(fits(whole));
    // At 1 there is no smaller positive whole resolution to try.
    if (whole > 1)
        QVERIFY(!fits(whole - 1));
}

// A format's whole resolution is exact for every image: at it the image
// fits, a dot per inch less it does not, checked in whole numbers.
void TestPrintFormat::wholeDpiFitsEveryFormat()
{
    // subspan(1) skips the custom entry at the front, which has no sides.
    for (const PrintFormat &format : printFormats().subspan(1)) {
        // Widths from 600 to 9000 pixels in steps of 37, so many remainders are tried.
        for (int width = 600; width <= 9000; width += 37) {
            // Integer division makes each image a pixel taller than 3:4, e.g. 600 wide gives 801
            // high.
            const int height = width * 4 / 3 + 1;
            const auto fit = printFitInFormat(format, width, height);
            QVERIFY(fit);
            const auto sides = formatSidesForImage(format, width, height);
            // The cast and the comparison after it require wholeDpiToFit to hold a whole number.
            const auto whole = static_cast<long long>(fit->wholeDpiToFit);
            QCOMPARE(double(whole), fit->wholeDpiToFit);
            // pixels / dpi * 25.4 mm <= side  <=>  pixels * 254 <= dpi * side * 10
            const auto fitsAt = [&](long long dpi) {
                // Everything is in long long, so no rounding enters: for 600 × 801 on A4, 600 ×
                // 254 = 152400 needs dpi × 2100 at least that, so 73, and 801 × 254 = 203454 needs
                // dpi × 2970, so 69; 73 fits and 72 does not.
                return width * 254LL <= dpi * sides->widthMm * 10 && height * 254LL <= dpi * sides->heightMm * 10;
            };
            QVERIFY2(fitsAt(whole), qPrintable(QStringLiteral("%1 × %2 on %3").arg(width).arg(height).arg(format.name)));
            QVERIFY2(!fitsAt(whole - 1),
                     qPrintable(QStringLiteral("%1 × %2 on %3").arg(width).arg(height).arg(format.name)));
        }
    }
}

// QTEST_APPLESS_MAIN makes no QApplication, as none of these tests creates a widget.
QTEST_APPLESS_MAIN(TestPrintFormat)
#include "tst_printformat.moc"
