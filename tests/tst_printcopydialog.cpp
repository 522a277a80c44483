// The dialog "Prepara per la stampa" over JPEG files made by ImageMagick,
// through the image module in the build tree: the frame moved by the mouse
// and the keys, resized from its corners, put back in the centre or at the
// top, turned; the numbers under it; the copy saved, its pixels those that
// jpegtran cuts; the question before a JPEG is re-encoded; a name taken; a
// file changed; the dialog opened from the page "Da pixel a dpi"; and the
// dialog on a small screen.
#include "copytexts.h"
#include "externaltools.h"
#include "fakemodule.h"
#include "frameview.h"
#include "imagemodule.h"
#include "mainwindow.h"
#include "printcopydialog.h"
#include "separators.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <memory>

using namespace dimvaro;

Q_DECLARE_METATYPE(dimvaro::Corner)

namespace {

const QString moduleFolder = QStringLiteral(DIMVARO_IMAGE_READER_DIR);

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A listed format as the dialog takes it.
CopyFormat listed(double first, double second, const char *name)
{
    return CopyFormat{first, second, QString::fromUtf8(name)};
}

// The verdict's word for a resolution, by the thresholds the program's
// instructions give: 100, 200 and 300 dpi.
QString verdictFor(double dotsPerInch)
{
    if (dotsPerInch >= 300)
        return u"ottima"_qs;
    if (dotsPerInch >= 200)
        return u"buona"_qs;
    if (dotsPerInch >= 100)
        return u"sufficiente"_qs;
    return u"insufficiente"_qs;
}

} // namespace

class TestPrintCopyDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previewComesOffTheWindowsThread();
    void closingDoesNotWaitForThePreview();
    void dragMovesTheFrame_data();
    void dragMovesTheFrame();
    void arrowKeysMoveTheFrame_data();
    void arrowKeysMoveTheFrame();
    void cornersKeepTheProportions_data();
    void cornersKeepTheProportions();
    void centreAndTop();
    void turnedTheOtherWay();
    void numbersFollowTheFormat_data();
    void numbersFollowTheFormat();
    void whiteEdges();
    void savedCopyIsJpegtransCut_data();
    void savedCopyIsJpegtransCut();
    void reencodingIsAskedFirst_data();
    void reencodingIsAskedFirst();
    void nameTaken();
    void fileChangedSinceOpened();
    void openedFromThePage();
    void messageBoxesInItalian();
    void fitsTheScreen();

private:
    // The dialog over the file, shown, its preview there.
    PrintCopyDialog *openDialog(const QString &name, const CopyFormat &format, bool turned = false);
    // The frame made smaller first, so that it can move both ways.
    void makeFrameSmaller(qint64 side);
    FrameView *view() const { return m_dialog->view(); }
    PixelRect cut() const { return m_dialog->plan().copy->geometry.frame; }
    template<typename T>
    T *child(const char *name) const { return m_dialog->findChild<T *>(QLatin1String(name)); }
    QString label(const char *name) const { return child<QLabel>(name)->text(); }
    void drag(QPointF from, QPointF to);
    QString copyMade(); // saves and waits: the copy's path, or empty

    QTemporaryDir m_folder;
    std::shared_ptr<ImageModule> m_module;
    std::unique_ptr<PrintCopyDialog> m_dialog;
    QStringList m_errors, m_notices, m_questions;
    bool m_answer = false;
};

void TestPrintCopyDialog::initTestCase()
{
    REQUIRE_TOOL(imageMagickProgram);
    QVERIFY(m_folder.isValid());
    m_module = imageModule({moduleFolder});
    // A photo of 1600 × 1200 with detail everywhere, coded on three grids:
    // blocks of 16 × 16 (colour subsampled 2 × 2), of 8 × 8, and with
    // sampling factors TurboJPEG does not cut without loss (3 × 1).
    const QStringList picture{u"-size"_qs, u"1600x1200"_qs, u"gradient:navy-orange"_qs, u"-attenuate"_qs,
                              u"0.4"_qs, u"+noise"_qs, u"Gaussian"_qs, u"-quality"_qs, u"90"_qs};
    for (const auto &[name, sampling] : {std::pair{"grid16.jpg", "2x2"}, {"grid8.jpg", "1x1"}, {"odd.jpg", "3x1"}}) {
        QVERIFY(runTool("convert", picture + QStringList{u"-sampling-factor"_qs, QString::fromLatin1(sampling),
                                                     m_folder.filePath(QString::fromLatin1(name))}));
    }
}

