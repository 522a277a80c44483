/*
 * Data-driven tests for the two conversions, centimetresToPixels and pixelsToCentimetres, which
 * read text entries for two sides and a resolution under a set of separators and return an
 * optional result holding rounded texts and one unrounded text. Each test slot has a _data twin
 * that fills a table. The slot fetches that row's columns and runs it twice, once with the point
 * and once with the comma as the decimal separator, using inLocale and separatorsFor. Success rows
 * compare exact output texts, while failure rows only check that the optional is empty.
 */
#include "printsize.h"
#include "separators.h"

#include <QTest>

using namespace dimvaro;

// Tables are written with the point; each case also runs with the comma as
// the decimal separator, where the same result must come out with a comma.
static QString inLocale(QString text, QChar decimal)
{
    // Only points are swapped, so a comma already in the text stays. Under the comma "1,000" is
    // unchanged and would be read as a fraction, which is why the grouped row is skipped in that
    // pass.
    return decimal == u',' ? text.replace(u'.', u',') : text;
}

class TestPrintSize : public QObject
{
    Q_OBJECT

private slots:
    void centimetresToPixels_data();
    void centimetresToPixels();
    void centimetresToPixelsFails_data();
    void centimetresToPixelsFails();
    void commaReadsTheNumberMeant();
    void pixelsToCentimetres_data();
    void pixelsToCentimetres();
    void pixelsToCentimetresFails_data();
    void pixelsToCentimetresFails();
};

void TestPrintSize::centimetresToPixels_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("pixelWidth");
    QTest::addColumn<QString>("pixelHeight");
    // Only the width's unrounded product is checked. It is the text of width / 2.54 * dpi before
    // rounding, and it carries the locale's decimal separator.
    QTest::addColumn<QString>("unroundedWidth");

    QTest::newRow("one inch at 100 dpi") << "2.54" << "2.54" << "100" << "100" << "100" << "100";
    // 2 / 2.54 * 300 = 236.22 rounds to 236, and 3 / 2.54 * 300 = 354.33 rounds to 354.
    QTest::newRow("2 by 3 cm at 300 dpi") << "2" << "3" << "300" << "236" << "354" << "236.220472440945";
    // 1.27 / 2.54 * 1 is exactly 0.5, and a tie goes to the even neighbour, 0. The next two rows
    // give 1.5 to 2 and 2.5 to 2.
    QTest::newRow("half inch at 1 dpi: half to even") << "1.27" << "1.27" << "1" << "0" << "0" << "0.5";
    QTest::newRow("half inch at 3 dpi") << "1.27" << "1.27" << "3" << "2" << "2" << "1.5";
    QTest::newRow("half inch at 5 dpi") << "1.27" << "1.27" << "5" << "2" << "2" << "2.5";
    // The double product lands just above 10.5, but rounding goes by its 15-digit value 10.5, so
    // the tie gives the even 10 rather than 11.
    QTest::newRow("a hair above 10.5 rounds as 10.5") << "0.07" << "0.07" << "381" << "10" << "10" << "10.5";
    // The same rule from below: the 15-digit value is 15.5, so the even neighbour 16 is chosen.
    QTest::newRow("a hair below 15.5 rounds as 15.5") << "0.31" << "0.31" << "127" << "16" << "16" << "15.5";
    // A zero resolution succeeds here with zero pixels, while pixelsToCentimetres refuses it.
    QTest::newRow("no resolution") << "2" << "3" << "0" << "0" << "0" << "0";
    // A negative side is accepted and keeps its sign. The height 1 / 2.54 * 100 = 39.37 gives 39.
    QTest::newRow("negative width") << "-2.54" << "1" << "100" << "-100" << "39" << "-100";
    // 277.44 / 2.54 * 300 = 32768.50 gives 32769, so results are not held to 16 bits.
    QTest::newRow("past 16 bits") << "277.44" << "0" << "300" << "32769" << "0" << "32768.5039370079";
    QTest::newRow("300 cm at 300 dpi") << "300" << "1" << "300" << "35433" << "118" << "35433.0708661417";
    // 99999 in either sign is the largest accepted magnitude. A result of 100000 fails, as in the
    // failure table.
    QTest::newRow("largest") << "2.54" << "-2.54" << "99999" << "99999" << "-99999" << "99999";
    // 1.27 / 2.54 * 199997 = 99998.5 ties to the even 99998, which stays in range.
    QTest::newRow("half below the largest to even") << "1.27" << "-1.27" << "199997" << "99998" << "-99998" << "99998.5";
    // Under the point, the comma is the group separator, so "1,000" reads as 1000.
    QTest::newRow("grouped resolution") << "2.54" << "2.54" << "1,000" << "1000" << "1000" << "1000";
    // 0.254 / 2.54 * 100 = 10, and the height 1 / 2.54 * 100 = 39.37 gives 39.
    QTest::newRow("exponent") << "2.54e-1" << "1" << "1e2" << "10" << "39" << "10";
}

