// The cut and the canvas of a copy for a print format, and the cut moved
// onto a JPEG's grid of blocks through each EXIF orientation.
#include "cropframe.h"
#include "orientations.h"

#include <QTest>

#include <cmath>
#include <set>

using namespace dimvaro;

Q_DECLARE_METATYPE(dimvaro::FrameAnchor)
Q_DECLARE_METATYPE(dimvaro::PixelRect)

namespace {

double printed(qint64 pixels, DotsPerInch dpi)
{
    return pixels / dpi.value() * 2.54;
}

} // namespace

class TestCropFrame : public QObject
{
    Q_OBJECT

private slots:
    void cut_data();
    void cut();
    void cutNeverEnlarges();
    void cutWithinRoom_data();
    void cutWithinRoom();
    void lowResolutionInHundredths();
    void resolutionTheFileHolds();
    void pad_data();
    void pad();
    void turnedSides_data();
    void turnedSides();
    void storedRectangles_data();
    void storedRectangles();
    void snapped_data();
    void snapped();
};

// Worked out by hand: the smaller per-side resolution of the image on the
// print, rounded down, and each side's centimetres at it, rounded.
void TestCropFrame::cut_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<double>("widthCm");
    QTest::addColumn<double>("heightCm");
    QTest::addColumn<FrameAnchor>("anchor");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<qint64>("cutWidth");
    QTest::addColumn<qint64>("cutHeight");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");

    // A phone's portrait photo on A4: 4032 / 11.69 in = 344.8 dpi is the
    // smaller; 8.268 in × 344 = 2844.1, 11.693 in × 344 = 4022.4.
    QTest::newRow("portrait photo on A4") << qint64(3024) << qint64(4032) << 21.0 << 29.7 << FrameAnchor::Centre
                                          << 344 << qint64(2844) << qint64(4022) << qint64(90) << qint64(5);
    QTest::newRow("the same, at the top") << qint64(3024) << qint64(4032) << 21.0 << 29.7 << FrameAnchor::Top
                                          << 344 << qint64(2844) << qint64(4022) << qint64(90) << qint64(0);
    // 6000 × 4000 on 30 × 20: the same proportions, 508 dpi, the whole image.
    QTest::newRow("same proportions") << qint64(6000) << qint64(4000) << 30.0 << 20.0 << FrameAnchor::Centre << 508
                                      << qint64(6000) << qint64(4000) << qint64(0) << qint64(0);
    // 6000 × 4000 on 25 × 20: height limits, 4000 / 7.874 = 508 dpi;
    // 9.8425 in × 508 = 5000.
    QTest::newRow("wider than the print") << qint64(6000) << qint64(4000) << 25.0 << 20.0 << FrameAnchor::Centre
                                          << 508 << qint64(5000) << qint64(4000) << qint64(500) << qint64(0);
    // 1000 × 3000 on 10 × 15: width limits, 1000 / 3.937 = 254 dpi; 5.9055
    // in × 254 = 1500, centred: (3000 - 1500) / 2.
    QTest::newRow("taller than the print") << qint64(1000) << qint64(3000) << 10.0 << 15.0 << FrameAnchor::Centre
                                           << 254 << qint64(1000) << qint64(1500) << qint64(0) << qint64(750);
    QTest::newRow("taller, at the top") << qint64(1000) << qint64(3000) << 10.0 << 15.0 << FrameAnchor::Top << 254
                                        << qint64(1000) << qint64(1500) << qint64(0) << qint64(0);
}

void TestCropFrame::cut()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(double, widthCm);
    QFETCH(double, heightCm);
    QFETCH(FrameAnchor, anchor);
    QFETCH(int, dpi);
    QFETCH(qint64, cutWidth);
    QFETCH(qint64, cutHeight);
    QFETCH(qint64, x);
    QFETCH(qint64, y);

    const auto geometry = cutToPrint(width, height, {widthCm, heightCm}, {anchor, 0, 0});
    QVERIFY(geometry);
    QCOMPARE(geometry->resolution, DotsPerInch{std::uint64_t(dpi) * 100});
    QCOMPARE(geometry->frame, (PixelRect{x, y, cutWidth, cutHeight}));
    QCOMPARE(geometry->width, cutWidth);
    QCOMPARE(geometry->height, cutHeight);
    QVERIFY(std::abs(printed(cutWidth, geometry->resolution) - widthCm) <= 0.01);
    QVERIFY(std::abs(printed(cutHeight, geometry->resolution) - heightCm) <= 0.01);
    QCOMPARE(geometry->printWidthCm, printed(cutWidth, geometry->resolution));
}