void TestPrintCopyDialog::init()
{
    m_errors.clear();
    m_notices.clear();
    m_questions.clear();
    m_answer = false;
}

void TestPrintCopyDialog::cleanup()
{
    m_dialog.reset();
    // The copies of one test are not in the way of the next.
    for (const QString &name : QDir(m_folder.path()).entryList({u"*_*"_qs}, QDir::Files))
        QFile::remove(m_folder.filePath(name));
}

PrintCopyDialog *TestPrintCopyDialog::openDialog(const QString &name, const CopyFormat &format, bool turned)
{
    const QString path = m_folder.filePath(name);
    const QImageReader reader(path);
    PrintCopySubject subject{path, reader.size().width(), reader.size().height(), m_module->stamp(path)};
    m_dialog = std::make_unique<PrintCopyDialog>(nullptr, separatorsFor(u','), subject, format, turned, m_module);
    Dialogs dialogs;
    dialogs.reportError = [this](QWidget *, const QString &message) { m_errors << message; };
    dialogs.notify = [this](QWidget *, const QString &message) { m_notices << message; };
    dialogs.ask = [this](QWidget *, const QString &question) {
        m_questions << question;
        return m_answer;
    };
    m_dialog->setDialogs(dialogs);
    m_dialog->resize(800, 600);
    m_dialog->show();
    if (!QTest::qWaitForWindowExposed(m_dialog.get()))
        return nullptr;
    m_dialog->waitForPreview();
    return m_dialog.get();
}

// A dialog closed while its picture is decoded goes at once; the picture is
// finished on its thread and let go, reported to no one.
void TestPrintCopyDialog::closingDoesNotWaitForThePreview()
{
    const QString path = m_folder.filePath(u"grid16.jpg"_qs);
    auto module = std::make_shared<FakeModule>(m_module);
    QSemaphore decoding, finish;
    module->beforePreview = [&](const QString &) {
        decoding.release();
        finish.acquire();
    };
    auto dialog = std::make_unique<PrintCopyDialog>(nullptr, separatorsFor(u','),
                                                    PrintCopySubject{path, 1600, 1200, m_module->stamp(path)},
                                                    listed(13, 18, "13×18"), false, module);
    dialog->resize(800, 600);
    dialog->show();
    QVERIFY(decoding.tryAcquire(1, 10000));
    dialog.reset(); // would wait for ever for the picture held back
    finish.release();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents(); // nothing left to arrive
}

void TestPrintCopyDialog::makeFrameSmaller(qint64 side)
{
    LabCopyRequest request = m_dialog->request();
    request.position = {FrameAnchor::At, 300, 200};
    request.position.largestWidth = side;
    request.position.largestHeight = side;
    m_dialog->setChoice(request);
}

void TestPrintCopyDialog::drag(QPointF from, QPointF to)
{
    QTest::mousePress(view(), Qt::LeftButton, {}, from.toPoint());
    // Two steps, as a hand moves.
    QTest::mouseMove(view(), ((from + to) / 2).toPoint());
    QTest::mouseMove(view(), to.toPoint());
    QTest::mouseRelease(view(), Qt::LeftButton, {}, to.toPoint());
}

QString TestPrintCopyDialog::copyMade()
{
    QSignalSpy made(m_dialog.get(), &PrintCopyDialog::copyMade);
    child<QPushButton>("save")->click();
    m_dialog->waitForSaved();
    return made.isEmpty() ? QString() : made.front().front().value<LabCopy>().path;
}

void TestPrintCopyDialog::previewComesOffTheWindowsThread()
{
    const QString path = m_folder.filePath(u"grid16.jpg"_qs);
    PrintCopyDialog dialog(nullptr, separatorsFor(u','), {path, 1600, 1200, m_module->stamp(path)},
                           listed(13, 18, "13×18"), false, m_module);
    dialog.resize(800, 600);
    dialog.show();
    // Shown at once, with the busy mark, while the picture is decoded.
    QCOMPARE(dialog.view()->previewState(), FrameView::PreviewState::Loading);
    QVERIFY(dialog.isLoadingPreview());
    dialog.waitForPreview();
    QCOMPARE(dialog.view()->previewState(), FrameView::PreviewState::Shown);
    // Decoded small: no larger than the view draws it, and no more than a
    // tenth smaller (a JPEG is decoded at a whole fraction of its size).
    const QSize needed = dialog.view()->neededPreviewSize();
    const QSize preview = dialog.view()->preview().size();
    QVERIFY2(preview.width() <= needed.width() && preview.height() <= needed.height(),
             qPrintable(u"%1x%2"_qs.arg(preview.width()).arg(preview.height())));
    QVERIFY2(preview.width() * 10 >= needed.width() * 9 && preview.height() * 10 >= needed.height() * 9,
             qPrintable(u"%1x%2 for %3x%4"_qs.arg(preview.width()).arg(preview.height()).arg(needed.width())
                            .arg(needed.height())));
}

