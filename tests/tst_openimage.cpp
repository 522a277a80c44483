// Opening an image in the window: dropped, chosen with Ctrl+O, or named on
// the command line. The page "Da pixel a cm" takes its size and resolution.

#include "cutfiles.h"
#include "imagelistmodel.h"
#include "imagelistwindow.h"
#include "imagemodule.h"
#include "mainwindow.h"
#include "pixelstocmpage.h"
#include "separators.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace dimvaro;

namespace {

// Every box of the window, in the order its pages hold them.
constexpr const char *everyBox[]{
    "Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9", "Text10",
    "Text12", "Text13", "Text14", "Text15", "Text16", "Text17",
};


// A PNG of the given size declaring the given pixels per metre.
QString writePng(const QString &path, QSize size, int perMetreX, int perMetreY)
{
    // A one-bit image filled with zeros is enough, because only the size and the declared pixels
    // per metre are read back. qFatal rather than QVERIFY lets the helper return the path for use
    // inline, including from the data functions.
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    image.setDotsPerMeterX(perMetreX);
    image.setDotsPerMeterY(perMetreY);
    // A write failure stops the whole run, since every later row would compare against a file that
    // is not there.
    if (!image.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A drop raises the window, which Qt's offscreen platform cannot do and says so.
void ignoreOffscreenRaise()
{
    // QTest::ignoreMessage covers one occurrence, so this must be called before each drop, not
    // once per test.
    if (QGuiApplication::platformName() == u"offscreen")
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
}

} // namespace

// Each test function gets a fresh MainWindow from init(). Errors go to m_messages instead of a
// dialog, and the file chooser is replaced per test, so no test ever blocks on a real dialog.
class TestOpenImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test function, so each one starts with a new window that prints numbers
    // with a dot. Tests that need a comma call makeWindow again, and the unique_ptr assignment
    // destroys the earlier window.
    void init();
    void cleanup();

    void opening_data();
    void opening();
    void badFiles_data();
    void badFiles();
    void symlinkIsFollowed();
    void readerModuleMissing();
    void imagesOneAfterAnother_data();
    void imagesOneAfterAnother();
    void openingOnThePrintFormatPage_data();
    void openingOnThePrintFormatPage();

    void dragging_data();
    void dragging();
    void droppingSeveralFilesListsThem();

    void tooltipSaysHow();
    void ctrlO();
    void ctrlOCancelled();

    void openWithOffersTheTypesRead();

private:
    void makeWindow(QChar decimal);
    QLineEdit *box(const QString &name) const;
    QTabWidget *pages() const;
    QStringList texts() const;

    // Holds every image file for the whole test case; the image paths below all point into it.
    QTemporaryDir m_folder;
    QString m_photo;        // 1920 x 1080 at 300 dpi
    QString m_scan;         // 1016 x 508 at 4000 pixels per metre, 101.6 dpi
    QString m_noResolution; // 5 x 3, none declared (a GIF holds none)
    QString m_stretched;    // 1920 x 1080, 300 dpi across and 150 down
    QString m_at72;         // 1920 x 1080 at 2835 pixels per metre, 72 dpi
    QString m_at300;        // 800 x 1200 at 300 dpi
    // Owned here so that cleanup() can destroy the window between test functions.
    std::unique_ptr<MainWindow> m_window;
    // Filled by the error reporter set in makeWindow and cleared there, so each window starts with
    // no messages.
    QStringList m_messages;
};

// 11811 pixels per metre times 0.0254 is 299.9994, which the window shows as 300 dpi. 5906 gives
// about 150 dpi down, so m_stretched declares two different resolutions.
void TestOpenImage::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_photo = writePng(m_folder.filePath(u"foto.png"_qs), {1920, 1080}, 11811, 11811);
    m_scan = writePng(m_folder.filePath(u"scansione.png"_qs), {1016, 508}, 4000, 4000);
    m_noResolution = m_folder.filePath(u"senza risoluzione.gif"_qs);
    // The GIF is copied from the source tree, because a GIF cannot carry a resolution and writePng
    // only makes PNGs.
    QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/size.gif"), m_noResolution));
    m_stretched = writePng(m_folder.filePath(u"stirata.png"_qs), {1920, 1080}, 11811, 5906);
    m_at72 = writePng(m_folder.filePath(u"schermo.png"_qs), {1920, 1080}, 2835, 2835);
    m_at300 = writePng(m_folder.filePath(u"stampa.png"_qs), {800, 1200}, 11811, 11811);
    // A phone's portrait photo as it is stored: 4032 x 3024 at 300 dpi, with
    // EXIF orientation 6 (turn 90 degrees clockwise to see it).
    QImage portrait(4032, 3024, QImage::Format_RGB32);
    portrait.fill(Qt::darkGreen);
    portrait.setDotsPerMeterX(11811);
    portrait.setDotsPerMeterY(11811);
    QImageWriter writer(m_folder.filePath(u"ritratto.jpg"_qs), "jpeg");
    // The pixels are stored 4032 wide and 3024 high. The rotation is written as orientation
    // metadata, so a reader that honours it sees a 3024 x 4032 portrait.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY2(writer.write(portrait), qPrintable(writer.errorString()));
}