void TestPrintSize::centimetresToPixels()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, dpi);
    QFETCH(QString, pixelWidth);
    QFETCH(QString, pixelHeight);
    QFETCH(QString, unroundedWidth);

    for (QChar decimal : {u'.', u','}) {
        if (decimal == u',' && dpi.contains(u','))
            continue; // grouped with the point's group separator
        const auto size = dimvaro::centimetresToPixels(inLocale(width, decimal), inLocale(height, decimal),
                                                       inLocale(dpi, decimal), separatorsFor(decimal));
        // An empty optional ends the row here, before the result is dereferenced.
        QVERIFY(size);
        // Pixel texts are whole numbers with no separator, so they are compared without inLocale.
        QCOMPARE(size->width, pixelWidth);
        QCOMPARE(size->height, pixelHeight);
        QCOMPARE(size->unroundedWidth, inLocale(unroundedWidth, decimal));
    }
}

void TestPrintSize::centimetresToPixelsFails_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("dpi");

    QTest::newRow("empty width") << "" << "3" << "300";
    QTest::newRow("empty height") << "2" << "" << "300";
    QTest::newRow("empty resolution") << "2" << "3" << "";
    QTest::newRow("not a number") << "2" << "3" << "trecento";
    QTest::newRow("lone minus") << "-" << "3" << "300";
    // 2.54 / 2.54 * 100000 = 100000, one past the largest.
    QTest::newRow("100000 pixels") << "2.54" << "1" << "100000";
    QTest::newRow("-100000 pixels") << "1" << "-2.54" << "100000";
    // 1.27 / 2.54 * 199999 = 99999.5 ties to the even 100000, which is out of range. The next row
    // mirrors this below zero.
    QTest::newRow("half above the largest to even 100000") << "1.27" << "1" << "199999";
    QTest::newRow("half below the smallest to even -100000") << "1" << "-1.27" << "199999";
    // 1e308 / 2.54 * 1e308 overflows a double to infinity.
    QTest::newRow("infinite product") << "1e308" << "1" << "1e308";
    QTest::newRow("too large to read") << "1" << "1e999" << "1";
    // Zero width and height still fail when the resolution cannot be read as a finite number, so
    // no 0 × infinity result is given.
    QTest::newRow("zero times infinity") << "0" << "0" << "1e999";
    // Unlike the zero-resolution success row, a zero width does not save an unreadable resolution.
    QTest::newRow("zero width, resolution too large to read") << "0" << "1" << "1e999";
}

void TestPrintSize::centimetresToPixelsFails()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, dpi);
    for (QChar decimal : {u'.', u','}) {
        QVERIFY(!dimvaro::centimetresToPixels(inLocale(width, decimal), inLocale(height, decimal),
                                              inLocale(dpi, decimal), separatorsFor(decimal)));
    }
}

void TestPrintSize::commaReadsTheNumberMeant()
{
    // With the comma as decimal separator "2,54" is 2.54 cm, and a point
    // typed out of habit still means a fraction.
    for (const char *width : {"2,54", "2.54"}) {
        // Under commaSeparators the height "1.000,5" is 1000.5 with a grouping point, and 1000.5 /
        // 2.54 * 10 = 3939.37 gives 3939. Both widths read as 2.54 and give 10.
        const auto size = dimvaro::centimetresToPixels(QString::fromLatin1(width), u"1.000,5",
                                                       u"10", commaSeparators);
        QVERIFY(size);
        QCOMPARE(size->width, u"10");
        QCOMPARE(size->height, u"3939");
    }
}