// A frame of at most 600 × 600 at 300, 200, dragged by so many pixels of the
// view: it moves by as many pixels of the image as they stand for, kept
// inside the image, then onto the grid of 16 × 16 blocks.
void TestPrintCopyDialog::dragMovesTheFrame_data()
{
    QTest::addColumn<QPointF>("by");
    QTest::newRow("right and down") << QPointF(37, 21);
    QTest::newRow("left and up") << QPointF(-23, -11);
    QTest::newRow("past the top left") << QPointF(-5000, -5000);
    QTest::newRow("past the bottom right") << QPointF(5000, 5000);
}

void TestPrintCopyDialog::dragMovesTheFrame()
{
    QFETCH(QPointF, by);
    QVERIFY(openDialog(u"grid16.jpg"_qs, listed(13, 18, "13×18")));
    makeFrameSmaller(600);
    const HandFrame before = m_dialog->handFrame();
    const PixelRect frame = cut();
    const QRectF drawn = view()->viewRect(frame);
    const double pixelsPerPoint = 1600.0 / view()->viewRect({0, 0, 1600, 1200}).width();

    drag(drawn.center(), drawn.center() + by);

    const HandFrame after = m_dialog->handFrame();
    const qint64 expectedX = std::clamp<qint64>(before.x + std::llround(by.x() * pixelsPerPoint), 0, 1600 - frame.width);
    const qint64 expectedY = std::clamp<qint64>(before.y + std::llround(by.y() * pixelsPerPoint), 0, 1200 - frame.height);
    // Within a pixel of the view's rounding.
    QVERIFY2(std::abs(after.x - expectedX) <= std::ceil(pixelsPerPoint), qPrintable(QString::number(after.x)));
    QVERIFY2(std::abs(after.y - expectedY) <= std::ceil(pixelsPerPoint), qPrintable(QString::number(after.y)));
    // The cut, drawn where it is copied: on the grid, as near as can be.
    const PixelRect shown = cut();
    QCOMPARE(shown.width, frame.width);
    QCOMPARE(shown.x % 16, 0);
    QCOMPARE(shown.y % 16, 0);
    // The nearest grid line, or the one before at the image's far edge.
    QVERIFY(std::abs(shown.x - after.x) < 16 && std::abs(shown.y - after.y) < 16);
    if (shown.x + shown.width + 16 <= 1600 && shown.y + shown.height + 16 <= 1200)
        QVERIFY(std::abs(shown.x - after.x) <= 8 && std::abs(shown.y - after.y) <= 8);
    QVERIFY(shown.x >= 0 && shown.y >= 0 && shown.x + shown.width <= 1600 && shown.y + shown.height <= 1200);
    QCOMPARE(view()->viewRect(shown), view()->viewRect(cut()));
    // And said: by how much it went onto the grid.
    const QString encoding = label("encoding");
    QVERIFY2(encoding.startsWith(u"Senza perdita"), qPrintable(encoding));
    if (shown.x != after.x) {
        const QString side = shown.x < after.x ? u"a sinistra"_qs : u"a destra"_qs;
        QVERIFY2(encoding.contains(u"%1 pixel %2"_qs.arg(std::abs(shown.x - after.x)).arg(side)), qPrintable(encoding));
    }
    if (shown.y != after.y) {
        const QString side = shown.y < after.y ? u"in alto"_qs : u"in basso"_qs;
        QVERIFY2(encoding.contains(u"%1 pixel %2"_qs.arg(std::abs(shown.y - after.y)).arg(side)), qPrintable(encoding));
    }
}