// A cut made smaller by hand: the largest that its room allows, placed in
// the whole image. 6000 × 4000 on 30 × 20 in a room of 3000 × 3000: 3000
// pixels over 11.811 in are 254 dpi across, which the room's height allows
// (2000 pixels down).
void TestCropFrame::cutWithinRoom_data()
{
    QTest::addColumn<FrameAnchor>("anchor");
    QTest::addColumn<qint64>("roomWidth");
    QTest::addColumn<qint64>("roomHeight");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<PixelRect>("frame");

    QTest::newRow("centred in the image") << FrameAnchor::Centre << qint64(3000) << qint64(3000) << 254
                                          << PixelRect{1500, 1000, 3000, 2000};
    QTest::newRow("at the top") << FrameAnchor::Top << qint64(3000) << qint64(3000) << 254
                                << PixelRect{1500, 0, 3000, 2000};
    QTest::newRow("where put") << FrameAnchor::At << qint64(3000) << qint64(3000) << 254
                               << PixelRect{100, 200, 3000, 2000};
    // 1500 pixels down over 7.874 in: 190.5 dpi, 190 whole; 11.811 in × 190
    // = 2244.1 across, 7.874 in × 190 = 1496.1 down.
    QTest::newRow("the room's height limits") << FrameAnchor::Centre << qint64(6000) << qint64(1500) << 190
                                              << PixelRect{1878, 1252, 2244, 1496};
    QTest::newRow("a room beyond the image") << FrameAnchor::Centre << qint64(9000) << qint64(9000) << 508
                                             << PixelRect{0, 0, 6000, 4000};
}

void TestCropFrame::cutWithinRoom()
{
    QFETCH(FrameAnchor, anchor);
    QFETCH(qint64, roomWidth);
    QFETCH(qint64, roomHeight);
    QFETCH(int, dpi);
    QFETCH(PixelRect, frame);

    FramePosition position{anchor, 100, 200};
    position.largestWidth = roomWidth;
    position.largestHeight = roomHeight;
    const auto geometry = cutToPrint(6000, 4000, {30, 20}, position);
    QVERIFY(geometry);
    QCOMPARE(geometry->resolution, DotsPerInch{std::uint64_t(dpi) * 100});
    QCOMPARE(geometry->frame, frame);
    QCOMPARE(geometry->width, frame.width);
}

// Over many images and formats, wherever the print takes at least 40 dpi,
// the cut stays inside the image and prints within a tenth of a millimetre.
// (Far lower, a pixel is millimetres wide and no resolution near the exact
// one may give both sides within a tenth of one.)
void TestCropFrame::cutNeverEnlarges()
{
    const std::pair<double, double> formats[] = {{9, 13}, {10, 15}, {13, 18}, {20, 30}, {21, 29.7}, {84.1, 118.9},
                                                 {10.2, 15.2}};
    for (qint64 width = 640; width <= 8000; width += 397) {
        for (qint64 height = 480; height <= 8000; height += 611) {
            for (const auto &[a, b] : formats) {
                const PrintSides sides = sidesTurnedTo(a, b, width, height);
                if (std::min(width / sides.widthCm, height / sides.heightCm) * 2.54 < 40)
                    continue;
                for (const FrameAnchor anchor : {FrameAnchor::Centre, FrameAnchor::Top}) {
                    const auto g = cutToPrint(width, height, sides, {anchor, 0, 0});
                    QVERIFY2(g, qPrintable(u"%1 x %2 on %3 x %4"_qs.arg(width).arg(height).arg(a).arg(b)));
                    QVERIFY(g->frame.x >= 0 && g->frame.y >= 0);
                    QVERIFY(g->frame.x + g->width <= width && g->frame.y + g->height <= height);
                    QVERIFY(std::abs(printed(g->width, g->resolution) - sides.widthCm) <= 0.01 + 1e-9);
                    QVERIFY(std::abs(printed(g->height, g->resolution) - sides.heightCm) <= 0.01 + 1e-9);
                    // The largest such cut but for the resolution's rounding:
                    // at most 5 % below the exact resolution at which the
                    // print's proportions cover it, one side spanning the
                    // image but for that, or a pixel.
                    const double exact = std::min(width / sides.widthCm, height / sides.heightCm) * 2.54;
                    const double kept = g->resolution.value() / exact;
                    QVERIFY(kept >= 0.95 && kept <= 1);
                    QVERIFY(g->width >= width * kept - 1 || g->height >= height * kept - 1);
                }
            }
        }
    }
}

