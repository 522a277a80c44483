// Properties of the two commands over grids of entries, held to references
// worked out with the C library: whole pixels are the product rounded on
// its 15-digit value, centimetre texts read back through the numeric test,
// and the comma locale gives what the point locale gives, separator aside.

#include "printsize.h"
#include "reference.h"
#include "separators.h"

#include <QTest>

#include <cmath>
#include <cstdlib>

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

// A text written with the point, in the given locale.
QString inLocale(QString text, QChar decimal)
{
    return text.replace(u'.', decimal);
}

// What the C library reads in a text written with the point or the comma.
double read(const QString &text)
{
    return std::strtod(QString(text).replace(u',', u'.').toLatin1().constData(), nullptr);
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
};

void TestProperties::pixelsAreTheRoundedProduct()
{
    int halves = 0;
    for (const QString &dpi : resolutions) {
        for (const QString &width : centimetreGrid()) {
            const auto size = centimetresToPixels(width, u"1", dpi, pointSeparators);
            QVERIFY2(size, qPrintable(context(width, dpi)));
            const double product = read(width) / 2.54 * read(dpi);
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
                const double product = read(pixels) / read(dpi) * 2.54;
                const QString expected = reference::twoDecimals(product, decimal);
                if (expected.size() > maxCentimetreTextLength) {
                    QVERIFY2(!size, qPrintable(context(pixels, dpi)));
                    continue;
                }
                QVERIFY2(size, qPrintable(context(pixels, dpi)));
                QVERIFY2(size->height == expected, qPrintable(context(pixels, dpi) + QStringLiteral(": ") + size->height));
                QVERIFY2(isNumeric(size->height, separators), qPrintable(size->height));
                QCOMPARE(readNumber(size->height, separators), read(expected));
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

QTEST_APPLESS_MAIN(TestProperties)
#include "tst_properties.moc"