// Each arrow moves the frame by a pixel of the view, Shift by ten: the
// drawn frame, before it goes onto the grid, moves by as much on screen.
void TestPrintCopyDialog::arrowKeysMoveTheFrame_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPoint>("direction");
    QTest::newRow("right") << int(Qt::Key_Right) << false << QPoint(1, 0);
    QTest::newRow("left, with Shift") << int(Qt::Key_Left) << true << QPoint(-1, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << false << QPoint(0, -1);
    QTest::newRow("down, with Shift") << int(Qt::Key_Down) << true << QPoint(0, 1);
}

void TestPrintCopyDialog::arrowKeysMoveTheFrame()
{
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(QPoint, direction);
    QVERIFY(openDialog(u"grid8.jpg"_qs, listed(13, 18, "13×18")));
    makeFrameSmaller(600);
    const HandFrame before = m_dialog->handFrame();
    const double pointsPerPixel = view()->viewRect({0, 0, 1600, 1200}).width() / 1600.0;

    view()->setFocus();
    QTest::keyClick(view(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);

    const HandFrame after = m_dialog->handFrame();
    // Only along the arrow.
    QCOMPARE(direction.x() == 0, after.x == before.x);
    QCOMPARE(direction.y() == 0, after.y == before.y);
    // On screen, by a view pixel (or ten), and less than one of the image's
    // pixels more, for whole pixels of the image.
    const double along = double((after.x - before.x) * direction.x() + (after.y - before.y) * direction.y());
    const double onScreen = along * pointsPerPixel;
    const double expected = shift ? 10 : 1;
    QVERIFY2(onScreen >= expected - 1e-9 && onScreen < expected + (shift ? 10 : 1) * pointsPerPixel + 1e-9,
             qPrintable(QString::number(onScreen)));
}

// A corner dragged: the opposite corner stays where it was, and the frame
// keeps the format's proportions (18 × 13, the image lying across) to the
// pixel the resolution rounds to.
void TestPrintCopyDialog::cornersKeepTheProportions_data()
{
    QTest::addColumn<Corner>("corner");
    QTest::addColumn<QPointF>("by");
    QTest::newRow("bottom right, out") << Corner::BottomRight << QPointF(60, 25);
    QTest::newRow("top left, in") << Corner::TopLeft << QPointF(40, 40);
    QTest::newRow("top right, out across") << Corner::TopRight << QPointF(80, 0);
    QTest::newRow("bottom left, far out") << Corner::BottomLeft << QPointF(-3000, 3000);
}

void TestPrintCopyDialog::cornersKeepTheProportions()
{
    QFETCH(Corner, corner);
    QFETCH(QPointF, by);
    QVERIFY(openDialog(u"grid8.jpg"_qs, listed(13, 18, "13×18")));
    makeFrameSmaller(700);
    const HandFrame before = m_dialog->handFrame();
    const PixelRect frame = cut();
    const PixelRect placed{before.x, before.y, frame.width, frame.height};
    const QRectF drawn = view()->viewRect(placed);
    const QPointF from = corner == Corner::TopLeft ? drawn.topLeft()
                         : corner == Corner::TopRight ? drawn.topRight()
                         : corner == Corner::BottomLeft ? drawn.bottomLeft()
                                                        : drawn.bottomRight();
    drag(from, from + by);

    const HandFrame after = m_dialog->handFrame();
    const CopyGeometry &g = m_dialog->plan().copy->geometry;
    QVERIFY(g.width != frame.width);
    // Larger outwards, smaller inwards.
    const bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    const bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
    const bool outwards = left ? by.x() < 0 : by.x() > 0;
    QCOMPARE(g.width > frame.width, outwards);
    // The format's shape: 18 × 13 cm within a tenth of a millimetre.
    QVERIFY(std::abs(g.printWidthCm - 18) <= 0.01 && std::abs(g.printHeightCm - 13) <= 0.01);
    QVERIFY2(std::abs(double(g.width) / double(g.height) - 18.0 / 13.0) < 2.0 / g.height,
             qPrintable(u"%1 x %2"_qs.arg(g.width).arg(g.height)));
    // The corner opposite stays.
    QCOMPARE(left ? after.x + g.width : after.x, left ? placed.x + placed.width : placed.x);
    QCOMPARE(top ? after.y + g.height : after.y, top ? placed.y + placed.height : placed.y);
    QVERIFY(after.x >= 0 && after.y >= 0 && after.x + g.width <= 1600 && after.y + g.height <= 1200);
    // The numbers say the new size.
    QVERIFY2(label("numbers").startsWith(u"Ritaglio di %1 × %2 pixel"_qs.arg(g.width).arg(g.height)),
             qPrintable(label("numbers")));
}

void TestPrintCopyDialog::centreAndTop()
{
    QVERIFY(openDialog(u"grid8.jpg"_qs, listed(13, 18, "13×18")));
    makeFrameSmaller(600);
    const qint64 width = cut().width, height = cut().height;
    child<QPushButton>("centre")->click();
    QCOMPARE(m_dialog->handFrame().x, (1600 - width) / 2);
    QCOMPARE(m_dialog->handFrame().y, (1200 - height) / 2);
    child<QPushButton>("top")->click();
    QCOMPARE(m_dialog->handFrame().x, (1600 - width) / 2);
    QCOMPARE(m_dialog->handFrame().y, qint64(0));
    QCOMPARE(cut().y, qint64(0));
    // The size made by hand stays.
    QCOMPARE(cut().width, width);
}

void TestPrintCopyDialog::turnedTheOtherWay()
{
    QVERIFY(openDialog(u"grid8.jpg"_qs, listed(13, 18, "13×18")));
    QVERIFY(cut().width > cut().height);
    child<QPushButton>("turn")->click();
    // Upright on the landscape image, at its largest (1200 pixels down over
    // 18 cm: 169 dpi, 1198 pixels) and centred.
    const PixelRect turned = cut();
    QVERIFY(turned.width < turned.height);
    QCOMPARE(turned.height, qint64(1198));
    QVERIFY(std::abs(turned.x - (1600 - turned.width) / 2) < 8);
    QVERIFY2(label("numbers").contains(u"stampa di 13 × 18"), qPrintable(label("numbers")));
    const QString copy = copyMade();
    QVERIFY(!copy.isEmpty());
    QCOMPARE(QImageReader(copy).size(), QSize(int(turned.width), int(turned.height)));
}

// The numbers for each format, on the 1600 × 1200 photo: the cut's pixels
// print the format's centimetres at the resolution said, and the verdict
// is that resolution's, in its colour.
void TestPrintCopyDialog::numbersFollowTheFormat_data()
{
    QTest::addColumn<double>("across"); // the format's name is the row's
    QTest::addColumn<double>("down");
    QTest::addColumn<QString>("verdict");
    // 1600 pixels over 13 cm (5.12 in) are 312 dpi, 1200 over 9 cm 338.
    QTest::newRow("9×13") << 13.0 << 9.0 << "ottima";
    // 1600 over 18 cm, 225.8 dpi.
    QTest::newRow("13×18") << 18.0 << 13.0 << "buona";
    // 1600 over 30 cm, 135.5 dpi.
    QTest::newRow("20×30") << 30.0 << 20.0 << "sufficiente";
    // 1600 over 100 cm, 40.6 dpi.
    QTest::newRow("70×100") << 100.0 << 70.0 << "insufficiente";
}

void TestPrintCopyDialog::numbersFollowTheFormat()
{
    QFETCH(double, across);
    QFETCH(double, down);
    QFETCH(QString, verdict);
    QVERIFY(openDialog(u"grid8.jpg"_qs, listed(10, 15, "10×15")));
    auto *formats = child<QComboBox>("formats");
    const int formatIndex = formats->findText(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(formatIndex >= 0);
    formats->setCurrentIndex(formatIndex);
    emit formats->activated(formatIndex);

    // "Ritaglio di W × H pixel, stampa di A × B cm a D dpi:"
    const QRegularExpression said(u"^Ritaglio di (\\d+) × (\\d+) pixel, stampa di ([\\d,]+) × ([\\d,]+) cm a ([\\d,]+) dpi:$"_qs);
    const QRegularExpressionMatch match = said.match(label("numbers"));
    QVERIFY2(match.hasMatch(), qPrintable(label("numbers")));
    const auto number = [&](int n) { return match.captured(n).replace(u',', u'.').toDouble(); };
    const double dpi = number(5);
    QVERIFY(std::abs(number(1) / dpi * 2.54 - across) <= 0.01);
    QVERIFY(std::abs(number(2) / dpi * 2.54 - down) <= 0.01);
    QVERIFY2(std::abs(number(3) - across) <= 0.01 + 1e-9 && std::abs(number(4) - down) <= 0.01 + 1e-9,
             qPrintable(label("numbers")));
    QVERIFY(number(1) <= 1600 && number(2) <= 1200);
    QCOMPARE(label("verdict"), verdictFor(dpi));
    QCOMPARE(label("verdict"), verdict);
    const QColor colour = child<QLabel>("verdict")->palette().color(QPalette::WindowText);
    QCOMPARE(colour, verdict == u"insufficiente" ? QColor(0xB0, 0, 0)
                     : verdict == u"sufficiente" ? QColor(0x8A, 0x5A, 0) : QColor(0, 0x6B, 0));
}

void TestPrintCopyDialog::whiteEdges()
{
    QVERIFY(openDialog(u"grid8.jpg"_qs, listed(13, 18, "13×18")));
    child<QRadioButton>("whiteEdges")->click();
    // The whole image on a canvas of 18 × 13: 1200 pixels down over 13 cm
    // (234.5 dpi) fill it down, and 1600 across leave margins.
    QVERIFY2(label("numbers").contains(u"con bordi bianchi"), qPrintable(label("numbers")));
    QVERIFY2(label("encoding").contains(u"sempre ricodificata"), qPrintable(label("encoding")));
    const CopyGeometry &g = m_dialog->plan().copy->geometry;
    QVERIFY(g.width >= 1600 && g.height >= 1200);
    QCOMPARE(g.frame, (PixelRect{(g.width - 1600) / 2, (g.height - 1200) / 2, 1600, 1200}));
    QVERIFY(!child<QPushButton>("centre")->isEnabled());
    // Nothing to drag.
    const HandFrame before = m_dialog->handFrame();
    drag(view()->rect().center(), view()->rect().center() + QPoint(30, 30));
    QCOMPARE(m_dialog->handFrame(), before);

    const QString copy = copyMade();
    QVERIFY(!copy.isEmpty());
    const QImage made(copy);
    QCOMPARE(made.size(), QSize(int(g.width), int(g.height)));
    // White beyond the image.
    QVERIFY(qGray(made.pixel(int(g.width) - 1, int(g.height) / 2)) > 245 || qGray(made.pixel(0, 0)) > 245);
    QVERIFY2(m_notices.value(0).contains(u"ricodificata"), qPrintable(m_notices.value(0)));
}

// The copy saved: a JPEG whose pixels are those jpegtran cuts from the
// original at the frame shown, which lies on the file's grid of blocks,
// with the resolution shown in its JFIF segment as exiftool reads it.
void TestPrintCopyDialog::savedCopyIsJpegtransCut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QPointF>("by");
    QTest::newRow("4:2:0, moved") << "grid16.jpg" << 16 << QPointF(17, -9);
    QTest::newRow("4:4:4, moved") << "grid8.jpg" << 8 << QPointF(-31, 14);
}

void TestPrintCopyDialog::savedCopyIsJpegtransCut()
{
    QFETCH(QString, name);
    QFETCH(int, grid);
    QFETCH(QPointF, by);
    REQUIRE_TOOL(exiftoolProgram);
    REQUIRE_TOOL(jpegtranProgram);
    QVERIFY(openDialog(name, listed(13, 18, "13×18")));
    makeFrameSmaller(800);
    const QRectF drawn = view()->viewRect(cut());
    drag(drawn.center(), drawn.center() + by);
    const PixelRect frame = cut();
    QCOMPARE(frame.x % grid, 0);
    QCOMPARE(frame.y % grid, 0);
    const QString dpi = m_dialog->plan().copy ? copyDpiText(m_dialog->plan().copy->geometry.resolution, pointSeparators)
                                              : QString();
    const QByteArray original = bytesOf(m_folder.filePath(name));

    const QString copy = copyMade();
    QVERIFY2(!copy.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QCOMPARE(QFileInfo(copy).fileName(), QFileInfo(name).completeBaseName() + u"_13x18.jpg"_qs);
    QCOMPARE(bytesOf(m_folder.filePath(name)), original);

    const QString expected = m_folder.filePath(u"expected_jpegtran.jpg"_qs);
    QVERIFY(runTool("jpegtran", {u"-crop"_qs, u"%1x%2+%3+%4"_qs.arg(frame.width).arg(frame.height).arg(frame.x).arg(frame.y),
                             u"-copy"_qs, u"all"_qs, u"-outfile"_qs, expected, m_folder.filePath(name)}));
    const QImage made(copy), cutByJpegtran(expected);
    QCOMPARE(made.size(), QSize(int(frame.width), int(frame.height)));
    QVERIFY(made == cutByJpegtran);

    QByteArray density;
    QVERIFY(runTool("exiftool", {u"-s3"_qs, u"-n"_qs, u"-JFIF:XResolution"_qs, u"-JFIF:ResolutionUnit"_qs, copy}, &density));
    QCOMPARE(QString::fromLatin1(density).split(u'\n', Qt::SkipEmptyParts), (QStringList{dpi, u"1"_qs}));
    // Said in the dialog, and in the notice.
    QVERIFY2(label("result").contains(QFileInfo(copy).fileName()), qPrintable(label("result")));
    QCOMPARE(m_notices.size(), 1);
    QVERIFY2(m_notices.front().contains(u"%1 × %2 pixel"_qs.arg(frame.width).arg(frame.height))
                 && m_notices.front().contains(u"senza perdita"),
             qPrintable(m_notices.front()));
}

// A JPEG that TurboJPEG does not cut without loss: the dialog says so, and
// "Salva copia" asks first; No leaves nothing behind, Sì makes a copy
// re-encoded.
void TestPrintCopyDialog::reencodingIsAskedFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestPrintCopyDialog::reencodingIsAskedFirst()
{
    QFETCH(bool, answer);
    QVERIFY(openDialog(u"odd.jpg"_qs, listed(13, 18, "13×18")));
    QVERIFY2(label("encoding").contains(u"non si può tagliare senza perdita")
                 && label("encoding").contains(u"qualità 95"),
             qPrintable(label("encoding")));
    const QStringList before = QDir(m_folder.path()).entryList(QDir::Files);
    m_answer = answer;
    const QString copy = copyMade();
    QCOMPARE(m_questions.size(), 1);
    QVERIFY2(m_questions.front().contains(u"ricodificata a qualità 95"), qPrintable(m_questions.front()));
    if (!answer) {
        QVERIFY(copy.isEmpty());
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), before);
        return;
    }
    QVERIFY(!copy.isEmpty());
    QCOMPARE(QImageReader(copy).size(), QSize(int(cut().width), int(cut().height)));
    QVERIFY2(m_notices.value(0).contains(u"ricodificata"), qPrintable(m_notices.value(0)));
}

