// Properties of the two commands over grids of entries, held to references
// worked out with the C library: whole pixels are the product rounded on
// its 15-digit value, centimetre texts read back through the numeric test,
// the comma locale gives what the point locale gives, separator aside, and
// entries written the other way (a decimal point under the comma, a decimal
// comma under the point) or grouped give what the plain entries give.

#include "printsize.h"
#include "reference.h"
#include "separators.h"

#include <QTest>

#include <cmath>

using namespace dimvaro;

namespace {

// Resolutions that turn hundredths of a centimetre into exact halves of a
// pixel (the divisors of 127, 254 and 381), a few that do not, and one low
// enough for centimetre texts too long to show.
const QStringList resolutions{"1", "3", "5", "72", "96", "100", "127", "150", "254",
                              "300", "381", "600", "1200", "0.5", "2.54", "72.27", "0.03"};

// Centimetres from -5 to 15 by hundredths.
QStringList centimetreGrid()
{
    QStringList texts;
    for (int hundredths = -500; hundredths <= 1500; ++hundredths)
        texts << QString::asprintf("%.2f", hundredths / 100.0);
    return texts;
}

// Pixels from -50 to 1500.
QStringList pixelGrid()
{
    QStringList texts;
    for (int pixels = -50; pixels <= 1500; ++pixels)
        texts << QString::number(pixels);
    return texts;
}

// A text written with the point, with the given decimal separator instead.
QString inLocale(QString text, QChar decimal)
{
    return text.replace(u'.', decimal);
}

// Whole pixels with the grouping separator between groups of three digits.
QString grouped(QString pixels, QChar group)
{
    const qsizetype digitsStart = pixels.startsWith(u'-') ? 1 : 0;
    for (qsizetype at = pixels.size() - 3; at > digitsStart; at -= 3)
        pixels.insert(at, group);
    return pixels;
}

// What the reference reading makes of a text under the given separators.
double read(const QString &text, Separators separators)
{
    return reference::readNumber(text, separators.decimal, separators.group);
}

QString context(const QString &entry, const QString &dpi)
{
    return entry + QStringLiteral(" at ") + dpi + QStringLiteral(" dpi");
}

} // namespace

class TestProperties : public QObject
{
    Q_OBJECT

private slots:
    void pixelsAreTheRoundedProduct();
    void centimetreTextsReadBack();
    void commaGivesWhatThePointGives();
    void otherWayGivesWhatTheLocaleGives();
};

void TestProperties::pixelsAreTheRoundedProduct()
{
    int halves = 0;
    for (const QString &dpi : resolutions) {
        for (const QString &width : centimetreGrid()) {
            const auto size = centimetresToPixels(width, u"1", dpi, pointSeparators);
            QVERIFY2(size, qPrintable(context(width, dpi)));
            const double product = read(width, pointSeparators) / 2.54 * read(dpi, pointSeparators);
            QVERIFY2(size->unroundedWidth == QString::asprintf("%.15g", product),
                     qPrintable(context(width, dpi) + QStringLiteral(": ") + size->unroundedWidth));
            // Rounded on the 15-digit value, an exact half to the even neighbour.
            const double shown = reference::roundedTo15Digits(product);
            halves += shown - std::floor(shown) == 0.5;
            QVERIFY2(size->width == QString::number(int(reference::wholePixels(product))),
                     qPrintable(context(width, dpi) + QStringLiteral(": ") + size->width));
        }
    }
    QVERIFY(halves > 0); // the grid reaches the ties it is for
}

