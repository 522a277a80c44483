// A cut placed by hand: kept inside the image, put back in the centre or at
// the top, and resized from each corner with the format's proportions.
#include "handframe.h"

#include <QTest>

using namespace dimvaro;

Q_DECLARE_METATYPE(dimvaro::Corner)
Q_DECLARE_METATYPE(dimvaro::FrameAnchor)
Q_DECLARE_METATYPE(dimvaro::PixelRect)
Q_DECLARE_METATYPE(dimvaro::HandFrame)

namespace {

// A photo of 6000 × 4000 pixels on 30 × 20 cm, its largest cut of 3000 ×
// 2000 made smaller and centred.
constexpr qint64 imageWidth = 6000;
constexpr qint64 imageHeight = 4000;
constexpr PrintSides sides{30, 20};
constexpr PixelRect centred{1500, 1000, 3000, 2000};

} // namespace

namespace QTest {
template<>
char *toString(const PixelRect &rect)
{
    return qstrdup(QByteArray::number(rect.x) + ',' + QByteArray::number(rect.y) + ' ' + QByteArray::number(rect.width)
                   + 'x' + QByteArray::number(rect.height));
}
} // namespace QTest

class TestHandFrame : public QObject
{
    Q_OBJECT

private slots:
    void keptInside_data();
    void keptInside();
    void placed_data();
    void placed();
    void resized_data();
    void resized();
    void anchored_data();
    void anchored();
};

void TestHandFrame::keptInside_data()
{
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::addColumn<qint64>("keptX");
    QTest::addColumn<qint64>("keptY");
    QTest::newRow("inside") << qint64(10) << qint64(20) << qint64(10) << qint64(20);
    QTest::newRow("past the left") << qint64(-50) << qint64(20) << qint64(0) << qint64(20);
    QTest::newRow("past the top") << qint64(10) << qint64(-1) << qint64(10) << qint64(0);
    QTest::newRow("past the right and the bottom") << qint64(3001) << qint64(5000) << qint64(3000) << qint64(2000);
}

void TestHandFrame::keptInside()
{
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    QFETCH(qint64, keptX);
    QFETCH(qint64, keptY);
    const HandFrame kept = dimvaro::keptInside({x, y, 3000, 3000}, 3000, 2000, imageWidth, imageHeight);
    QCOMPARE(kept, (HandFrame{keptX, keptY, 3000, 3000}));
}

void TestHandFrame::placed_data()
{
    QTest::addColumn<FrameAnchor>("anchor");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::newRow("centred") << FrameAnchor::Centre << qint64(1500) << qint64(1000);
    QTest::newRow("at the top") << FrameAnchor::Top << qint64(1500) << qint64(0);
    QTest::newRow("where it was") << FrameAnchor::At << qint64(7) << qint64(9);
}

void TestHandFrame::placed()
{
    QFETCH(FrameAnchor, anchor);
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    QCOMPARE(dimvaro::placed({7, 9, 0, 0}, anchor, 3000, 2000, imageWidth, imageHeight), (HandFrame{x, y, 0, 0}));
}

// Worked out by hand: the pixels per centimetre the pointer reaches to along
// the side it goes furthest, within the image, times 30 and 20.
void TestHandFrame::resized_data()
{
    QTest::addColumn<Corner>("corner");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<PixelRect>("room");

    // 3500 across is 116.7 a centimetre, more than 2000 down (100).
    QTest::newRow("bottom right, larger") << Corner::BottomRight << 5000.0 << 3000.0
                                          << PixelRect{1500, 1000, 3500, 2333};
    // Out to the image's corner: 4500 × 3000 from the bottom right corner.
    QTest::newRow("top left, to the image's corner") << Corner::TopLeft << 0.0 << 0.0
                                                     << PixelRect{0, 0, 4500, 3000};
    // Far past the image: as large as it lets, 150 a centimetre either way.
    QTest::newRow("top right, past the image") << Corner::TopRight << 9000.0 << -500.0
                                               << PixelRect{1500, 0, 4500, 3000};
    // 1000 across (33.3 a centimetre) beats 500 down (25): 1000 × 666.
    QTest::newRow("bottom left, smaller") << Corner::BottomLeft << 3500.0 << 1500.0
                                          << PixelRect{3500, 1000, 1000, 666};
    QTest::newRow("past the corner that stays") << Corner::BottomRight << 100.0 << 100.0
                                                << PixelRect{1500, 1000, 0, 0};
}

void TestHandFrame::resized()
{
    QFETCH(Corner, corner);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(PixelRect, room);
    QCOMPARE(resizedRoom(centred, corner, x, y, sides, imageWidth, imageHeight), room);
}

void TestHandFrame::anchored_data()
{
    QTest::addColumn<Corner>("corner");
    QTest::addColumn<HandFrame>("frame");
    // A cut of 4400 × 2933 in a room of 4500 × 3000 at 100, 50.
    QTest::newRow("dragged by the top left") << Corner::TopLeft << HandFrame{200, 117, 4500, 3000};
    QTest::newRow("by the top right") << Corner::TopRight << HandFrame{100, 117, 4500, 3000};
    QTest::newRow("by the bottom left") << Corner::BottomLeft << HandFrame{200, 50, 4500, 3000};
    QTest::newRow("by the bottom right") << Corner::BottomRight << HandFrame{100, 50, 4500, 3000};
}

void TestHandFrame::anchored()
{
    QFETCH(Corner, corner);
    QFETCH(HandFrame, frame);
    QCOMPARE(anchoredIn({100, 50, 4500, 3000}, corner, 4400, 2933), frame);
}

QTEST_APPLESS_MAIN(TestHandFrame)
#include "tst_handframe.moc"