void TestPrintCopyDialog::nameTaken()
{
    QVERIFY(openDialog(u"grid8.jpg"_qs, listed(13, 18, "13×18")));
    const QString first = copyMade();
    const QString second = copyMade();
    QCOMPARE(QFileInfo(first).fileName(), u"grid8_13x18.jpg"_qs);
    QCOMPARE(QFileInfo(second).fileName(), u"grid8_13x18 (2).jpg"_qs);
    QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
    QVERIFY2(m_notices.value(1).contains(u"«grid8_13x18 (2).jpg»"), qPrintable(m_notices.value(1)));
    QVERIFY(label("result").contains(u"grid8_13x18 (2).jpg"));
}

void TestPrintCopyDialog::fileChangedSinceOpened()
{
    const QString path = m_folder.filePath(u"changed.jpg"_qs);
    QVERIFY(QFile::copy(m_folder.filePath(u"grid8.jpg"_qs), path));
    QVERIFY(openDialog(u"changed.jpg"_qs, listed(13, 18, "13×18")));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("more");
    }
    QVERIFY(copyMade().isEmpty());
    QCOMPARE(m_errors, QStringList{u"Impossibile fare la copia di «changed.jpg»: il file è cambiato dopo l'apertura."_qs});
    // Then the dialog says why no copy can be made, and makes none.
    QVERIFY2(label("numbers").contains(u"il file è cambiato dopo l'apertura"), qPrintable(label("numbers")));
    QVERIFY(!child<QPushButton>("save")->isEnabled());
    QFile::remove(path);
}