void TestProperties::centimetreTextsReadBack()
{
    for (QChar decimal : {u'.', u','}) {
        const Separators separators = separatorsFor(decimal);
        for (const QString &pointDpi : resolutions) {
            const QString dpi = inLocale(pointDpi, decimal);
            for (const QString &pixels : pixelGrid()) {
                const auto size = pixelsToCentimetres(pixels, pixels, dpi, separators);
                const double product = read(pixels, separators) / read(dpi, separators) * 2.54;
                const QString expected = reference::twoDecimals(product, decimal);
                if (expected.size() > maxCentimetreTextLength) {
                    QVERIFY2(!size, qPrintable(context(pixels, dpi)));
                    continue;
                }
                QVERIFY2(size, qPrintable(context(pixels, dpi)));
                QVERIFY2(size->height == expected, qPrintable(context(pixels, dpi) + QStringLiteral(": ") + size->height));
                QVERIFY2(isNumeric(size->height, separators), qPrintable(size->height));
                QCOMPARE(readNumber(size->height, separators), read(expected, separators));
                QVERIFY2(isNumeric(size->unroundedHeight, separators), qPrintable(size->unroundedHeight));
                QCOMPARE(readNumber(size->unroundedHeight, separators), reference::roundedTo15Digits(product));
            }
        }
    }
}

void TestProperties::commaGivesWhatThePointGives()
{
    const auto commaToPoint = [](QString text) { return text.replace(u',', u'.'); };
    for (const QString &dpi : resolutions) {
        for (const QString &width : centimetreGrid()) {
            const auto point = centimetresToPixels(width, width, dpi, pointSeparators);
            const auto comma = centimetresToPixels(inLocale(width, u','), inLocale(width, u','),
                                                   inLocale(dpi, u','), commaSeparators);
            QCOMPARE(comma.has_value(), point.has_value());
            if (!point)
                continue;
            QCOMPARE(comma->width, point->width);
            QCOMPARE(commaToPoint(comma->unroundedWidth), point->unroundedWidth);
        }
        for (const QString &pixels : pixelGrid()) {
            const auto point = pixelsToCentimetres(pixels, pixels, dpi, pointSeparators);
            const auto comma = pixelsToCentimetres(pixels, pixels, inLocale(dpi, u','), commaSeparators);
            QCOMPARE(comma.has_value(), point.has_value());
            if (!point)
                continue;
            QCOMPARE(commaToPoint(comma->height), point->height);
            QCOMPARE(commaToPoint(comma->unroundedHeight), point->unroundedHeight);
        }
    }
}

void TestProperties::otherWayGivesWhatTheLocaleGives()
{
    // The grid's centimetres have two decimals and its resolutions at most
    // two, so written with the other separator they cannot pass for grouped
    // numbers; its pixels from 1000 up are grouped the regional way.
    for (QChar decimal : {u'.', u','}) {
        const Separators separators = separatorsFor(decimal);
        const QChar other = decimal == u'.' ? u',' : u'.';
        for (const QString &pointDpi : resolutions) {
            const QString dpi = inLocale(pointDpi, decimal);
            const QString otherDpi = inLocale(pointDpi, other);
            for (const QString &width : centimetreGrid()) {
                const QString otherWidth = inLocale(width, other);
                const auto regional = centimetresToPixels(inLocale(width, decimal), u"1", dpi, separators);
                const auto otherWay = centimetresToPixels(otherWidth, u"1", otherDpi, separators);
                QVERIFY2(otherWay.has_value() == regional.has_value(), qPrintable(context(otherWidth, otherDpi)));
                if (!regional)
                    continue;
                QVERIFY2(otherWay->width == regional->width, qPrintable(context(otherWidth, otherDpi)));
                QVERIFY2(otherWay->unroundedWidth == regional->unroundedWidth, qPrintable(context(otherWidth, otherDpi)));
            }
            for (const QString &pixels : pixelGrid()) {
                const QString groupedPixels = grouped(pixels, separators.group);
                const auto plain = pixelsToCentimetres(pixels, pixels, dpi, separators);
                const auto groupedWay = pixelsToCentimetres(groupedPixels, groupedPixels, otherDpi, separators);
                QVERIFY2(groupedWay.has_value() == plain.has_value(), qPrintable(context(groupedPixels, otherDpi)));
                if (!plain)
                    continue;
                QVERIFY2(groupedWay->height == plain->height, qPrintable(context(groupedPixels, otherDpi)));
                QVERIFY2(groupedWay->unroundedHeight == plain->unroundedHeight, qPrintable(context(groupedPixels, otherDpi)));
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestProperties)
#include "tst_properties.moc"
