/*
 * Tests the text–number conversions under both decimal marks. isNumeric judges whether a whole
 * text is a number, readNumber reads a double leniently, realToText writes a double, textToInt16
 * rounds text to a 16-bit integer, and twoDecimals rounds text to two decimals. Each `_data` slot
 * builds named rows with the point and the comma as the mark, and its paired slot fetches one row
 * and compares the result. realToTextReadsBack ties writing to reading: text that realToText
 * writes must pass isNumeric and read back to the very same double.
 */
#include "conversions.h"
#include "separators.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace dimvaro;

// QTest runs each private slot as a test; a slot ending in `_data` supplies the rows for the slot
// of the same name without it.
class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void numericTest_data();
    void numericTest();
    void numericTestOfLongTexts();
    void readNumber_data();
    void readNumber();
    void realToText_data();
    void realToText();
    void realToTextReadsBack_data();
    void realToTextReadsBack();
    void textToInt16_data();
    void textToInt16();
    void twoDecimals_data();
    void twoDecimals();
};

void TestConversions::numericTest_data()
{
    // The column names and types here must match the QFETCH calls in numericTest, or the fetch
    // fails at run time.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<bool>("numeric");

    // Each row below is run once with each decimal mark; the `point: ` or `comma: ` prefix keeps
    // the row names of the two passes apart.
    for (QChar d : {u'.', u','}) {
        const QString sep(d);
        const QString locale = d == u'.' ? QStringLiteral("point") : QStringLiteral("comma");
        // QTest::newRow returns a reference, so the lambda hands back its address and each row is
        // streamed through `*row(...)`.
        auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(locale + QStringLiteral(": ") + QString::fromUtf8(name)));
        };
        *row("empty") << QString() << d << false;
        *row("blanks") << QStringLiteral("   ") << d << false;
        *row("lone minus") << QStringLiteral("-") << d << false;
        *row("lone plus") << QStringLiteral("+") << d << false;
        *row("lone separator") << sep << d << false;
        *row("signed separator") << QStringLiteral("-") + sep << d << false;
        *row("12") << QStringLiteral("12") << d << true;
        *row("outer blanks") << QStringLiteral("  12 ") << d << true;
        *row("negative fraction") << QStringLiteral("-2") + sep + QStringLiteral("54") << d << true;
        *row("fraction only") << sep + QStringLiteral("5") << d << true;
        *row("trailing separator") << QStringLiteral("5") + sep << d << true;
        *row("exponent") << QStringLiteral("1e3") << d << true;
        *row("signed exponent") << QStringLiteral("1E+15") << d << true;
        *row("exponent of a fraction") << QStringLiteral("1") + sep + QStringLiteral("5E-06") << d << true;
        *row("exponent without digits") << QStringLiteral("1e") << d << false;
        *row("exponent sign without digits") << QStringLiteral("1e+") << d << false;
        *row("exponent alone") << QStringLiteral("e3") << d << false;
        *row("letters after digits") << QStringLiteral("12abc") << d << false;
        *row("inner blank") << QStringLiteral("1 2") << d << false;
        *row("two signs") << QStringLiteral("--1") << d << false;
        *row("trailing sign") << QStringLiteral("1-") << d << false;
        *row("hexadecimal") << QStringLiteral("0x10") << d << false;
        *row("infinity") << QStringLiteral("inf") << d << false;
        *row("not a number") << QStringLiteral("nan") << d << false;
        *row("two decimal separators") << QStringLiteral("1") + sep + QStringLiteral("2") + sep + QStringLiteral("3") << d << false;
        *row("other digits") << QStringLiteral("١٢") << d << false;
    }
    // Grouping separators stand anywhere after the first digit.
    QTest::newRow("point: grouped") << QStringLiteral("1,000") << QChar(u'.') << true;
    // With the point as the mark, the comma is grouping: it may follow any digit, even twice in a
    // row, but may not open the text or stand after the decimal mark.
    QTest::newRow("point: grouped fraction") << QStringLiteral("1,000.5") << QChar(u'.') << true;
    QTest::newRow("point: loose grouping") << QStringLiteral("1,,2") << QChar(u'.') << true;
    QTest::newRow("point: leading group") << QStringLiteral(",5") << QChar(u'.') << false;
    QTest::newRow("point: group in fraction") << QStringLiteral("1.5,3") << QChar(u'.') << false;
    QTest::newRow("comma: grouped fraction") << QStringLiteral("1.000,5") << QChar(u',') << true;
    // With the comma as the mark, a lone point after a digit is accepted as grouping, so `2.54`
    // counts as numeric here.
    QTest::newRow("comma: point as group") << QStringLiteral("2.54") << QChar(u',') << true;
    QTest::newRow("comma: leading group") << QStringLiteral(".5") << QChar(u',') << false;
}