void TestPrintCopyDialog::openedFromThePage()
{
    MainWindow window(separatorsFor(u','));
    window.setImageModule(m_module);
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QTabWidget *>(u"MultiPage1"_qs)->setCurrentIndex(2);
    auto *button = window.findChild<QPushButton *>(u"Command5"_qs);
    QVERIFY(!button->isEnabled());
    QVERIFY2(button->toolTip().startsWith(u"Aprite un'immagine"), qPrintable(button->toolTip()));
    // Ctrl+R opens nothing yet.
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!window.printCopyDialog());

    window.findChild<QComboBox *>(u"Combo1"_qs)->setCurrentText(u"A4"_qs);
    window.openImage(m_folder.filePath(u"grid8.jpg"_qs));
    QVERIFY(button->isEnabled());
    QVERIFY2(button->toolTip().contains(u"«grid8.jpg»") && button->toolTip().contains(u"Ctrl+R"),
             qPrintable(button->toolTip()));
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    auto *dialog = qobject_cast<PrintCopyDialog *>(window.printCopyDialog());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), u"Prepara per la stampa"_qs);
    QCOMPARE(dialog->findChild<QComboBox *>(u"formats"_qs)->currentText(), u"A4"_qs);
    QCOMPARE(dialog->request().format.listedName, u"A4"_qs);
    QVERIFY(!dialog->request().turned);
    dialog->waitForPreview();
    dialog->close();
    QTRY_VERIFY(!window.printCopyDialog()); // deleted once closed

    // Sizes typed across a landscape image the other way round keep their way.
    window.findChild<QComboBox *>(u"Combo1"_qs)->setCurrentIndex(0);
    auto *width = window.findChild<QLineEdit *>(u"Text14"_qs), *height = window.findChild<QLineEdit *>(u"Text15"_qs);
    width->setText(u"10"_qs);
    height->setText(u"15"_qs);
    window.findChild<QPushButton *>(u"Command3"_qs)->click();
    button->click();
    QVERIFY(window.printCopyDialog());
    QVERIFY(qobject_cast<PrintCopyDialog *>(window.printCopyDialog())->request().turned);
    QCOMPARE(qobject_cast<PrintCopyDialog *>(window.printCopyDialog())->findChild<QComboBox *>(u"formats"_qs)->currentText(), u"10 × 15 cm"_qs);
    const PixelRect frame = qobject_cast<PrintCopyDialog *>(window.printCopyDialog())->plan().copy->geometry.frame;
    QVERIFY(frame.width < frame.height);
    qobject_cast<PrintCopyDialog *>(window.printCopyDialog())->waitForPreview();
}