void TestPrintSize::pixelsToCentimetres_data()
{
    // The height column comes first here, and the unrounded value checked is the height's.
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("cmHeight");
    QTest::addColumn<QString>("cmWidth");
    QTest::addColumn<QString>("unroundedHeight");

    QTest::newRow("100 px at 100 dpi") << "100" << "100" << "100" << "2.54" << "2.54" << "2.54";
    // 100 / 300 * 2.54 = 0.8467 gives 0.85 at two decimals, and the width 300 / 300 * 2.54 = 2.54.
    QTest::newRow("100 px at 300 dpi") << "100" << "300" << "300" << "0.85" << "2.54" << "0.846666666666667";
    // 500 / 127 * 2.54 = 10 is written "10." (or "10," under the comma), with the separator kept
    // and no decimals.
    QTest::newRow("whole keeps its separator") << "500" << "500" << "127" << "10." << "10." << "10";
    QTest::newRow("one hundredth") << "1" << "1" << "254" << "0.01" << "0.01" << "0.01";
    // 1 / 600 * 2.54 = 0.0042 rounds to no hundredths and is written "0.".
    QTest::newRow("fraction rounds to zero") << "1" << "1" << "600" << "0." << "0." << "0.00423333333333333";
    // 1175 / 100 * 2.54 = 29.845 goes to 29.85, half away from zero, unlike whole pixels. The
    // width 0.0254 gives 0.03.
    QTest::newRow("decimal half away from zero") << "1175" << "1" << "100" << "29.85" << "0.03" << "29.845";
    QTest::newRow("negative") << "-100" << "0" << "100" << "-2.54" << "0." << "-2.54";
    // Pixels may be fractional: 4860.5 * 2.54 = 12345.67 fills the eight characters a centimetre
    // text may take.
    QTest::newRow("eight characters") << "1" << "4860.5" << "1" << "2.54" << "12345.67" << "2.54";
}

void TestPrintSize::pixelsToCentimetres()
{
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QString, dpi);
    QFETCH(QString, cmHeight);
    QFETCH(QString, cmWidth);
    QFETCH(QString, unroundedHeight);

    for (QChar decimal : {u'.', u','}) {
        const auto size = dimvaro::pixelsToCentimetres(inLocale(height, decimal), inLocale(width, decimal),
                                                       inLocale(dpi, decimal), separatorsFor(decimal));
        QVERIFY(size);
        QCOMPARE(size->height, inLocale(cmHeight, decimal));
        QCOMPARE(size->width, inLocale(cmWidth, decimal));
        QCOMPARE(size->unroundedHeight, inLocale(unroundedHeight, decimal));
    }
}

void TestPrintSize::pixelsToCentimetresFails_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("dpi");

    QTest::newRow("empty height") << "" << "100" << "100";
    QTest::newRow("empty width") << "100" << "" << "100";
    QTest::newRow("empty resolution") << "100" << "100" << "";
    // A zero resolution is refused here, though centimetresToPixels accepts it.
    QTest::newRow("zero resolution") << "100" << "100" << "0";
    QTest::newRow("zero over zero") << "0" << "0" << "0";
    QTest::newRow("resolution reads as zero") << "100" << "100" << "0e5";
    // 123456789 * 2.54 = 313580244.06 would need more than eight characters.
    QTest::newRow("nine characters would be cut") << "123456789" << "1" << "1";
    // 1e308 / 1e-308 overflows a double.
    QTest::newRow("infinite product") << "1e308" << "1" << "1e-308";
    QTest::newRow("letters") << "cento" << "100" << "100";
    // Found while hardening: a resolution beyond the range of a double gave
    // 0 cm instead of the failure path.
    QTest::newRow("resolution too large to read") << "1" << "1" << "1e999";
    // Four hundred nines exceed the range of a double, like 1e999.
    QTest::newRow("resolution of 400 digits") << "1" << "1" << QString(400, u'9');
    QTest::newRow("pixels too large to read") << "1e999" << "1" << "1";
}

void TestPrintSize::pixelsToCentimetresFails()
{
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QString, dpi);
    for (QChar decimal : {u'.', u','}) {
        QVERIFY(!dimvaro::pixelsToCentimetres(inLocale(height, decimal), inLocale(width, decimal),
                                              inLocale(dpi, decimal), separatorsFor(decimal)));
    }
}

// No application object is created, so these conversions run without one.
QTEST_APPLESS_MAIN(TestPrintSize)
#include "tst_printsize.moc"