void TestConversions::numericTest()
{
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(bool, numeric);
    // separatorsFor turns the row's mark into the Separators that isNumeric expects.
    QCOMPARE(isNumeric(text, separatorsFor(decimal)), numeric);
}

void TestConversions::numericTestOfLongTexts()
{
    // A pasted text of any length is judged in one pass.
    const QString digits(400000, u'7');
    // 400000 digits are accepted, and the same digits followed by one letter are not.
    QVERIFY(isNumeric(digits, pointSeparators));
    QVERIFY(!isNumeric(digits + QChar(u'x'), pointSeparators));
    QVERIFY(!isNumeric(QString(400000, u'-'), pointSeparators));
    // A number too large for a double reads as +infinity rather than failing.
    QCOMPARE(dimvaro::readNumber(digits, pointSeparators), std::numeric_limits<double>::infinity());
}

void TestConversions::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    // Values are compared exactly with QCOMPARE, so each expected double must be the one the
    // reader produces, not merely a close one.
    QTest::addColumn<double>("value");

    constexpr double inf = std::numeric_limits<double>::infinity();
    const QChar point(u'.');
    const QChar comma(u',');

    QTest::newRow("point: fraction") << QStringLiteral("2.54") << point << 2.54;
    QTest::newRow("point: grouping dropped") << QStringLiteral("1,000") << point << 1000.0;
    QTest::newRow("point: lone comma badly grouped") << QStringLiteral("2,5") << point << 2.5;
    QTest::newRow("point: negative") << QStringLiteral("-2.54") << point << -2.54;
    QTest::newRow("point: plus") << QStringLiteral("+7") << point << 7.0;
    // Whitespace is dropped anywhere in the text, not only at its ends: `1\t2\n3` reads as 123.
    QTest::newRow("point: outer blanks") << QStringLiteral(" 12 ") << point << 12.0;
    QTest::newRow("point: inner blanks dropped") << QStringLiteral("1 2") << point << 12.0;
    QTest::newRow("point: tabs and line feeds dropped") << QStringLiteral("1\t2\n3") << point << 123.0;
    // Reading stops at the first character that cannot continue a number; `12abc` gives 12, and a
    // text with no leading number gives 0.
    QTest::newRow("point: leading number") << QStringLiteral("12abc") << point << 12.0;
    QTest::newRow("point: no number") << QStringLiteral("abc") << point << 0.0;
    QTest::newRow("point: empty") << QString() << point << 0.0;
    QTest::newRow("point: fraction only") << QStringLiteral(".5") << point << 0.5;
    QTest::newRow("point: exponent") << QStringLiteral("1e3") << point << 1000.0;
    QTest::newRow("point: exponent form") << QStringLiteral("1.5E+20") << point << 1.5e20;
    QTest::newRow("point: negative exponent") << QStringLiteral("2.54E-06") << point << 2.54e-6;
    // An `e` with no digits after it is ignored, so `4e` reads as 4.
    QTest::newRow("point: dangling exponent") << QStringLiteral("4e") << point << 4.0;
    // Overflow gives ±infinity, and underflow gives 0.
    QTest::newRow("point: too large") << QStringLiteral("1e999") << point << inf;
    QTest::newRow("point: too large negative") << QStringLiteral("-1e999") << point << -inf;
    QTest::newRow("point: too small") << QStringLiteral("1e-999") << point << 0.0;
    QTest::newRow("point: huge exponent") << QStringLiteral("1e99999999999999999999") << point << inf;
    // A 1 followed by 400 zeros is 1e400, beyond the double range, so it reads as infinity.
    QTest::newRow("point: many digits") << QStringLiteral("1") + QString(400, u'0') << point << inf;
    QTest::newRow("point: many zeros after the point")
        << QStringLiteral("0.") + QString(400, u'0') + QChar(u'1') << point << 0.0;
    // The digits and the exponent must be combined before scaling. 25 after 400 zeros is 25e-402,
    // and e402 brings it back to exactly 25, although neither part alone fits in a double.
    QTest::newRow("point: long fraction scaled up")
        << QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("25e402") << point << 25.0;
    // Pasted texts may hold more digits than any exponent limit.
    QTest::newRow("point: 200000 digits scaled down")
        << QStringLiteral("1") + QString(200000, u'0') + QStringLiteral("e-200000") << point << 1.0;
    // The same with 200000 zeros: 25e-200002 scaled by e200002 is 25.
    QTest::newRow("point: 200000 zeros after the point scaled up")
        << QStringLiteral("0.") + QString(200000, u'0') + QStringLiteral("25e200002") << point << 25.0;

    // Numbers written the other way: a lone comma that cannot be grouping is
    // the decimal mark, while grouping that is well formed reads as grouping.
    QTest::newRow("point: lone comma") << QStringLiteral("2,54") << point << 2.54;
    // A lone comma followed by other than three digits cannot start a group of three, so it is
    // taken as the decimal mark: `29,7` is 29.7 and `1,00` is 1.
    QTest::newRow("point: lone comma, one digit after") << QStringLiteral("29,7") << point << 29.7;
    QTest::newRow("point: lone comma after 0") << QStringLiteral("0,5") << point << 0.5;
    QTest::newRow("point: two digits after the comma") << QStringLiteral("1,00") << point << 1.0;
    QTest::newRow("point: four digits after the comma") << QStringLiteral("1,0000") << point << 1.0;
    QTest::newRow("point: lone comma, negative exponent") << QStringLiteral("2,54E-06") << point << 2.54e-6;
    QTest::newRow("point: lone comma first") << QStringLiteral(",5") << point << 0.5;
    // Well-formed groups of three after the first digits are dropped: `12,345,678` is 12345678.
    QTest::newRow("point: groups") << QStringLiteral("12,345,678") << point << 12345678.0;
    QTest::newRow("point: grouped fraction") << QStringLiteral("1,000.5") << point << 1000.5;
    QTest::newRow("point: grouped and signed") << QStringLiteral("+1,000") << point << 1000.0;
    QTest::newRow("point: exponent after groups") << QStringLiteral("-1,000e3") << point << -1e6;
    QTest::newRow("point: blanks inside groups") << QStringLiteral("12, 345 ,678") << point << 12345678.0;
    // Badly grouped with two or more separators: grouping dropped as ever.
    QTest::newRow("point: bad groups") << QStringLiteral("12,34,567") << point << 1234567.0;
    // Even after the point, the comma is dropped as grouping: `0.123,456` reads as 0.123456.
    QTest::newRow("point: group in the fraction") << QStringLiteral("0.123,456") << point << 0.123456;

    QTest::newRow("comma: fraction") << QStringLiteral("2,54") << comma << 2.54;
    // The mirror case for the comma as the mark: a lone point followed by two digits is taken as
    // the decimal mark.
    QTest::newRow("comma: lone point") << QStringLiteral("2.54") << comma << 2.54;
    QTest::newRow("comma: lone point, one digit after") << QStringLiteral("29.7") << comma << 29.7;
    QTest::newRow("comma: lone point after 0") << QStringLiteral("0.254") << comma << 0.254;
    QTest::newRow("comma: lone point after two digits") << QStringLiteral("12.5") << comma << 12.5;
    // Four digits before the point cannot form a first group, so the point is the decimal mark:
    // `1920.000` is 1920.
    QTest::newRow("comma: lone point after four digits") << QStringLiteral("1920.000") << comma << 1920.0;
    // A first group starting with 0 is not grouping: `01.920` reads as 1.92.
    QTest::newRow("comma: first group starting with 0") << QStringLiteral("01.920") << comma << 1.92;
    QTest::newRow("comma: lone point, exponent form") << QStringLiteral("1.5E+20") << comma << 1.5e20;
    // One to three digits, a point and exactly three digits read as grouping: `1.920` is 1920 and
    // `1.254` is 1254.
    QTest::newRow("comma: one group") << QStringLiteral("1.920") << comma << 1920.0;
    QTest::newRow("comma: one group of 254") << QStringLiteral("1.254") << comma << 1254.0;
    QTest::newRow("comma: two groups") << QStringLiteral("1.000.000") << comma << 1000000.0;
    QTest::newRow("comma: grouped fraction") << QStringLiteral("1.000,5") << comma << 1000.5;
    QTest::newRow("comma: grouped and negative") << QStringLiteral("-1.920") << comma << -1920.0;
    QTest::newRow("comma: exponent after groups") << QStringLiteral("1.000,5e3") << comma << 1000500.0;
    QTest::newRow("comma: blanks inside groups") << QStringLiteral("1. 000 ,5") << comma << 1000.5;
    // A blank between groups is dropped like any other blank.
    QTest::newRow("comma: blank as group") << QStringLiteral("1 000,5") << comma << 1000.5;
    // Badly grouped with two or more separators: read as ever, the point
    // being the decimal mark where the text holds no comma.
    QTest::newRow("comma: bad groups") << QStringLiteral("1.00.000") << comma << 1.0;
    // Once a comma is present, the points before it are grouping: `12.34.567,5` is 1234567.5.
    QTest::newRow("comma: bad groups before the comma") << QStringLiteral("12.34.567,5") << comma << 1234567.5;
    // The comma is the decimal mark, and the point after it is dropped: `1,000.5` is 1.0005.
    QTest::newRow("comma: group in the fraction") << QStringLiteral("1,000.5") << comma << 1.0005;
    QTest::newRow("comma: negative") << QStringLiteral("-2,54") << comma << -2.54;
    QTest::newRow("comma: exponent form") << QStringLiteral("1,5E+20") << comma << 1.5e20;
    QTest::newRow("comma: leading number") << QStringLiteral("12,5abc") << comma << 12.5;
}