// The real message boxes: titled as the dialog, the question's default
// answer No.
void TestPrintCopyDialog::messageBoxesInItalian()
{
    QWidget parent;
    parent.show();
    QStringList seen;
    const auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, this, [&seen, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen << box->windowTitle() + u'|' + box->text();
            // Wide enough for the caption, however short the message.
            QFont bold = box->font();
            bold.setBold(true);
            if (box->width() < QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 100)
                seen << u"caption cut"_qs;
            if (button == QMessageBox::No)
                seen << (box->defaultButton() == box->button(QMessageBox::No) ? u"No is the default"_qs : QString());
            box->button(button)->click();
        });
    };
    const Dialogs dialogs = printCopyDialogs();
    answer(QMessageBox::No);
    QVERIFY(!dialogs.ask(&parent, u"Salvare la copia ricodificata?"_qs));
    answer(QMessageBox::Ok);
    dialogs.notify(&parent, u"Fatto."_qs);
    answer(QMessageBox::Ok);
    dialogs.reportError(&parent, u"Impossibile fare la copia."_qs);
    QCOMPARE(seen, (QStringList{u"Prepara per la stampa|Salvare la copia ricodificata?"_qs, u"No is the default"_qs,
                                u"Prepara per la stampa|Fatto."_qs,
                                u"Prepara per la stampa|Impossibile fare la copia."_qs}));
}

// On the screen the test runs on (a small one, at 200 % too, under CTest):
// the dialog fits, with every caption whole.
void TestPrintCopyDialog::fitsTheScreen()
{
    const QString path = m_folder.filePath(u"grid8.jpg"_qs);
    QWidget parent;
    parent.show();
    PrintCopyDialog dialog(&parent, separatorsFor(u','), {path, 1600, 1200, m_module->stamp(path)},
                           listed(13, 18, "13×18"), false, m_module);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY2(dialog.frameGeometry().width() <= screen.width() && dialog.frameGeometry().height() <= screen.height(),
             qPrintable(u"%1x%2 on %3x%4"_qs.arg(dialog.frameGeometry().width()).arg(dialog.frameGeometry().height())
                            .arg(screen.width()).arg(screen.height())));
    QVERIFY(dialog.view()->height() >= dialog.view()->minimumSizeHint().height());
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap())
            continue;
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    }
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
    }
    dialog.waitForPreview();
}

QTEST_MAIN(TestPrintCopyDialog)
#include "tst_printcopydialog.moc"