// Below 127 dpi half a pixel is more than a tenth of a millimetre: 400 ×
// 600 on 20 × 30 is 50.8 dpi, and 50 dpi gives 393.7 and 590.6 pixels,
// 0.03 and 0.02 cm off; a resolution in hundredths is found instead.
void TestCropFrame::lowResolutionInHundredths()
{
    const auto g = cutToPrint(400, 600, {20, 30}, {});
    QVERIFY(g);
    QVERIFY(!g->resolution.whole());
    QVERIFY(g->resolution.value() <= 50.8 && g->resolution.value() >= 50.8 * 0.95);
    QVERIFY(std::abs(printed(g->width, g->resolution) - 20) <= 0.01);
    QVERIFY(std::abs(printed(g->height, g->resolution) - 30) <= 0.01);
}

// A file that holds only some resolutions (counts per metre) gets one of
// them; one that holds none near enough gets no copy.
void TestCropFrame::resolutionTheFileHolds()
{
    const auto tenths = [](DotsPerInch dpi) { return dpi.hundredths % 10 == 0; };
    const auto g = cutToPrint(400, 600, {20, 30}, {}, tenths);
    QVERIFY(g);
    QCOMPARE(g->resolution.hundredths % 10, 0u);
    QVERIFY(!cutToPrint(400, 600, {20, 30}, {}, [](DotsPerInch) { return false; }));
}

void TestCropFrame::pad_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<double>("widthCm");
    QTest::addColumn<double>("heightCm");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<qint64>("canvasWidth");
    QTest::addColumn<qint64>("canvasHeight");

    // 3000 × 3000 on 20 × 30 (portrait): width fits, 3000 / 7.874 = 381 dpi;
    // 11.811 in × 381 = 4500.
    QTest::newRow("square on a portrait print") << qint64(3000) << qint64(3000) << 20.0 << 30.0 << 381
                                                << qint64(3000) << qint64(4500);
    // 6000 × 2000 on 30 × 20 (landscape): width fits, 6000 / 11.811 = 508
    // dpi; 7.874 in × 508 = 4000.
    QTest::newRow("panorama on a landscape print") << qint64(6000) << qint64(2000) << 30.0 << 20.0 << 508
                                                   << qint64(6000) << qint64(4000);
    // 3024 × 4032 on A4: width fits, 3024 / 8.268 = 365.8, up to 366;
    // 8.268 in × 366 = 3026.0, 11.693 in × 366 = 4279.6.
    QTest::newRow("portrait photo on A4") << qint64(3024) << qint64(4032) << 21.0 << 29.7 << 366 << qint64(3026)
                                          << qint64(4280);
}

void TestCropFrame::pad()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(double, widthCm);
    QFETCH(double, heightCm);
    QFETCH(int, dpi);
    QFETCH(qint64, canvasWidth);
    QFETCH(qint64, canvasHeight);

    const auto g = padToPrint(width, height, {widthCm, heightCm});
    QVERIFY(g);
    QCOMPARE(g->resolution, DotsPerInch{std::uint64_t(dpi) * 100});
    QCOMPARE(g->width, canvasWidth);
    QCOMPARE(g->height, canvasHeight);
    // The whole image, centred.
    QCOMPARE(g->frame, (PixelRect{(canvasWidth - width) / 2, (canvasHeight - height) / 2, width, height}));
    QVERIFY(std::abs(printed(canvasWidth, g->resolution) - widthCm) <= 0.01);
    QVERIFY(std::abs(printed(canvasHeight, g->resolution) - heightCm) <= 0.01);
}

void TestCropFrame::turnedSides_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<double>("widthCm");
    QTest::addColumn<double>("heightCm");

    QTest::newRow("landscape") << 21.0 << 29.7 << qint64(4000) << qint64(3000) << 29.7 << 21.0;
    QTest::newRow("portrait") << 21.0 << 29.7 << qint64(3000) << qint64(4000) << 21.0 << 29.7;
    QTest::newRow("portrait, typed the other way") << 29.7 << 21.0 << qint64(3000) << qint64(4000) << 21.0 << 29.7;
    QTest::newRow("square") << 30.0 << 20.0 << qint64(3000) << qint64(3000) << 20.0 << 30.0;
}

void TestCropFrame::turnedSides()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(double, widthCm);
    QFETCH(double, heightCm);
    const PrintSides sides = sidesTurnedTo(first, second, width, height);
    QCOMPARE(sides.widthCm, widthCm);
    QCOMPARE(sides.heightCm, heightCm);
}