void TestConversions::readNumber()
{
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(double, value);
    QCOMPARE(dimvaro::readNumber(text, separatorsFor(decimal)), value);
}

void TestConversions::realToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("comma");

    // These products land a hair off round values; written to 15 significant digits, they come out
    // as the round numbers.
    QTest::newRow("a hair below 50") << 1 / 2.54 * 127 << "50" << "50";
    QTest::newRow("a hair above 10.5") << 0.07 / 2.54 * 381 << "10.5" << "10,5";
    QTest::newRow("a hair below 15.5") << 0.31 / 2.54 * 127 << "15.5" << "15,5";
    QTest::newRow("15 digits") << 2 / 2.54 * 300 << "236.220472440945" << "236,220472440945";
    QTest::newRow("third") << 1.0 / 3 << "0.333333333333333" << "0,333333333333333";
    QTest::newRow("two thirds") << 2.0 / 3 << "0.666666666666667" << "0,666666666666667";
    QTest::newRow("zero") << 0.0 << "0" << "0";
    // Negative zero is written without a sign.
    QTest::newRow("negative zero") << -0.0 << "0" << "0";
    QTest::newRow("negative") << -100.0 << "-100" << "-100";
    QTest::newRow("whole") << 2540.0 << "2540" << "2540";
    QTest::newRow("largest plain") << 123456789012345.0 << "123456789012345" << "123456789012345";
    // 999999999999999.9 rounds to 16 digits at 15 significant digits, so it switches to exponent
    // form as `1E+15`.
    QTest::newRow("rounds up to exponent form") << 999999999999999.9 << "1E+15" << "1E+15";
    QTest::newRow("large") << 1.5e20 << "1.5E+20" << "1,5E+20";
    QTest::newRow("largest double") << std::numeric_limits<double>::max()
                                    << "1.79769313486232E+308" << "1,79769313486232E+308";
    // 0.00001 stays plain while 2.54e-6 takes exponent form. The exponent carries its sign and at
    // least two digits, as in `E-06`, and three where needed, as in `E+308`.
    QTest::newRow("small plain") << 0.00001 << "0.00001" << "0,00001";
    QTest::newRow("small") << 2.54e-6 << "2.54E-06" << "2,54E-06";
    QTest::newRow("negative small") << -1e-300 << "-1E-300" << "-1E-300";
    // Infinity and NaN both give an empty text.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "" << "";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "" << "";
}