void TestOpenImage::init()
{
    // Dot as the decimal separator by default; rows that need another call makeWindow themselves.
    makeWindow(u'.');
}

void TestOpenImage::cleanup()
{
    m_window.reset();
}

void TestOpenImage::makeWindow(QChar decimal)
{
    // The separators chosen here decide how results are printed: the comma rows expect "101,6"
    // where the dot rows would show "101.6".
    m_window = std::make_unique<MainWindow>(separatorsFor(decimal));
    m_messages.clear();
    // Collects each message instead of showing it, so tests can compare the exact sentences and
    // check that there are none.
    m_window->setErrorReporter([this](QWidget *, const QString &message) { m_messages << message; });
    // The module the program loads, from the build tree.
    m_window->setImageModule(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    // Any test that reaches a file dialog without installing its own chooser aborts the run
    // instead of hanging.
    m_window->setFileChooser([](QWidget *, const QString &, const QString &) -> QStringList {
        qFatal("no dialog expected");
    });
    // The window must be shown and active before anything runs, because Ctrl+O and the focus
    // checks only work in the active window.
    m_window->showCentred();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QLineEdit *TestOpenImage::box(const QString &name) const
{
    // Looks the entry up by object name; the tests rely on these names existing in the window.
    return m_window->findChild<QLineEdit *>(name);
}

QTabWidget *TestOpenImage::pages() const
{
    return m_window->findChild<QTabWidget *>(u"MultiPage1"_qs);
}

QStringList TestOpenImage::texts() const
{
    // Built in everyBox order, so two snapshots compare box by box.
    QStringList all;
    for (const char *name : everyBox)
        all << box(QString::fromLatin1(name))->text();
    return all;
}

void TestOpenImage::opening_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<int>("page");       // shown before the image opens
    QTest::addColumn<QString>("typed");  // in Text10 before, on page 1
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("shown"); // Text6, Text7, Text10, Text8, Text9

    // Worked: 1080 px / 300 dpi = 3.6 in = 9.144 cm, shown as 9.14; 1920 px / 300 = 6.4 in =
    // 16.256 cm, shown as 16.26.
    QTest::newRow("from the first page, 300 dpi declared")
        << QChar(u'.') << 0 << "" << "foto.png" << QStringList{"1080", "1920", "300", "9.14", "16.26"};
    QTest::newRow("from the instructions")
        << QChar(u'.') << 3 << "" << "foto.png" << QStringList{"1080", "1920", "300", "9.14", "16.26"};
    // 4000 pixels per metre × 0.0254 = 101.6 dpi; 1016 px / 101.6 = 10 in = 25.4 cm, and 508 px
    // gives 12.7 cm, all printed with commas.
    QTest::newRow("a resolution with decimals, comma")
        << QChar(u',') << 1 << "" << "scansione.png" << QStringList{"508", "1016", "101,6", "12,7", "25,4"};
    // The typed 150 beats the declared 300: 1920 / 150 × 2.54 = 32.512, shown as 32.51, and 1080
    // gives 18.29.
    QTest::newRow("a typed resolution stands")
        << QChar(u'.') << 1 << "150" << "foto.png" << QStringList{"1080", "1920", "150", "18.29", "32.51"};
    // 3 px / 72 × 2.54 = 0.1058, shown as 0,11; 5 px gives 0,18.
    QTest::newRow("a typed resolution stands, none declared")
        << QChar(u',') << 1 << "72" << "senza risoluzione.gif" << QStringList{"3", "5", "72", "0,11", "0,18"};
    // With no resolution declared or typed, the pixel sizes are still filled but the resolution
    // and centimetre boxes stay empty.
    QTest::newRow("none declared: nothing computed")
        << QChar(u'.') << 0 << "" << "senza risoluzione.gif" << QStringList{"3", "5", "", "", ""};
    // The height box shows 4032, so the orientation has been applied. 4032 / 300 × 2.54 = 34.137,
    // and 3024 gives 25.6032, shown as 25.6 without a trailing zero.
    QTest::newRow("a phone's portrait photo, as it is seen")
        << QChar(u'.') << 1 << "" << "ritratto.jpg" << QStringList{"4032", "3024", "300", "34.14", "25.6"};
    // 11811 across and 5906 down disagree, so no single resolution is filled and nothing is
    // computed.
    QTest::newRow("two resolutions: nothing computed")
        << QChar(u'.') << 1 << "" << "stirata.png" << QStringList{"1080", "1920", "", "", ""};
}

void TestOpenImage::opening()
{
    QFETCH(QChar, decimal);
    QFETCH(int, page);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(QStringList, shown);
    makeWindow(decimal);
    // Switches page before filling boxes, because the page change would otherwise empty what was
    // typed.
    pages()->setCurrentIndex(page);
    if (page == 0)
        box(u"Text1"_qs)->setText(u"21"_qs); // emptied by the page change
    if (page == 1) {
        // An earlier image's results, which must not outlive it.
        box(u"Text6"_qs)->setText(u"10"_qs);
        box(u"Text7"_qs)->setText(u"10"_qs);
        box(u"Text10"_qs)->setText(u"10"_qs);
        // Clicking the button computes results from the three 10s. The check below proves there is
        // an earlier result that opening the image has to replace.
        m_window->findChild<QPushButton *>(u"Command2"_qs)->click();
        QVERIFY(!box(u"Text8"_qs)->text().isEmpty());
        box(u"Text10"_qs)->setText(typed);
    }
    // Created after the click, so only runs caused by openImage are counted.
    QSignalSpy runs(m_window->findChild<PixelsToCmPage *>(), &Page::ran);

    // Whatever page was shown, opening leaves the window on page 1.
    m_window->openImage(m_folder.filePath(file));

    QVERIFY(m_messages.isEmpty());
    QCOMPARE(pages()->currentIndex(), 1);
    // Text1, filled on page 0, must end empty after the window moves to page 1.
    QCOMPARE(box(u"Text1"_qs)->text(), QString());
    const QStringList actual{box(u"Text6"_qs)->text(), box(u"Text7"_qs)->text(), box(u"Text10"_qs)->text(),
                             box(u"Text8"_qs)->text(), box(u"Text9"_qs)->text()};
    QCOMPARE(actual, shown);
    // A non-empty Text8 in the expected row marks the rows where opening also runs the computation
    // once.
    const bool computed = !shown[3].isEmpty();
    QCOMPARE(runs.size(), computed ? 1 : 0); // exactly as Calcola
    if (!computed)
        QCOMPARE(QApplication::focusWidget(), box(u"Text10"_qs));
}

void TestOpenImage::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written as the file; empty: see name
    QTest::addColumn<QString>("reason");     // after the message's sentence

    // The valid PNG's bytes are read only to build the truncated row.
    QFile png(m_photo);
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray whole = png.readAll();
    QTest::newRow("missing") << "mancante.png" << QByteArray() << "il file non esiste";
    QTest::newRow("a folder") << "cartella.png" << QByteArray() << "è una cartella, non un file";
    QTest::newRow("not an image") << "appunti.png" << QByteArray("Dimensioni: 1920 x 1080 pixel\n")
                                  << "il file non è un'immagine";
    // By the PNG layout, 20 bytes keep the 8-byte signature, the IHDR length and type, and the
    // width, but not the height, so the size cannot be read.
    QTest::newRow("truncated before its size") << "troncata.png" << whole.left(20)
                                               << "il file è danneggiato o incompleto";
    // Its size is read, but the rest of it is missing.
    for (const QString &suffix : cutfiles::cutSuffixes)
        QTest::addRow("cut short in its image data: %s", qPrintable(suffix))
            << u"tagliata."_qs + suffix << cutfiles::cutFile(suffix) << "il file è incompleto";
    // Points at rimossa.png, which is never created, so the link dangles and is reported like a
    // missing file.
    QTest::newRow("a link to nothing") << "collegamento.png" << QByteArray() << "il file non esiste";
}

