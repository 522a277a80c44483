/*
 * Checks that the logo's SVG sources draw exactly like a reference PNG blown up by a whole factor:
 * at scales of 100, 200 and 300 %, at the window icon's sizes, and as the main window's picture.
 * Each case renders through svgPixmap or logoIcon, takes the pixels out with pixelsOf and compares
 * them with enlargedRender. Nothing is measured by eye: any smoothing or blur changes some pixel
 * and fails the comparison.
 */
#include "logo.h"
#include "mainwindow.h"
#include "separators.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace dimvaro;

// The logo drawn from its SVG sources. CTest runs this suite as on a screen
// at 200 %, where a blurred logo would show.
class TestLogo : public QObject
{
    Q_OBJECT

private slots:
    void sharpAtAnyWholeScale_data();
    void sharpAtAnyWholeScale();
    void windowIcon_data();
    void windowIcon();
    void pictureFollowsTheScreen();
};

namespace {

// A PNG render of the logo, each pixel made a square of factor × factor:
// what a sharp drawing at that scale looks like.
QImage enlargedRender(const char *png, int factor)
{
    const QImage render(QStringLiteral(RESOURCES_DIR "/") + QLatin1String(png));
    // FastTransformation copies each source pixel with no smoothing, so every pixel becomes an
    // exact square. The format matches pixelsOf's, so the two images compare byte for byte.
    return render.scaled(render.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage pixelsOf(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // With the ratio set back to 1 on the copy, both sides of a comparison carry the same ratio
    // and only the pixels can differ.
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

void TestLogo::sharpAtAnyWholeScale_data()
{
    QTest::addColumn<QString>("svg");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QByteArray>("render");
    QTest::addColumn<int>("logicalSize");
    for (int ratio : {1, 2, 3}) {
        // Each source is paired with the PNG of its own design at its logical size. For example,
        // ratio 3 of the full logo expects 96 by 96 pixels equal to logo-32.png tripled.
        QTest::addRow("logo at %d00 %%", ratio) << ":/dimvaro/logo.svg" << qreal(ratio) << QByteArray("logo-32.png") << 32;
        QTest::addRow("small logo at %d00 %%", ratio) << ":/dimvaro/logo-16.svg" << qreal(ratio) << QByteArray("logo-16.png") << 16;
    }
}

void TestLogo::sharpAtAnyWholeScale()
{
    QFETCH(QString, svg);
    QFETCH(qreal, ratio);
    QFETCH(QByteArray, render);
    QFETCH(int, logicalSize);
    const QPixmap pixmap = svgPixmap(svg, ratio);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    // The logical size stays 32 or 16 whatever the ratio; only the count of pixels grows.
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(logicalSize, logicalSize));
    QCOMPARE(pixelsOf(pixmap), enlargedRender(render.constData(), int(ratio)));
}

void TestLogo::windowIcon_data()
{
    QTest::addColumn<int>("logicalSize");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QByteArray>("render");
    QTest::addColumn<int>("factor");
    QTest::newRow("16 at 100 %: the small design") << 16 << 1.0 << QByteArray("logo-16.png") << 1;
    QTest::newRow("32 at 100 %") << 32 << 1.0 << QByteArray("logo-32.png") << 1;
    // A 16-point icon at 200 % is 32 pixels, so the full design's render is expected, not the
    // small design's enlarged.
    QTest::newRow("16 at 200 %: the full design in 32 pixels") << 16 << 2.0 << QByteArray("logo-32.png") << 1;
    QTest::newRow("32 at 200 %") << 32 << 2.0 << QByteArray("logo-32.png") << 2;
    // 64 logical pixels at a ratio of 2 make 128 pixels: the 32-pixel render enlarged 4 times.
    QTest::newRow("64 at 200 %") << 64 << 2.0 << QByteArray("logo-32.png") << 4;
}

void TestLogo::windowIcon()
{
    QFETCH(int, logicalSize);
    QFETCH(qreal, ratio);
    QFETCH(QByteArray, render);
    QFETCH(int, factor);
    const QPixmap pixmap = logoIcon().pixmap(QSize(logicalSize, logicalSize), ratio);
    QCOMPARE(pixelsOf(pixmap), enlargedRender(render.constData(), factor));
}

void TestLogo::pictureFollowsTheScreen()
{
    // The rest of this test holds only under CTest's 200 % setting, so the test stops here without
    // it.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    MainWindow window(separatorsFor(u'.'));
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *picture = window.findChild<QLabel *>(u"Picture1"_qs);
    QVERIFY(picture);
    const QPixmap pixmap = picture->pixmap();
    QCOMPARE(pixmap.size(), QSize(64, 64));
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(32, 32));
    QCOMPARE(pixelsOf(pixmap), enlargedRender("logo-32.png", 2));
    // The window and its controls keep their logical sizes.
    QCOMPARE(window.size(), QSize(325, 351));
    QCOMPARE(picture->geometry(), QRect(48, 304, 36, 36));
    // What the screen shows, picture frame and all, is drawn at twice the pixels.
    const QImage shown = pixelsOf(window.grab(picture->geometry()));
    QCOMPARE(shown.size(), QSize(72, 72));
    // The 36-point label is 72 pixels. The 32-point logo centred in it leaves 2 logical pixels, 4
    // real ones, on each side, hence the copy from (4, 4).
    QCOMPARE(shown.copy(4, 4, 64, 64), enlargedRender("logo-32.png", 2));
}

QTEST_MAIN(TestLogo)
#include "tst_logo.moc"