void TestConversions::realToText()
{
    QFETCH(double, value);
    QFETCH(QString, point);
    QFETCH(QString, comma);
    // The comma column differs from the point column only in the decimal mark; exponent forms keep
    // the letter E.
    QCOMPARE(dimvaro::realToText(value, pointSeparators), point);
    QCOMPARE(dimvaro::realToText(value, commaSeparators), comma);
}

void TestConversions::realToTextReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("fraction") << 2.54;
    QTest::newRow("three decimals") << 1.125;
    QTest::newRow("three decimals after three digits") << -123.456;
    QTest::newRow("15 digits") << 236.220472440945;
    QTest::newRow("exponent form") << 1.5e20;
    QTest::newRow("exponent form with three decimals") << 1.125e20;
    QTest::newRow("small exponent form") << -2.54e-6;
    // The smallest positive denormal is included as a limit case for reading back exactly.
    QTest::newRow("denormal") << 4.9e-324;
}

void TestConversions::realToTextReadsBack()
{
    QFETCH(double, value);
    // QVERIFY2 prints the written text if isNumeric rejects it.
    for (Separators s : {pointSeparators, commaSeparators}) {
        const QString text = dimvaro::realToText(value, s);
        QVERIFY2(isNumeric(text, s), qPrintable(text));
        QCOMPARE(dimvaro::readNumber(text, s), value);
    }
}