void TestOpenImage::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_folder.filePath(name);
    // Empty content with this name means the path is created as a directory.
    if (name == u"cartella.png")
        QVERIFY(QDir(m_folder.path()).mkpath(name));
    // Creates the dangling link; the target path is never written.
    if (name == u"collegamento.png")
        QVERIFY(QFile::link(m_folder.filePath(u"rimossa.png"_qs), path));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Every page must be left untouched. Each pass fills every box with 12 and snapshots them, so
    // any change made by the failed open shows up.
    for (int page : {0, 1, 2}) {
        pages()->setCurrentIndex(page);
        for (const char *name : everyBox)
            box(QString::fromLatin1(name))->setText(u"12"_qs);
        const QStringList before = texts();
        m_messages.clear();

        m_window->openImage(path);

        // Exactly one message per attempt, with the file's name and the reason for this row.
        QCOMPARE(m_messages, QStringList{u"Impossibile leggere l'immagine «%1»: %2."_qs.arg(name, reason)});
        QCOMPARE(pages()->currentIndex(), page); // nothing changes
        QCOMPARE(texts(), before);
    }
}

void TestOpenImage::symlinkIsFollowed()
{
    const QString link = m_folder.filePath(u"scorciatoia.png"_qs);
    QVERIFY(QFile::link(m_photo, link));
    m_window->openImage(link);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(box(u"Text7"_qs)->text(), u"1920");
    QCOMPARE(box(u"Text10"_qs)->text(), u"300");
}