void TestCropFrame::storedRectangles_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// The pixels of a rectangle as seen are those of its stored rectangle, for
// every rectangle of a small image whose pixels are all different.
void TestCropFrame::storedRectangles()
{
    QFETCH(int, orientation);
    const qint64 storedWidth = 7, storedHeight = 5;
    const bool swapped = orientation >= 5;
    QCOMPARE(swapsSides(orientation), swapped);
    const qint64 seenWidth = swapped ? storedHeight : storedWidth;
    const qint64 seenHeight = swapped ? storedWidth : storedHeight;
    for (qint64 x = 0; x < seenWidth; ++x)
        for (qint64 y = 0; y < seenHeight; ++y)
            for (qint64 w = 1; x + w <= seenWidth; ++w)
                for (qint64 h = 1; y + h <= seenHeight; ++h) {
                    const PixelRect seen{x, y, w, h};
                    const PixelRect stored = storedRect(seen, seenWidth, seenHeight, orientation);
                    std::set<std::pair<qint64, qint64>> shown, held;
                    for (qint64 i = x; i < x + w; ++i)
                        for (qint64 j = y; j < y + h; ++j)
                            shown.insert(storedPixel(i, j, storedWidth, storedHeight, orientation));
                    for (qint64 i = stored.x; i < stored.x + stored.width; ++i)
                        for (qint64 j = stored.y; j < stored.y + stored.height; ++j)
                            held.insert({i, j});
                    QCOMPARE(held, shown);
                    QCOMPARE(seenRect(stored, storedWidth, storedHeight, orientation), seen);
                }
}

void TestCropFrame::snapped_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("blockWidth");
    QTest::addColumn<int>("blockHeight");
    QTest::addColumn<QString>("where");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const auto &[w, h] : {std::pair{16, 16}, std::pair{16, 8}, std::pair{8, 8}}) {
            for (const char *where : {"centre", "top-left", "bottom-right"})
                QTest::addRow("orientation %d, %dx%d, %s", orientation, w, h, where)
                    << orientation << w << h << QString::fromLatin1(where);
        }
    }
}

// Moved onto the grid in the stored image, inside it, to the nearest place
// there is (looked for among all of them), and the move said as seen.
void TestCropFrame::snapped()
{
    QFETCH(int, orientation);
    QFETCH(int, blockWidth);
    QFETCH(int, blockHeight);
    QFETCH(QString, where);
    const qint64 storedWidth = 1003, storedHeight = 757;
    const bool swapped = orientation >= 5;
    const qint64 seenWidth = swapped ? storedHeight : storedWidth;
    const qint64 seenHeight = swapped ? storedWidth : storedHeight;
    const qint64 w = seenWidth * 2 / 3, h = seenHeight * 3 / 5;
    PixelRect seen{(seenWidth - w) / 2, (seenHeight - h) / 2, w, h};
    if (where == u"top-left")
        seen = {0, 0, w, h};
    else if (where == u"bottom-right")
        seen = {seenWidth - w, seenHeight - h, w, h};

    const SnappedFrame s = snappedToBlocks(seen, seenWidth, seenHeight, orientation, blockWidth, blockHeight);
    QCOMPARE(s.frame.width, w);
    QCOMPARE(s.frame.height, h);
    QCOMPARE(s.movedX, s.frame.x - seen.x);
    QCOMPARE(s.movedY, s.frame.y - seen.y);
    QVERIFY(s.frame.x >= 0 && s.frame.y >= 0 && s.frame.x + w <= seenWidth && s.frame.y + h <= seenHeight);
    const PixelRect stored = storedRect(s.frame, seenWidth, seenHeight, orientation);
    QCOMPARE(stored.x % blockWidth, 0);
    QCOMPARE(stored.y % blockHeight, 0);
    // No other place on the grid inside the image is nearer, side by side.
    const PixelRect wanted = storedRect(seen, seenWidth, seenHeight, orientation);
    for (qint64 x = 0; x + stored.width <= storedWidth; x += blockWidth)
        QVERIFY(std::abs(x - wanted.x) >= std::abs(stored.x - wanted.x));
    for (qint64 y = 0; y + stored.height <= storedHeight; y += blockHeight)
        QVERIFY(std::abs(y - wanted.y) >= std::abs(stored.y - wanted.y));
    QVERIFY(std::abs(s.movedX) < std::max(blockWidth, blockHeight));
    QVERIFY(std::abs(s.movedY) < std::max(blockWidth, blockHeight));
}

QTEST_APPLESS_MAIN(TestCropFrame)
#include "tst_cropframe.moc"