void TestConversions::textToInt16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<int>("value"); // -1000000: no value

    // The sentinel lies outside the 16-bit range, so it cannot be confused with a real result.
    constexpr int none = -1000000;
    const QChar point(u'.');
    // Halves round to the nearest even integer: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 10.5
    // gives 10.
    QTest::newRow("half to even zero") << QStringLiteral("0.5") << point << 0;
    QTest::newRow("half up to even") << QStringLiteral("1.5") << point << 2;
    QTest::newRow("half down to even") << QStringLiteral("2.5") << point << 2;
    QTest::newRow("10.5") << QStringLiteral("10.5") << point << 10;
    // Anything above one half rounds up, however slightly.
    QTest::newRow("above half") << QStringLiteral("10.500000000001") << point << 11;
    QTest::newRow("negative half") << QStringLiteral("-1.5") << point << -2;
    QTest::newRow("negative small half") << QStringLiteral("-0.5") << point << 0;
    QTest::newRow("largest") << QStringLiteral("32767") << point << 32767;
    // 32767.5 rounds to the even 32768, which is out of range, so there is no value. By the same
    // rule, -32768.5 rounds to -32768, which fits.
    QTest::newRow("rounds past the largest") << QStringLiteral("32767.5") << point << none;
    QTest::newRow("smallest by rounding") << QStringLiteral("-32768.5") << point << -32768;
    QTest::newRow("below the smallest") << QStringLiteral("-32769") << point << none;
    // 1E+15 is numeric but out of range, so there is no value.
    QTest::newRow("exponent form") << QStringLiteral("1E+15") << point << none;
    QTest::newRow("too large") << QStringLiteral("1e999") << point << none;
    QTest::newRow("comma half") << QStringLiteral("10,5") << QChar(u',') << 10;
    QTest::newRow("comma above half") << QStringLiteral("236,220472440945") << QChar(u',') << 236;
}

void TestConversions::textToInt16()
{
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(int, value);
    const auto result = dimvaro::textToInt16(text, separatorsFor(decimal));
    // An empty optional maps to the sentinel so it can be compared with the int column.
    QCOMPARE(result ? int(*result) : -1000000, value);
}

void TestConversions::twoDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("comma");

    // The input is written with the point; the comma column reads the same
    // text with the comma in its place.
    QTest::newRow("rounds up") << "8.46666666666667" << "8.47" << "8,47";
    // A whole number keeps its decimal mark with nothing after it: `10` gives `10.`.
    QTest::newRow("whole keeps separator") << "10" << "10." << "10,";
    QTest::newRow("hundredth") << "0.01" << "0.01" << "0,01";
    QTest::newRow("two decimals") << "2.54" << "2.54" << "2,54";
    QTest::newRow("trailing zero dropped") << "0.846666666666667" << "0.85" << "0,85";
    // Here halves round away from zero, unlike textToInt16's half to even: 29.845 gives 29.85 and
    // -29.845 gives -29.85.
    QTest::newRow("decimal half away from zero") << "29.845" << "29.85" << "29,85";
    QTest::newRow("negative half away from zero") << "-29.845" << "-29.85" << "-29,85";
    QTest::newRow("small half") << "0.005" << "0.01" << "0,01";
    QTest::newRow("fraction rounds to zero") << "0.00423333333333333" << "0." << "0,";
    // A negative value that rounds to zero loses its sign: -0.001 gives `0.`.
    QTest::newRow("negative rounds to zero") << "-0.001" << "0." << "0,";
    // Rounding carries into the whole part: 99.995 gives `100.`.
    QTest::newRow("carry into the whole part") << "99.995" << "100." << "100,";
    QTest::newRow("tiny exponent form") << "2.54E-06" << "0." << "0,";
    // An exponent form is written out in full digits.
    QTest::newRow("large exponent form") << "1.5E+20" << "150000000000000000000." << "150000000000000000000,";
    QTest::newRow("zero") << "0" << "0." << "0,";
}

void TestConversions::twoDecimals()
{
    QFETCH(QString, text);
    QFETCH(QString, point);
    QFETCH(QString, comma);
    // value_or turns an empty result into `none`, so a missing value shows plainly when a
    // comparison fails.
    QCOMPARE(dimvaro::twoDecimals(text, pointSeparators).value_or(u"none"_qs), point);
    // Every point is replaced, which is right because these inputs hold the point only as the
    // decimal mark.
    const QString commaText = QString(text).replace(u'.', u',');
    QCOMPARE(dimvaro::twoDecimals(commaText, commaSeparators).value_or(u"none"_qs), comma);
    // A text that overflows a double gives no value; this check does not depend on the row.
    QVERIFY(!dimvaro::twoDecimals(u"1e999", pointSeparators));
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestConversions)
#include "tst_conversions.moc"