void TestOpenImage::readerModuleMissing()
{
    // A broken install: the window says it cannot read the image, and why on
    // standard error, once.
    const QTemporaryDir empty;
    // A module search path that is empty of modules, so loading the image reader fails.
    m_window->setImageModule(imageModule({empty.path()}));
    box(u"Text1"_qs)->setText(u"21"_qs);
    // The warning is expected exactly once across the two opens below, while the user-facing
    // message appears both times.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^dimvaro: cannot load the image module: "_qs));
    m_window->openImage(m_photo);
    m_window->openImage(m_photo);
    // Both attempts report the same sentence, and nothing on page 0 changes.
    QCOMPARE(m_messages, QStringList(2, u"Impossibile leggere l'immagine «foto.png»: il modulo che legge le "
                                         "immagini non si carica."_qs));
    QCOMPARE(pages()->currentIndex(), 0);
    QCOMPARE(box(u"Text1"_qs)->text(), u"21");
}

void TestOpenImage::imagesOneAfterAnother_data()
{
    QTest::addColumn<QString>("route"); // how each image is opened
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown"); // Text6, Text7, Text10, Text8, Text9 at the end

    // Steps: "72", "300" and "none" open an image declaring that; "type X"
    // types X into an empty resolution box, "edit X" types X at the end of
    // what it holds; "page" goes to the first page and back.
    const QStringList at300{"1200", "800", "300", "10.16", "6.77"};
    // 2835 pixels per metre is 72 dpi: 1080 / 72 × 2.54 = 38.1 and 1920 gives 67.73. For at300
    // above, 1200 / 300 × 2.54 = 10.16 and 800 gives 6.77.
    const QStringList at72{"1080", "1920", "72", "38.1", "67.73"};
    // Every scenario is repeated for each of the three ways of opening, with the route as a prefix
    // of the row name.
    for (const char *route : {"drop", "Ctrl+O", "command line"}) {
        const auto row = [&](const char *name, const QStringList &steps, const QStringList &shown) {
            QTest::addRow("%s, %s", route, name) << QString::fromLatin1(route) << steps << shown;
        };
        row("72 then 300", {"72", "300"}, at300);
        row("300 then 72", {"300", "72"}, at72);
        row("72 then none", {"72", "none"}, {"3", "5", "", "", ""});
        row("none then 300", {"none", "300"}, at300);
        // A resolution the user typed survives an image that declares its own: 1200 / 150 × 2.54 =
        // 20.32, and 800 gives 13.55.
        row("typed, then an image", {"type 150", "300"}, {"1200", "800", "150", "20.32", "13.55"});
        // The typed 150 still holds after two images. For the 3 x 5 GIF, 3 / 150 × 2.54 = 0.0508,
        // shown as 0.05, and 5 gives 0.08.
        row("typed, then two images", {"type 150", "72", "none"}, {"3", "5", "150", "0.05", "0.08"});
        // Appending 0 to the image's 72 makes 720, which now counts as typed and survives the next
        // image: 1200 / 720 × 2.54 = 4.23.
        row("an image, edited, then an image", {"72", "edit 0", "300"}, {"1200", "800", "720", "4.23", "2.82"});
        row("an image, a page change, then an image", {"72", "page", "300"}, at300);
        // The expected 600 shows that the page change left the resolution box empty before typing:
        // 1200 / 600 × 2.54 = 5.08.
        row("an image, a page change, typed, then an image", {"72", "page", "type 600", "300"},
            {"1200", "800", "600", "5.08", "3.39"});
    }
}

