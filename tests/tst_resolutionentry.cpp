// Reading a resolution to write from what a person typed, in the window or
// on the command line: the number under the regional separators, and the
// range every image format can hold.
#include "dotsperinch.h"
#include "resolutionentry.h"
#include "separators.h"

#include <QTest>

using namespace dimvaro;

// Each *_data slot fills a table of rows, and QTest runs the slot of the same name once for each
// row with that row's values.
class TestResolutionEntry : public QObject
{
    Q_OBJECT

private slots:
    void readResolution_data();
    void readResolution();
    void writableResolution_data();
    void writableResolution();
};

void TestResolutionEntry::readResolution_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<double>("dotsPerInch"); // 0: refused

    // Every row is made twice, once for each decimal mark. Its text has each '.' turned into that
    // mark, so "300.5" is read as "300,5" under the comma, and its name starts with "point" or
    // "comma".
    for (QChar d : {u'.', u','}) {
        const char *locale = d == u'.' ? "point" : "comma";
        const auto row = [&](const char *name, QString text, double dotsPerInch) {
            QTest::addRow("%s: %s", locale, name) << text.replace(u'.', d) << d << dotsPerInch;
        };
        row("whole", u"300"_qs, 300);
        row("a fraction", u"300.5"_qs, 300.5);
        row("the largest", u"65535"_qs, 65535);
        // The reader accepts values past 65535; it is writableResolution that holds the writable
        // range and refuses them.
        row("just past the largest", u"65535.01"_qs, 65535.01);
        row("far past the largest", u"70000"_qs, 70000);
        row("the smallest hundredth", u"0.01"_qs, 0.01);
        // value_or(0) turns a refusal into 0 too, so this row passes whether "0" is read as zero
        // or refused.
        row("zero", u"0"_qs, 0);
        row("negative", u"-300"_qs, 0);
        row("empty", QString(), 0);
        row("blank", u"  "_qs, 0);
        row("not a number", u"abc"_qs, 0);
        row("a number and more", u"300dpi"_qs, 0);
        // 1e400 is beyond a double's range, so it can only be infinite, and it is refused.
        row("infinite", u"1e400"_qs, 0);
        row("outer blanks", u" 150 "_qs, 150);
        row("an exponent", u"3e2"_qs, 300);
    }
    // The other mark: grouping where it groups by threes, else a decimal
    // mark of its own.
    QTest::newRow("point: grouped") << u"1,200"_qs << QChar(u'.') << 1200.0;
    // Under the comma, a point followed by three digits is taken for grouping: 1.200 is 1200,
    // while the lone point in 150.5 stays a decimal.
    QTest::newRow("comma: grouped") << u"1.200"_qs << QChar(u',') << 1200.0;
    QTest::newRow("point: a lone comma") << u"150,5"_qs << QChar(u'.') << 150.5;
    QTest::newRow("comma: a lone point") << u"150.5"_qs << QChar(u',') << 150.5;
    QTest::newRow("comma: grouped past the largest") << u"65.535,01"_qs << QChar(u',') << 65535.01;
    QTest::newRow("comma: grouped, the largest") << u"65.535"_qs << QChar(u',') << 65535.0;
}

void TestResolutionEntry::readResolution()
{
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(double, dotsPerInch);
    QCOMPARE(dimvaro::readResolution(text, separatorsFor(decimal)).value_or(0), dotsPerInch);
}

// What a file can be made to declare: two decimals, from 0.01 to 65535.
void TestResolutionEntry::writableResolution_data()
{
    QTest::addColumn<double>("dotsPerInch");
    QTest::addColumn<qint64>("hundredths"); // -1: refused

    QTest::newRow("whole") << 300.0 << qint64(30000);
    QTest::newRow("two decimals") << 300.25 << qint64(30025);
    // 300.256 is 30025.6 hundredths, which rounds to 30026.
    QTest::newRow("a third decimal rounds") << 300.256 << qint64(30026);
    QTest::newRow("the largest") << 65535.0 << qint64(6553500);
    // 65535.004 would round to 6553500 hundredths, the largest, yet it is refused: the limit is
    // checked before rounding, unlike 0.004, whose 0.4 hundredths round to nothing.
    QTest::newRow("a hair past the largest") << 65535.004 << qint64(-1);
    QTest::newRow("a hundredth past the largest") << 65535.01 << qint64(-1);
    QTest::newRow("the smallest") << 0.01 << qint64(1);
    QTest::newRow("rounds to nothing") << 0.004 << qint64(-1);
    QTest::newRow("zero") << 0.0 << qint64(-1);
    QTest::newRow("negative") << -300.0 << qint64(-1);
    QTest::newRow("infinite") << qInf() << qint64(-1);
    QTest::newRow("not a number") << qQNaN() << qint64(-1);
}

void TestResolutionEntry::writableResolution()
{
    QFETCH(double, dotsPerInch);
    QFETCH(qint64, hundredths);
    const std::optional<DotsPerInch> value = dimvaro::writableResolution(dotsPerInch);
    // A refusal is compared as -1, which no accepted value can give, since the smallest is 1.
    QCOMPARE(value ? qint64(value->hundredths) : qint64(-1), hundredths);
}

QTEST_GUILESS_MAIN(TestResolutionEntry)
#include "tst_resolutionentry.moc"