void TestOpenImage::imagesOneAfterAnother()
{
    QFETCH(QString, route);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    pages()->setCurrentIndex(1);
    QString chosen;
    // Returns whatever path the Ctrl+O branch of open set last, so that route needs no real
    // dialog.
    m_window->setFileChooser([&](QWidget *, const QString &, const QString &) { return QStringList{chosen}; });
    const auto open = [&](const QString &path) {
        if (route == u"drop") {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            // Events go to the QWindow at the window's centre, as the platform would deliver them,
            // so the widgets' own drag handling decides.
            const QPoint at = m_window->rect().center();
            const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(at, offered, &data, Qt::NoButton, Qt::NoModifier);
            // The enter must be accepted first, or Qt would not deliver the drop that follows.
            QApplication::sendEvent(m_window->windowHandle(), &enter);
            QDropEvent drop(at, offered, &data, Qt::NoButton, Qt::NoModifier);
            // Registered again before each drop, because each drop tries to raise the window.
            ignoreOffscreenRaise();
            QApplication::sendEvent(m_window->windowHandle(), &drop);
        } else if (route == u"Ctrl+O") {
            chosen = path;
            // The shortcut only fires in the active window, and an earlier drop or step may have
            // moved activation.
            QApplication::setActiveWindow(m_window.get());
            QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        } else {
            m_window->openImage(path);
        }
    };

    for (const QString &step : steps) {
        if (step == u"72")
            open(m_at72);
        else if (step == u"300")
            open(m_at300);
        else if (step == u"none")
            open(m_noResolution);
        else if (step == u"page") {
            pages()->setCurrentIndex(0);
            pages()->setCurrentIndex(1);
        } else {
            // "type" and "edit" steps run the same code: the cursor goes to the end and the text
            // after the first space is typed. The difference is whether the box was empty
            // beforehand.
            QLineEdit *resolution = box(u"Text10"_qs);
            resolution->setFocus();
            resolution->end(false);
            // section(u' ', 1) keeps what follows the first space, so "edit 0" types "0".
            QTest::keyClicks(resolution, step.section(u' ', 1));
        }
    }

    QVERIFY(m_messages.isEmpty());
    const QStringList actual{box(u"Text6"_qs)->text(), box(u"Text7"_qs)->text(), box(u"Text10"_qs)->text(),
                             box(u"Text8"_qs)->text(), box(u"Text9"_qs)->text()};
    QCOMPARE(actual, shown);
    // With no resolution at the end, the cursor must wait in Text10, as in opening().
    if (shown[2].isEmpty())
        QCOMPARE(QApplication::focusWidget(), box(u"Text10"_qs)); // the user types it next
}

void TestOpenImage::openingOnThePrintFormatPage_data()
{
    QTest::addColumn<QString>("format"); // chosen before; empty: none
    QTest::addColumn<QStringList>("typed"); // Text15, Text14 before: print height and width in cm
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("shown"); // Text12, Text13, Text15, Text14, Text16, Text17

    // A4 is 21 x 29.7 cm, turned to match the landscape image. 1920 px over 29.7 cm (11.69 in) is
    // 164.2 dpi, and 1080 px over 21 cm (8.27 in) is 130.63; Text16 holds the larger value.
    QTest::newRow("A4, turned to a landscape image")
        << "A4" << QStringList{"", ""} << "foto.png" << QStringList{"1080", "1920", "21", "29.7", "164.2", "130.63"};
    // Upright A4: 1200 px over 29.7 cm is 102.63 dpi, and 800 px over 21 cm is 96.76.
    QTest::newRow("A4, a portrait image")
        << "A4" << QStringList{"", ""} << "stampa.png" << QStringList{"1200", "800", "29.7", "21", "102.63", "96.76"};
    // The typed sizes are kept as they are: 1200 px over 10 cm (3.94 in) is 304.8, and 800 px over
    // 15 cm is 135.47.
    QTest::newRow("sizes typed")
        << "" << QStringList{"10", "15"} << "stampa.png" << QStringList{"1200", "800", "10", "15", "304.8", "135.47"};
    // With no format and no sizes, only the pixel boxes are filled and the print sizes are left to
    // the user.
    QTest::newRow("no print sizes yet")
        << "" << QStringList{"", ""} << "foto.png" << QStringList{"1080", "1920", "", "", "", ""};
}

void TestOpenImage::openingOnThePrintFormatPage()
{
    QFETCH(QString, format);
    QFETCH(QStringList, typed);
    QFETCH(QString, file);
    QFETCH(QStringList, shown);
    pages()->setCurrentIndex(2);
    // An earlier image's results, which must not outlive it.
    for (const auto &[name, text] : {std::pair{"Text12", "10"}, {"Text13", "10"}, {"Text14", "1"}, {"Text15", "1"}})
        box(QString::fromLatin1(name))->setText(QString::fromLatin1(text));
    // Computes from the placeholder values so there are earlier results; the check below confirms
    // they exist.
    m_window->findChild<QPushButton *>(u"Command3"_qs)->click();
    QVERIFY(!box(u"Text16"_qs)->text().isEmpty());
    box(u"Text15"_qs)->setText(typed[0]);
    box(u"Text14"_qs)->setText(typed[1]);
    auto *formats = m_window->findChild<QComboBox *>(u"Combo1"_qs);
    // An empty format leaves the combo as it is, so only the typed sizes count.
    if (!format.isEmpty())
        formats->setCurrentText(format);

    m_window->openImage(m_folder.filePath(file));

    QVERIFY(m_messages.isEmpty());
    QCOMPARE(pages()->currentIndex(), 2); // the page stays
    QStringList actual;
    for (const char *name : {"Text12", "Text13", "Text15", "Text14", "Text16", "Text17"})
        actual << box(QString::fromLatin1(name))->text();
    QCOMPARE(actual, shown);
    // When nothing could be computed, focus moves to the print height box.
    if (shown[2].isEmpty())
        QCOMPARE(QApplication::focusWidget(), box(u"Text15"_qs)); // the print's size comes next
}

void TestOpenImage::dragging_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<bool>("accepted");

    const QUrl file = QUrl::fromLocalFile(u"/tmp/foto.png"_qs);
    const QUrl web(u"https://example.org/foto.png"_qs);
    // Copy, move and link are all offered, so the window can choose copy.
    const Qt::DropActions fromFileManager = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QTest::newRow("a file over an entry box") << "Text2" << QList<QUrl>{file} << "" << fromFileManager << true;
    QTest::newRow("a file over a label") << "Label3" << QList<QUrl>{file} << "" << fromFileManager << true;
    QTest::newRow("a file over the tabs") << "qt_tabwidget_tabbar" << QList<QUrl>{file} << "" << fromFileManager << true;
    QTest::newRow("a file over the logo") << "Picture1" << QList<QUrl>{file} << "" << fromFileManager << true;
    // Without copy on offer, the drag is refused rather than letting the file be moved.
    QTest::newRow("a file that can only be moved") << "Text2" << QList<QUrl>{file} << "" << Qt::DropActions(Qt::MoveAction) << false;
    // Plain text is refused even over an entry box that could take it.
    QTest::newRow("text over an entry box") << "Text2" << QList<QUrl>{} << "1920" << Qt::DropActions(Qt::CopyAction) << false;
    QTest::newRow("a web address") << "Text1" << QList<QUrl>{web} << web.toString() << fromFileManager << false;
    // One address that is not a local file refuses the whole drag, even with a local file in the
    // list.
    QTest::newRow("a web address, then a file") << "Text1" << QList<QUrl>{web, file} << "" << fromFileManager << false;
}

void TestOpenImage::dragging()
{
    QFETCH(QString, over);
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(Qt::DropActions, offered);
    QFETCH(bool, accepted);
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);

    // Where the pointer is, as the desktop sends it: to the window, which
    // hands it to the widget under the pointer and up from there.
    QWidget *under = m_window->findChild<QWidget *>(over);
    QVERIFY(under);
    // The pointer goes to the centre of the named widget in window coordinates. The check after it
    // makes sure that point really lands on that widget or on one of its children.
    const QPoint at = under->mapTo(m_window.get(), under->rect().center());
    QCOMPARE(m_window->childAt(at) == under || under->isAncestorOf(m_window->childAt(at)), true);
    QDragEnterEvent enter(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    // The source prefers a move when it offers one, so the test shows that the window replaces
    // that wish with copy.
    enter.setDropAction(offered & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction); // the source's wish
    QWindow *window = m_window->windowHandle();
    QApplication::sendEvent(window, &enter);

    QCOMPARE(enter.isAccepted(), accepted);
    // Only accepted drags are checked for their action; a refused drag's action is not compared.
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::CopyAction); // never a move: the file stays
}

void TestOpenImage::droppingSeveralFilesListsThem()
{
    pages()->setCurrentIndex(0);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_scan), QUrl::fromLocalFile(m_photo)});
    const QPoint at = m_window->findChild<QWidget *>(u"Text2"_qs)->geometry().center() + QPoint(16, 40);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QWindow *window = m_window->windowHandle();
    QDragEnterEvent enter(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QVERIFY(enter.isAccepted());
    // The files come from another program, which has the keyboard.
    QWidget fileManager;
    // Another window takes activation, so the drop must bring the list forward on its own.
    fileManager.show();
    QApplication::setActiveWindow(&fileManager);
    QVERIFY(QTest::qWaitForWindowActive(&fileManager));
    QDropEvent drop(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    // The drop of several files must also try to raise a window, so the offscreen warning is
    // ignored here too.
    ignoreOffscreenRaise();
    QApplication::sendEvent(window, &drop);

    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    // The list shows them, and has the keyboard; the page stays as it was.
    auto *list = dynamic_cast<ImageListWindow *>(m_window->imageList());
    QVERIFY(QTest::qWaitForWindowActive(list));
    // Waits for the list to finish reading the files before counting rows.
    list->finishReading();
    QCOMPARE(list->model()->rowCount(), 2);
    // The list keeps the order of the dropped URLs, with the scan first.
    QCOMPARE(list->model()->path(0), m_scan);
    QVERIFY(m_messages.isEmpty());
    // No single image was opened, so page 0 stays and Text6 stays empty.
    QCOMPARE(pages()->currentIndex(), 0);
    QCOMPARE(box(u"Text6"_qs)->text(), QString());
}

void TestOpenImage::tooltipSaysHow()
{
    // On the frames of the pixel entries that images fill; the other
    // tooltips say what a resolution of "Da pixel a dpi" means.
    const QString how = u"Trascinate qui un'immagine oppure premete Ctrl+O"_qs;
    // Any widget whose name is not listed must have an empty tooltip, because QHash::value returns
    // an empty string for missing keys.
    const QHash<QString, QString> tooltips{
        {u"Frame4"_qs, how},
        {u"Frame7"_qs, how},
        {u"Text16"_qs, u"L'immagine entra tutta nel formato"_qs},
        {u"Text17"_qs, u"L'immagine copre tutto il formato: una parte è tagliata"_qs},
        {u"Command4"_qs, u"Aprite un'immagine (trascinatela sulla finestra o premete Ctrl+O) "
                         "per scriverne la risoluzione nel file"_qs},
        {u"Command5"_qs, u"Aprite un'immagine (trascinatela sulla finestra o premete Ctrl+O) "
                         "per prepararne una copia per la stampa"_qs},
    };
    // Walks every descendant widget, so a stray tooltip anywhere makes the test fail.
    for (const QWidget *widget : m_window->findChildren<QWidget *>())
        QCOMPARE(widget->toolTip(), tooltips.value(widget->objectName()));
}

void TestOpenImage::ctrlO()
{
    QStringList folders;
    QString filters;
    // The first Ctrl+O answers with the photo; clearing this later makes the chooser report a
    // cancel.
    QString answer = m_photo;
    m_window->setFileChooser([&](QWidget *window, const QString &folder, const QString &offered) {
        Q_ASSERT(window == m_window.get());
        folders << folder;
        filters = offered;
        return answer.isEmpty() ? QStringList() : QStringList{answer}; // empty: cancelled
    });

    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(box(u"Text7"_qs)->text(), u"1920");
    QCOMPARE(box(u"Text9"_qs)->text(), u"16.26");
    // The images the program reads, and every file.
    const QStringList offered = filters.split(u";;"_qs);
    QCOMPARE(offered.size(), 2);
    QVERIFY(offered[0].startsWith(u"Immagini ("));
    for (const char *pattern : {"*.png", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.webp", "*.bmp", "*.gif", "*.psd"})
        QVERIFY2(offered[0].split(QRegularExpression(u"[ ()]"_qs)).contains(QLatin1String(pattern)), pattern);
    QCOMPARE(offered[1], u"Tutti i file (*)");

    // Then from the folder of the last image opened, however it came.
    QTemporaryDir other;
    // Written in a different folder, so the next dialog's starting folder shows where the last
    // image came from.
    const QString elsewhere = writePng(other.filePath(u"altra.png"_qs), {10, 10}, 3780, 3780);
    m_window->openImage(elsewhere);
    answer.clear(); // the user cancels
    // The shortcut needs the window active again before the second key press.
    QApplication::setActiveWindow(m_window.get());
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    // The fresh window first starts in the pictures folder. After an image is opened by path, the
    // next dialog starts in that image's folder.
    QCOMPARE(folders, QStringList({QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QFileInfo(elsewhere).absolutePath()}));
}

void TestOpenImage::ctrlOCancelled()
{
    // Always cancels, which tests that a cancelled dialog changes nothing.
    m_window->setFileChooser([](QWidget *, const QString &, const QString &) { return QStringList(); });
    box(u"Text1"_qs)->setText(u"21"_qs);
    // Sent to an entry box holding text, so the shortcut still works while typing.
    QTest::keyClick(box(u"Text1"_qs), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(pages()->currentIndex(), 0);
    QCOMPARE(box(u"Text1"_qs)->text(), u"21");
    QVERIFY(m_messages.isEmpty());
}

void TestOpenImage::openWithOffersTheTypesRead()
{
#ifndef DIMVARO_DESKTOP_ENTRY
    // Platforms without a desktop entry skip the test instead of failing it.
    QSKIP("no desktop entry on this platform");
#else
    QFile entry(QStringLiteral(DIMVARO_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    // %F passes every chosen file at once, which lets several files reach the list.
    QVERIFY(lines.contains(u"Exec=dimvaro %F")); // several files at once go to the list
    const auto mimeLine = std::find_if(lines.begin(), lines.end(),
                                       [](const QString &line) { return line.startsWith(u"MimeType="); });
    QVERIFY(mimeLine != lines.end());
    // mid(9) drops the nine characters of "MimeType=". SkipEmptyParts ignores the trailing
    // semicolon that desktop entries end with.
    QStringList offered = mimeLine->mid(9).split(u';', Qt::SkipEmptyParts);
    QStringList read;
    for (const ImageType &type : readableImageTypes())
        read << QString::fromLatin1(type.mimeType);
    offered.sort();
    read.sort();
    // Both lists are sorted, so order does not matter, but a duplicate or a missing type on either
    // side fails the test.
    QCOMPARE(offered, read);
#endif
}

QTEST_MAIN(TestOpenImage)
#include "tst_openimage.moc"
