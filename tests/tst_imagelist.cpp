// The list window "Elenco immagini": folders walked and files read off the
// window's thread, each file once, the columns and their sorting, the
// verdicts counted for a format, copying and saving, the keys, and the ways
// in from the main window.

#include "cutfiles.h"
#include "imagefixtures.h"
#include "imagelistmodel.h"
#include "imagelistwindow.h"
#include "fakemodule.h"
#include "listreader.h"
#include "mainwindow.h"
#include "placement.h"
#include "separators.h"
#include "writedialog.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace dimvaro;

namespace {

// Creates any missing parent folders first, then writes the bytes. A failed open or a short write
// stops the whole run through qFatal, so no test goes on with a fixture that is missing or half
// written.
void writeText(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Like writeText, this makes the folders first. writeImage takes the density in dots per metre:
// 11811 × 0.0254 ≈ 300 dpi, 5906 gives 150, 3937 gives 100.
void writePng(const QString &path, QSize size, int dotsPerMetre)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeImage(path, size, dotsPerMetre, "PNG");
}

// A drop raises the window, which Qt's offscreen platform cannot do and says so.
void ignoreOffscreenRaise()
{
    // The warning is expected only on the offscreen platform. Elsewhere nothing is ignored,
    // because an ignored message that never arrives fails the test.
    if (QGuiApplication::platformName() == u"offscreen")
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
}

// Acts like a drag from a file manager. The paths become file URLs in one QMimeData, and an enter
// event followed by a drop event go to the widget's native window at its centre, so the window's
// own drag handling decides what it accepts.
void drop(QWidget *on, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = on->rect().center();
    // Both copy and move are offered, as a file manager does; the receiving window picks the
    // action.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    // The enter event goes first, so the window sees the drag begin and accepts it before the drop
    // that follows.
    QApplication::sendEvent(on->windowHandle(), &enter);
    QDropEvent dropped(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    // The drop raises the window, which is why the raise warning is set to be ignored just before
    // it is sent.
    ignoreOffscreenRaise();
    QApplication::sendEvent(on->windowHandle(), &dropped);
}

} // namespace

// Each test gets a fresh main window and list window from init(), over one folder tree written
// once in initTestCase(). The reporters that makeList() installs record errors, questions and
// notices in lists instead of showing dialogs, so the tests assert on those lists.
class TestImageList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsAFolderTree();
    void eachFileOnce();
    void namesRepeatWithTheirFolder();
    void sorting_data();
    void sorting();
    void verdictsForAFormat_data();
    void verdictsForAFormat();
    void namedFilesThatCannotBeRead_data();
    void namedFilesThatCannotBeRead();
    void readingStopsWhenCancelled();
    void cancelledReadingSaysSo();
    void manyFilesComeInBatches();
    void listedAgainIsReadAgain_data();
    void listedAgainIsReadAgain();
    void emptiedListForgetsWhatWasLeftOut();
    void shownRows_data();
    void shownRows();
    void customSides_data();
    void customSides();

    void copiesTheSelectedRows();
    void savesCsvThatASpreadsheetReads_data();
    void savesCsvThatASpreadsheetReads();
    void saveFails();

    void writing_data();
    void writing();
    void writingCancelled();
    void writingNotFlushed();
    void changedOrReadOnlyFilesAreRefused();
    void answeringNoWritesNothing();
    void closingWhileWritingFinishesTheFileInHand();
    void writeDialog();

    void keyboard();
    void enterOpensTheRowInTheMainWindow();
    void openedWithTheListsFormat_data();
    void openedWithTheListsFormat();
    void rowsMenu();
    void dialogsStartAtTheFirstImage();
    void helpOnF1();
    void placedWithinTheScreen_data();
    void placedWithinTheScreen();
    void dropsAddRows();
    void severalFilesOrAFolderOpenTheList_data();
    void severalFilesOrAFolderOpenTheList();
    void ctrlOWithSeveralFiles();
    void accessibleNames();
    void captionsWhole();

private:
    // Rebuilds the main window for the given decimal mark, clears every recorded message and takes
    // m_list again from the new main window.
    void makeList(QChar decimal);
    // Writes uno.png, due.jpg and tre.png into the given folder, lists them in that order and
    // waits until they are read. The returned paths keep that order.
    QStringList listToWrite(QTemporaryDir &folder);
    // Scrivi la risoluzione… pressed, 150 dpi chosen for the rows selected.
    void startWritingAt150();
    // Returns the texts of one column, in the order and number of rows the view shows.
    QStringList column(int column) const;
    // Returns the text of the list's label named "status", the summary line under the table.
    QString status() const;

    // Holds the tree for the whole run; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_folder;
    QString m_tree; // vacanze/ with subfolders, a note and a damaged file
    // Reset in cleanup(), so no window from one test is still open in the next.
    std::unique_ptr<MainWindow> m_main;
    // Not owned here. It is set to null in cleanup() once the main window it came from is gone.
    ImageListWindow *m_list = nullptr;
    // Every error the main window reports, in order; most tests expect this list to stay empty.
    QStringList m_messages;
    // Every yes/no question asked, in order; each is answered with m_answer as it stands when the
    // question is asked.
    QStringList m_questions;
    // The notices shown after a write, such as "Risoluzione scritta in 3 file."
    QStringList m_notices;
    // makeList() sets this back to true; a test sets it to false to refuse the confirmation before
    // writing.
    bool m_answer = true;
};

void TestImageList::initTestCase()
{
    // Creating the temporary folder can fail, and without it every path below would point nowhere.
    QVERIFY(m_folder.isValid());
    m_tree = m_folder.filePath(u"vacanze"_qs);
    // 3000 × 2000 px at 300 dpi prints at 25.4 × 16.93 cm: 3000/300 = 10 in = 25.4 cm, and
    // 2000/300 ≈ 6.67 in ≈ 16.93 cm.
    writePng(m_tree + u"/spiaggia.png"_qs, {3000, 2000}, 11811);       // 300 dpi, landscape
    writeImage(m_tree + u"/porto.jpg"_qs, {1200, 1800}, 2835, "JPEG"); // 72 dpi, portrait
    // The names "cima 10" and "cima 2" show whether numbers inside names are ordered by value,
    // which puts "cima 2" first, rather than digit by digit.
    writePng(m_tree + u"/monti/cima 10.png"_qs, {900, 600}, 3937);     // 100 dpi
    writePng(m_tree + u"/monti/cima 2.png"_qs, {1000, 800}, 5906);    // 150 dpi
    // The only image in the tree with no declared resolution; the list shows "nessuna" for it and
    // leaves its print size empty.
    QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/size.gif"), m_tree + u"/monti/icona.gif"_qs)); // 5 x 3, none
    // A text file inside the tree. Reading the folder leaves it out, and the status line counts it
    // as "lasciato fuori".
    writeText(m_tree + u"/appunti.txt"_qs, "non un'immagine\n");
    // These bytes, under a .png name, are reported as damaged or incomplete, with empty pixel,
    // resolution and print-size cells.
    writeText(m_tree + u"/monti/rotta.png"_qs, "\x89PNG\r\n\x1a\n tagliata");
}

void TestImageList::init()
{
    // Uses the decimal point by default; tests that need the comma call makeList() again with
    // u','.
    makeList(u'.');
}

void TestImageList::cleanup()
{
    // The main window is destroyed after each test, so the next init() starts with no window open.
    m_main.reset();
    m_list = nullptr;
}

void TestImageList::makeList(QChar decimal)
{
    // The separators decide how numbers are shown and parsed. With '.' a print size reads 25.4;
    // with ',' it reads 25,4 in the list, in its CSV and in the write dialog.
    m_main = std::make_unique<MainWindow>(separatorsFor(decimal));
    m_messages.clear();
    // Each reporter receives the parent widget and the text. The text is recorded instead of
    // shown, so no modal dialog waits for a click.
    m_main->setErrorReporter([this](QWidget *, const QString &message) { m_messages << message; });
    m_questions.clear();
    m_notices.clear();
    m_answer = true;
    // The question is recorded and answered with m_answer at the moment it is asked, so a test can
    // set m_answer to false before it presses Scrivi.
    m_main->setQuestionAsker([this](QWidget *, const QString &question) {
        m_questions << question;
        return m_answer;
    });
    m_main->setNoticeReporter([this](QWidget *, const QString &notice) { m_notices << notice; });
    // Uses the real reader module from the build folder, so the rows come from actually reading
    // the fixture files.
    m_main->setImageModule(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    // A test that reaches the file chooser without installing its own stops the run here, instead
    // of a real file dialog opening.
    m_main->setFileChooser([](QWidget *, const QString &, const QString &) -> QStringList {
        qFatal("no dialog expected");
    });
    // dynamic_cast returns null if imageList() is some other widget type; every test would then
    // fail at its first use of m_list.
    m_list = dynamic_cast<ImageListWindow *>(m_main->imageList());
}

QStringList TestImageList::column(int column) const
{
    QStringList texts;
    // Uses the view's model, not m_list->model(), so the sorting and the "Mostra" filter apply and
    // the rows come as shown.
    const QAbstractItemModel *shown = m_list->view()->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        texts << shown->index(row, column).data().toString();
    return texts;
}

QString TestImageList::status() const
{
    // findChild returns null when no label has that object name, so a renamed label makes every
    // status check crash.
    return m_list->findChild<QLabel *>(u"status"_qs)->text();
}

void TestImageList::listsAFolderTree()
{
    // addPaths() only starts the reading. finishReading() waits until every file is read and
    // added, so the columns can be checked right after it.
    m_list->addPaths({m_tree});
    m_list->finishReading();
    QVERIFY(!m_list->isReading());

    // The files of a folder before its subfolders; a damaged image says so.
    QCOMPARE(column(ImageListModel::Name),
             QStringList({"porto.jpg", "spiaggia.png", "cima 2.png", "cima 10.png", "icona.gif", "rotta.png"}));
    // The damaged file gets its row but has empty pixel, resolution and print-size cells.
    QCOMPARE(column(ImageListModel::Pixels),
             QStringList({"1200 × 1800", "3000 × 2000", "1000 × 800", "900 × 600", "5 × 3", ""}));
    // "nessuna" marks an image read without a declared resolution; the unreadable file shows an
    // empty cell instead.
    QCOMPARE(column(ImageListModel::Declared), QStringList({"72", "300", "150", "100", "nessuna", ""}));
    // The print size is pixels over dpi, in cm: porto is 1200/72 = 16.67 in = 42.33 cm by 1800/72
    // = 25 in = 63.5 cm. icona has no resolution, so it has no print size.
    QCOMPARE(column(ImageListModel::PrintSize),
             QStringList({"42.33 × 63.5", "25.4 × 16.93", "16.93 × 13.55", "22.86 × 15.24", "", ""}));
    QCOMPARE(column(ImageListModel::State),
             QStringList({"", "", "", "", "", "non leggibile: il file è danneggiato o incompleto"}));
    // rotta.png is a row counted as unreadable; appunti.txt gets no row and is counted only as
    // left out.
    QCOMPARE(status(), u"5 immagini · 1 file non leggibile · 1 file lasciato fuori perché non è un'immagine");
    // No format chosen: its columns hide.
    for (int hidden = ImageListModel::Fit; hidden <= ImageListModel::Crop; ++hidden)
        QVERIFY(m_list->view()->isColumnHidden(hidden));
}

void TestImageList::eachFileOnce()
{
    // The same image is reached four ways below: directly, through a "." path segment, through a
    // link, and through its folder.
    const QString beach = m_tree + u"/spiaggia.png"_qs;
    QTemporaryDir other;
    const QString link = other.filePath(u"collegamento.png"_qs);
    // A symbolic link outside the tree that points at the beach image. Because it leads to the
    // same file, it gets no row of its own.
    QVERIFY(QFile::link(beach, link));
    m_list->addPaths({beach, m_tree + u"/./spiaggia.png"_qs});
    // The folder brings the beach image once more, and the link brings it again; neither adds a
    // second row.
    m_list->addPaths({link, m_tree});
    m_list->finishReading();
    // The file as first named, once; the folder adds the others.
    QCOMPARE(m_list->model()->rowCount(), 6);
    QCOMPARE(column(ImageListModel::Name).count(u"spiaggia.png"_qs), 1);
    QVERIFY(!column(ImageListModel::Name).contains(u"collegamento.png"_qs));
    // The row keeps the path first named, not the link's path or the "./" spelling.
    QCOMPARE(m_list->model()->path(0), beach);
}

void TestImageList::namesRepeatWithTheirFolder()
{
    QTemporaryDir other;
    // A file with the same name as one already listed, in a folder called ieri.
    writePng(other.filePath(u"ieri/spiaggia.png"_qs), {10, 10}, 3937);
    m_list->addPaths({m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::Name), QStringList{u"spiaggia.png"_qs});
    m_list->addPaths({other.filePath(u"ieri/spiaggia.png"_qs)});
    m_list->finishReading();
    // When two rows share a name, each is shown with its parent folder's name in front, so they
    // can be told apart.
    QCOMPARE(column(ImageListModel::Name), QStringList({"vacanze/spiaggia.png", "ieri/spiaggia.png"}));
    // One of them gone, the name no longer repeats.
    m_list->model()->removeModelRows({1});
    QCOMPARE(column(ImageListModel::Name), QStringList{u"spiaggia.png"_qs});
}

void TestImageList::sorting_data()
{
    QTest::addColumn<int>("column");
    // The names the rows take when sorted ascending on the given column.
    QTest::addColumn<QStringList>("ascending"); // names

    // 900 × 600 has fewer pixels than 1000 × 800 and 1200 × 1800, whatever
    // the digits say; "cima 2" comes before "cima 10"; rows without a value first.
    QTest::newRow("name") << int(ImageListModel::Name)
                          << QStringList{"cima 2.png", "cima 10.png", "icona.gif", "porto.jpg", "rotta.png", "spiaggia.png"};
    // The pixel sort uses the product of the sides: rotta has none, icona 15, cima 10 540000, cima
    // 2 800000, porto 2160000, spiaggia 6000000.
    QTest::newRow("pixels") << int(ImageListModel::Pixels)
                            << QStringList{"rotta.png", "icona.gif", "cima 10.png", "cima 2.png", "porto.jpg", "spiaggia.png"};
    // Ties keep the order listed: the image without a resolution, then the damaged file.
    QTest::newRow("declared resolution") << int(ImageListModel::Declared)
                                         << QStringList{"icona.gif", "rotta.png", "porto.jpg", "cima 10.png", "cima 2.png", "spiaggia.png"};
    // Intera on A4 is icona 0.43, cima 10 76.97, cima 2 96.77, porto 153.93 and spiaggia 256.57
    // dpi; rotta has no value, so it sorts first.
    QTest::newRow("whole in A4") << int(ImageListModel::Fit)
                                 << QStringList{"rotta.png", "icona.gif", "cima 10.png", "cima 2.png", "porto.jpg", "spiaggia.png"};
}

void TestImageList::sorting()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    m_list->addPaths({m_tree});
    m_list->finishReading();
    // A4 is chosen so the Fit column has values to sort; the other three sorts do not depend on
    // the format.
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"A4"_qs);

    // As a click on the header does.
    m_list->view()->sortByColumn(column, Qt::AscendingOrder);
    QCOMPARE(this->column(ImageListModel::Name), ascending);
    m_list->view()->sortByColumn(column, Qt::DescendingOrder);
    // Only the first name is checked in descending order. Rows that tie keep their listed order,
    // so the descending list need not be the exact reverse of the ascending one.
    QCOMPARE(this->column(ImageListModel::Name).first(), ascending.last());
}

void TestImageList::verdictsForAFormat_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("spiaggia"); // Intera, its verdict, margin, Riempie, its verdict, crop
    QTest::addColumn<QString>("status");

    // spiaggia lies landscape on 29.7 × 21 cm. 3000 px over 29.7 cm is 256.57 dpi and 2000 px over
    // 21 cm is 241.9. Intera takes the higher value, at which 2000 px are 19.8 cm, leaving 0.6 cm
    // above and below. Riempie takes 241.9, at which 3000 px are 31.5 cm, cutting 0.9 cm at each
    // side.
    QTest::newRow("A4")
        << QChar(u'.') << "A4"
        << QStringList{"256.57", "✔ buona", "0.6 cm in altezza", "241.9", "✔ buona", "0.9 cm in larghezza"}
        << "5 immagini · intera in A4: 0 ✔ ottima, 1 ✔ buona, 1 ● sufficiente, 3 ✖ insufficiente"
           " · 1 file non leggibile · 1 file lasciato fuori perché non è un'immagine";
    // 20×30 has spiaggia's 3:2 shape: 3000 px over 30 cm and 2000 px over 20 cm both give 254 dpi,
    // so there is no margin and no crop. cima 2 reaches 101.6 dpi here and counts as sufficiente,
    // where it was insufficiente at 96.77 on A4.
    QTest::newRow("20×30, decimal comma: the same proportions")
        << QChar(u',') << "20×30"
        << QStringList{"254", "✔ buona", "nessuno", "254", "✔ buona", "nessuno"}
        << "5 immagini · intera in 20×30: 0 ✔ ottima, 1 ✔ buona, 2 ● sufficiente, 2 ✖ insufficiente"
           " · 1 file non leggibile · 1 file lasciato fuori perché non è un'immagine";
}

void TestImageList::verdictsForAFormat()
{
    QFETCH(QChar, decimal);
    QFETCH(QString, format);
    QFETCH(QStringList, spiaggia);
    QFETCH(QString, status);
    // The list is rebuilt for the decimal mark of this data row before anything is listed.
    makeList(decimal);
    m_list->addPaths({m_tree});
    m_list->finishReading();

    auto *formats = m_list->findChild<QComboBox *>(u"formats"_qs);
    // The first entry, "nessuno", stands for no format. setCurrentText below needs the exact text
    // of an entry.
    QCOMPARE(formats->itemText(0), u"nessuno");
    formats->setCurrentText(format);
    for (int shown = ImageListModel::Fit; shown <= ImageListModel::Crop; ++shown)
        QVERIFY(!m_list->view()->isColumnHidden(shown));
    // The row is found by name, because its position depends on the order the view shows.
    const int row = int(column(ImageListModel::Name).indexOf(u"spiaggia.png"_qs));
    QStringList actual;
    for (int shown = ImageListModel::Fit; shown <= ImageListModel::Crop; ++shown)
        actual << m_list->view()->model()->index(row, shown).data().toString();
    // The data is written with points and turned to the row's decimal mark, so one table serves
    // both locales.
    for (QString &expected : spiaggia)
        expected.replace(u'.', decimal);
    QCOMPARE(actual, spiaggia);
    QCOMPARE(this->status(), status);
}

void TestImageList::namedFilesThatCannotBeRead_data()
{
    QTest::addColumn<QString>("name"); // in the folder vacanze/, or in tagliate/
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("pixels");
    // A file that was never created still gets its row when named directly.
    QTest::newRow("missing") << "vacanze/mancante.png" << "non leggibile: il file non esiste" << "";
    QTest::newRow("not an image") << "vacanze/appunti.txt" << "non leggibile: il file non è un'immagine" << "";
    QTest::newRow("damaged") << "vacanze/monti/rotta.png" << "non leggibile: il file è danneggiato o incompleto"
                             << "";
    // Its size is read, but the rest of it is missing.
    const QString size = u"%1 × %2"_qs.arg(cutfiles::pictureSize.width()).arg(cutfiles::pictureSize.height());
    // One data row for each suffix in cutfiles::cutSuffixes; the file itself is written only when
    // its row runs.
    for (const QString &suffix : cutfiles::cutSuffixes)
        QTest::addRow("cut short: %s", qPrintable(suffix))
            << u"tagliate/tagliata."_qs + suffix << "non leggibile: il file è incompleto" << size;
}

void TestImageList::namedFilesThatCannotBeRead()
{
    // Named one by one, a file gets its row whatever it is, and says why;
    // none has a verdict.
    QFETCH(QString, name);
    QFETCH(QString, state);
    QFETCH(QString, pixels);
    // Cut files are made on demand under tagliate/. The other names already exist in the tree or,
    // for the missing one, never do.
    if (name.startsWith(u"tagliate/"))
        writeText(m_folder.filePath(name), cutfiles::cutFile(QFileInfo(name).suffix()));
    m_list->addPaths({m_folder.filePath(name)});
    m_list->finishReading();
    // A4 is chosen so the verdict columns would have text if the row had any.
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"A4"_qs);
    QCOMPARE(column(ImageListModel::State), QStringList{state});
    QCOMPARE(column(ImageListModel::Pixels), QStringList{pixels});
    QCOMPARE(column(ImageListModel::FitVerdict), QStringList{QString()});
    QCOMPARE(column(ImageListModel::CoverVerdict), QStringList{QString()});
    // Named on its own, even appunti.txt counts as unreadable rather than as left out, unlike when
    // it comes in with its folder.
    QCOMPARE(status(), u"0 immagini · 1 file non leggibile");
}

void TestImageList::readingStopsWhenCancelled()
{
    // The reading is cancelled while its third file is read: that one is
    // finished, and no other is read.
    QStringList read;
    // These two semaphores hand control between the reading and the test: third says the third
    // file has begun, cancelled lets that read go on.
    QSemaphore third, cancelled;
    auto module = std::make_shared<FakeModule>(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    // Runs before each file is read. On the third file it signals the test and then blocks until
    // released, so the cancel lands while that file is being read.
    module->beforeRead = [&](const QString &path) {
        read << QFileInfo(path).fileName();
        if (read.size() == 3) {
            third.release();
            cancelled.acquire();
        }
    };
    // ListReader is driven directly, without a window, over the FakeModule.
    ListReader reader(module);
    QList<ListReader::Batch> batches;
    // Every batch emitted is kept, so the files read and the final busy and cancelled flags can be
    // checked.
    connect(&reader, &ListReader::read, this, [&](const ListReader::Batch &batch) { batches << batch; });
    reader.add({m_tree});
    // The 10 s limit turns a reading that never reaches a third file into a failure instead of a
    // hang.
    QVERIFY(third.tryAcquire(1, 10000));
    reader.cancel();
    // Released only after cancel(), so the reading finishes the third file already knowing it is
    // cancelled.
    cancelled.release();
    reader.waitUntilIdle();
    // The folder's own files come first in name order, then the subfolder's first file in natural
    // order.
    QCOMPARE(read, QStringList({"porto.jpg", "spiaggia.png", "cima 2.png"}));
    qsizetype files = 0;
    for (const ListReader::Batch &batch : std::as_const(batches))
        files += batch.files.size();
    QCOMPARE(files, 3);
    // The last batch reports the reading as no longer busy and as cancelled.
    QVERIFY(!batches.isEmpty() && !batches.back().busy && batches.back().cancelled);
    // What is named afterwards is read as ever.
    batches.clear();
    // Cancelling affects only the reading in progress; a later add() is read in full, and its last
    // batch is not marked cancelled.
    reader.add({m_tree + u"/spiaggia.png"_qs});
    reader.waitUntilIdle();
    QVERIFY(!batches.isEmpty() && !batches.back().busy && !batches.back().cancelled);
    files = 0;
    for (const ListReader::Batch &batch : std::as_const(batches))
        files += batch.files.size();
    QCOMPARE(files, 1);
}

void TestImageList::manyFilesComeInBatches()
{
    // Rows are added a batch at a time, not one by one: as many as the
    // reading hands over, every few dozen milliseconds.
    QTemporaryDir many;
    QFile source(m_tree + u"/monti/icona.gif"_qs);
    // 300 copies of the 5 × 3 GIF, each one an image.
    for (int i = 0; i < 300; ++i)
        QVERIFY(source.copy(many.filePath(u"%1.gif"_qs.arg(i))));
    QSignalSpy inserted(m_list->model(), &QAbstractItemModel::rowsInserted);
    m_list->addPaths({many.path()});
    m_list->finishReading();
    QCOMPARE(m_list->model()->rowCount(), 300);
    // Fewer than 30 insertions for 300 rows means more than ten rows per insertion on average. The
    // count is printed if the check fails.
    QVERIFY2(inserted.size() < 30, qPrintable(QString::number(inserted.size())));
    QCOMPARE(status(), u"300 immagini");
}

void TestImageList::copiesTheSelectedRows()
{
    // The damaged file is named second, so it sits between the two rows selected below.
    m_list->addPaths({m_tree + u"/porto.jpg"_qs, m_tree + u"/monti/rotta.png"_qs, m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->show();
    QTableView *view = m_list->view();
    // Rows 0 and 2 are selected and row 1, the damaged file, is not, so it must be absent from the
    // clipboard.
    view->selectRow(0);
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->setFocus();
    // Ctrl+C is sent to the view while it has the focus.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // A tab-separated header comes first, then one line per selected row, each ending in a
    // newline. The format columns are hidden and not copied, and an empty Stato leaves a trailing
    // tab.
    QCOMPARE(QApplication::clipboard()->text(),
             u"Nome\tPixel\tRisoluzione (dpi)\tStampa (cm)\tStato\n"
             "porto.jpg\t1200 × 1800\t72\t42.33 × 63.5\t\n"
             "spiaggia.png\t3000 × 2000\t300\t25.4 × 16.93\t\n"_qs);
}

void TestImageList::savesCsvThatASpreadsheetReads_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("delimiter");
    // With the decimal point the delimiter is a comma; with the decimal comma it is a semicolon,
    // so the commas inside numbers never split a field.
    QTest::newRow("decimal point") << QChar(u'.') << ",";
    QTest::newRow("decimal comma") << QChar(u',') << ";";
}

void TestImageList::savesCsvThatASpreadsheetReads()
{
    QFETCH(QChar, decimal);
    QFETCH(QString, delimiter);
    makeList(decimal);
    // Names that need quoting in either form.
    QTemporaryDir odd;
    // A name holding a double quote, a semicolon and a comma, so it needs quoting whichever
    // delimiter is used.
    const QString quoted = odd.filePath(u"la \"prima\"; sì, davvero.png"_qs);
    // 4000 dots per metre × 0.0254 = 101.6 dpi, a resolution with a decimal part that shows which
    // decimal mark the CSV uses.
    writePng(quoted, {1016, 508}, 4000); // 101.6 dpi
    m_list->addPaths({quoted, m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"10×15"_qs);
    const QString saved = odd.filePath(u"elenco.csv"_qs);
    QString suggested;
    // Records the suggested name and returns the target path without any dialog.
    m_list->setSavePathChooser([&](QWidget *, const QString &name) {
        suggested = name;
        return saved;
    });
    m_list->findChild<QPushButton *>(u"save"_qs)->click();
    QVERIFY(m_messages.isEmpty());
    // The suggested file name is "elenco immagini.csv", in whatever folder is proposed.
    QVERIFY(suggested.endsWith(u"elenco immagini.csv"));

    QProcess python;
    // Python's csv module reads the file the way a spreadsheet import would. The utf-8-sig
    // encoding accepts UTF-8 with or without a leading byte-order mark, and the rows come back as
    // JSON.
    python.start(u"python3"_qs, {u"-c"_qs, u"import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"_qs,
                                 saved, delimiter});
    // Returns false, and so fails, if python3 cannot be started or does not finish within
    // QProcess's default 30 s.
    QVERIFY(python.waitForFinished());
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // The same columns and texts as on screen, the header first, and the
    // format the rows were judged for beside the resolutions, as text.
    const QStringList header{"Nome", "Pixel", "Risoluzione (dpi)", "Stampa (cm)", "Formato", "Intera (dpi)",
                             "Giudizio intera", "Margine per lato", "Riempie (dpi)", "Giudizio riempie",
                             "Taglio per lato", "Stato"};
    // The header is the view's columns with Formato added after Stampa (cm).
    QCOMPARE(rows[0].toArray().toVariantList(), QVariant(header).toList());
    const QAbstractItemModel *shown = m_list->view()->model();
    // One record for each row shown, plus the header.
    QCOMPARE(rows.size(), shown->rowCount() + 1);
    for (int row = 0; row < shown->rowCount(); ++row) {
        QStringList cells;
        for (const QJsonValue &cell : rows[row + 1].toArray())
            cells << cell.toString();
        // Removing the Formato cell lines up the remaining cells, index by index, with the view's
        // columns.
        QCOMPARE(cells.takeAt(header.indexOf(u"Formato")), u"10×15");
        for (int column = 0; column < ImageListModel::ColumnCount; ++column)
            QCOMPARE(cells[column], shown->index(row, column).data().toString());
    }
    // The awkward name survives quoting unchanged.
    QCOMPARE(rows[1].toArray()[0].toString(), u"la \"prima\"; sì, davvero.png");
    // The Declared column holds 101.6 written with the chosen decimal mark.
    QCOMPARE(rows[1].toArray()[ImageListModel::Declared].toString(), u"101.6"_qs.replace(u'.', decimal));
}

void TestImageList::saveFails()
{
    m_list->addPaths({m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    // The folder manca does not exist, so the file cannot be created.
    m_list->setSavePathChooser([&](QWidget *, const QString &) { return m_folder.filePath(u"manca/elenco.csv"_qs); });
    m_list->findChild<QPushButton *>(u"save"_qs)->click();
    QCOMPARE(m_messages.size(), 1);
    // The message names the file by its name only, followed by the reason.
    QVERIFY2(m_messages[0].startsWith(u"Impossibile salvare l'elenco in «elenco.csv»: "), qPrintable(m_messages[0]));
    // No partial file is left behind.
    QVERIFY(!QFile::exists(m_folder.filePath(u"manca/elenco.csv"_qs)));
}

// Three images listed in this order: uno.png 3000 × 2000 at 300 dpi,
// due.jpg 1200 × 1800 at 72, tre.png 900 × 600 at 100.
void TestImageList::startWritingAt150()
{
    // WriteChoice fields in the order writing() uses: no Intera per format, 150 dpi, selectedOnly
    // false. The chooser answers at once instead of showing the dialog.
    m_list->setWriteChooser([](QWidget *, const WriteOffer &, Separators) {
        return std::optional(WriteChoice{false, 150.0, false});
    });
    // The click asks the question and starts the write; tests then wait with finishWriting() or
    // check right away.
    m_list->findChild<QPushButton *>(u"write"_qs)->click();
}

QStringList TestImageList::listToWrite(QTemporaryDir &folder)
{
    // The order is uno, due, tre, and only due is a JPEG.
    const QStringList paths{folder.filePath(u"uno.png"_qs), folder.filePath(u"due.jpg"_qs),
                            folder.filePath(u"tre.png"_qs)};
    // uno at 300 dpi, due at 2835 × 0.0254 ≈ 72 dpi, tre at 100 dpi.
    writePng(paths[0], {3000, 2000}, 11811);
    writeImage(paths[1], {1200, 1800}, 2835, "JPEG");
    writePng(paths[2], {900, 600}, 3937);
    // The three paths are named one by one, so the rows keep this order.
    m_list->addPaths(paths);
    m_list->finishReading();
    return paths;
}

void TestImageList::writing_data()
{
    QTest::addColumn<QString>("format"); // chosen in the list; empty: none
    QTest::addColumn<bool>("fit");       // each its Intera resolution; otherwise 150 or 300
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("declared"); // read again afterwards
    QTest::addColumn<QString>("summary");

    // Every confirmation question ends with these same two sentences.
    const QString keep = u"\n\nI pixel non cambiano. Un file cambiato dopo essere stato elencato non viene scritto."_qs;
    QTest::newRow("150 into all")
        << "" << false << 150.0 << QList<int>{} << false << u"Scrivere 150 dpi in 3 file?"_qs + keep
        << QStringList{"scritto", "scritto", "scritto"} << QStringList{"150", "150", "150"}
        << "Risoluzione scritta in 3 file.";
    // Each value is rounded up. uno: 256.57 → 257. due stands portrait on 21 × 29.7 cm, where 1800
    // px over 29.7 cm is 153.93 → 154. tre: 900 px over 29.7 cm is 76.97 → 77.
    QTest::newRow("each its own for A4, rounded up")
        << "A4" << true << 0.0 << QList<int>{} << false
        << u"Scrivere in 3 file la risoluzione Intera di ciascuna immagine per il formato A4, "
           "in dpi interi arrotondati per eccesso?"_qs + keep
        << QStringList{"scritto", "scritto", "scritto"} << QStringList{"257", "154", "77"}
        << "Risoluzione scritta in 3 file.";
    // Rows 1 and 2 are selected and selectedOnly is set, so only due and tre are written; uno
    // keeps 300 dpi and an empty state.
    QTest::newRow("150 into the rows selected")
        << "" << false << 150.0 << QList<int>{1, 2} << true << u"Scrivere 150 dpi in 2 file?"_qs + keep
        << QStringList{"", "scritto", "scritto"} << QStringList{"300", "150", "150"}
        << "Risoluzione scritta in 2 file.";
    // A selection alone does not limit the write: with selectedOnly false all three files are
    // written, while the offer still reports one selected row.
    QTest::newRow("one row selected, all chosen")
        << "" << false << 150.0 << QList<int>{0} << false << u"Scrivere 150 dpi in 3 file?"_qs + keep
        << QStringList{"scritto", "scritto", "scritto"} << QStringList{"150", "150", "150"}
        << "Risoluzione scritta in 3 file.";
    // uno already declares 300 dpi, so it is counted as "già così" and not written. A single file
    // is named in the question.
    QTest::newRow("one file, one already so")
        << "" << false << 300.0 << QList<int>{0} << true << u"Scrivere 300 dpi nel file «uno.png»?"_qs + keep
        << QStringList{"già così", "", ""} << QStringList{"300", "72", "100"}
        << "Risoluzione scritta in 0 file; 1 già così.";
}

void TestImageList::writing()
{
    QFETCH(QString, format);
    QFETCH(bool, fit);
    QFETCH(double, dpi);
    QFETCH(QList<int>, selected);
    QFETCH(bool, selectedOnly);
    QFETCH(QString, question);
    QFETCH(QStringList, states);
    QFETCH(QStringList, declared);
    QFETCH(QString, summary);
    QTemporaryDir folder;
    listToWrite(folder);
    if (!format.isEmpty())
        m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(format);
    for (int row : selected)
        m_list->view()->selectionModel()->select(m_list->view()->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Filled by the chooser, to check what the dialog would have been offered.
    WriteOffer offered;
    m_list->setWriteChooser([&](QWidget *, const WriteOffer &offer, Separators) {
        offered = offer;
        return std::optional(WriteChoice{fit, dpi, selectedOnly});
    });

    auto *write = m_list->findChild<QPushButton *>(u"write"_qs);
    // Scrivi is enabled while the list has rows.
    QVERIFY(write->isEnabled());
    write->click();
    // Waits until the write is over, so states, notices and the files can be checked.
    m_list->finishWriting();

    // The offer carries the number of rows selected, the number of rows that can be written and
    // the format's name, which is empty when no format is chosen.
    QCOMPARE(offered.selectedRows, selected.size());
    QCOMPARE(offered.allRows, 3);
    QCOMPARE(offered.formatName, format);
    QCOMPARE(m_questions, QStringList{question});
    QCOMPARE(column(ImageListModel::State), states);
    QCOMPARE(column(ImageListModel::Declared), declared);
    QCOMPARE(m_notices, QStringList{summary});
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!m_list->isWriting());
}

void TestImageList::writingCancelled()
{
    // Annulla pressed once the first file is written, the others written
    // and checked beside theirs, not yet in place: they are left as they
    // were.
    auto module = std::make_shared<FakeModule>(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    // The fake module is installed before listing, so it does both the reading and the writing.
    m_main->setImageModule(module);
    QTemporaryDir folder;
    const QStringList paths = listToWrite(folder);
    // Holds the remaining writes once the first file is reported, so the cancel below falls
    // between them.
    module->holdWritesAfterFirstReport();
    // The bytes are kept to prove that the files the run never reached stay as they were.
    const QByteArray second = bytesOf(paths[1]);
    const QByteArray untouched = bytesOf(paths[2]);
    auto *cancel = m_list->findChild<QPushButton *>(u"cancel"_qs);
    auto *progress = m_list->findChild<QProgressBar *>(u"progress"_qs);
    // The font is set to 16 pt to check that the progress count still fits in its bar at a large
    // size.
    QFont large = m_list->font(); // a desktop's larger text
    large.setPointSize(16);
    m_list->setFont(large);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    int progressRoom = 0, progressText = -1;
    // Runs on each data change in the model. Once the cancel button is shown, meaning a write is
    // under way, it measures the bar and presses Annulla.
    connect(m_list->model(), &QAbstractItemModel::dataChanged, this, [&] {
        if (!cancel->isVisibleTo(m_list))
            return;
        // The count, as the bar says it, whole in the bar.
        m_list->layout()->activate();
        progressRoom = progress->contentsRect().width();
        progressText = progress->fontMetrics().horizontalAdvance(progress->text());
        cancel->click();
    });
    startWritingAt150();
    m_list->finishWriting();
    // The rows the run never came to say so.
    QCOMPARE(column(ImageListModel::State),
             QStringList({"scritto", "non provato (annullato)", "non provato (annullato)"}));
    QCOMPARE(column(ImageListModel::Declared), QStringList({"150", "72", "100"}));
    QCOMPARE(m_notices, QStringList{u"Risoluzione scritta in 1 file; 2 non provati perché la scrittura è stata annullata."_qs});
    QCOMPARE(bytesOf(paths[1]), second);
    QCOMPARE(bytesOf(paths[2]), untouched);
    // The width of the bar's text, measured when Annulla was pressed, must be smaller than the
    // bar's inner width.
    QVERIFY2(progressText < progressRoom, qPrintable(u"%1 < %2"_qs.arg(progressText).arg(progressRoom)));
}

void TestImageList::writingNotFlushed()
{
    // The folders written into could not be flushed: the files are written
    // all the same, and the summary says what that risks.
    auto module = std::make_shared<FakeModule>(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    // Passes every file to the real module, so the files are written, then returns false, which
    // the list reports as the warning checked below.
    module->writeManyInstead = [](const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                                  const FakeModule::FileDone &onDone, const ImageModule &real) {
        real.writeMany(requests, isCancelled, onDone);
        return false;
    };
    m_main->setImageModule(module);
    QTemporaryDir folder;
    listToWrite(folder);
    startWritingAt150();
    m_list->finishWriting();
    QCOMPARE(column(ImageListModel::State), QStringList({"scritto", "scritto", "scritto"}));
    QCOMPARE(column(ImageListModel::Declared), QStringList({"150", "150", "150"}));
    // The warning follows the summary after a blank line.
    QCOMPARE(m_notices, QStringList{u"Risoluzione scritta in 3 file.\n\nAttenzione: le cartelle dei file scritti non "
                                    "sono state salvate sul disco: dopo un arresto improvviso del sistema potrebbero "
                                    "tornare i file di prima."_qs});
}

void TestImageList::changedOrReadOnlyFilesAreRefused()
{
    QTemporaryDir folder;
    const QStringList paths = listToWrite(folder);
    // Rewritten at 1200 × 1801 after listing, so the file no longer matches what was read.
    writeImage(paths[1], {1200, 1801}, 2835, "JPEG"); // changed since listed
    // Only read permissions are left, so no one can write the file.
    QVERIFY(QFile::setPermissions(paths[2], QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray changed = bytesOf(paths[1]);
    const QByteArray readOnly = bytesOf(paths[2]);
    startWritingAt150();
    m_list->finishWriting();
    QCOMPARE(column(ImageListModel::State),
             QStringList({"scritto", "non scritto: il file è cambiato dopo l'apertura",
                          "non scritto: il file è di sola lettura"}));
    QCOMPARE(bytesOf(paths[1]), changed);
    QCOMPARE(bytesOf(paths[2]), readOnly);
    // The summary counts the refusals and points to the Stato column for the reasons.
    QCOMPARE(m_notices, QStringList{u"Risoluzione scritta in 1 file; 2 non scritti.\n\nLa colonna Stato dice perché."_qs});
}

void TestImageList::answeringNoWritesNothing()
{
    QTemporaryDir folder;
    const QStringList paths = listToWrite(folder);
    const QByteArray before = bytesOf(paths[0]);
    // The question below is answered no.
    m_answer = false;
    startWritingAt150();
    // Refusing stops everything before any writing, so there is nothing to wait for.
    QVERIFY(!m_list->isWriting());
    QCOMPARE(m_questions.size(), 1);
    QVERIFY(m_notices.isEmpty());
    QCOMPARE(column(ImageListModel::State), QStringList({"", "", ""}));
    QCOMPARE(bytesOf(paths[0]), before);
}

void TestImageList::closingWhileWritingFinishesTheFileInHand()
{
    QTemporaryDir folder;
    const QStringList paths = listToWrite(folder);
    m_list->show();
    startWritingAt150();
    // Closing is accepted while the write is running, and no write is left in progress afterwards.
    QVERIFY(m_list->close());
    QVERIFY(!m_list->isWriting());
    // Each file whole: read as it was or as it was to be.
    const std::shared_ptr<ImageModule> module = imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)});
    // The original resolutions. Each file must show either its original value or 150, and must
    // never be left unreadable.
    const double before[] = {300, 72, 100};
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const ImageRead image = module->read(paths[i]);
        // Both a header and a resolution must be read, which means the file is still a whole
        // image.
        QVERIFY2(image.header && image.header->resolution, qPrintable(paths[i]));
        const double now = image.header->resolution->value();
        QVERIFY2(now == before[i] || now == 150.0, qPrintable(paths[i]));
    }
    // Only the three images remain, hidden files included, so no temporary file is left beside
    // them.
    QCOMPARE(QDir(QFileInfo(paths[0]).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // A list closed is done with: the next starts empty.
    QCOMPARE(m_list->model()->rowCount(), 0);
    QVERIFY(!m_list->isReading());
}

void TestImageList::writeDialog()
{
    // No format and no row selected: those choices are not offered, and say why.
    WriteDialog bare(nullptr, WriteOffer{0, 4, QString()}, commaSeparators);
    auto *fit = bare.findChild<QRadioButton *>(u"fit"_qs);
    auto *selected = bare.findChild<QRadioButton *>(u"selected"_qs);
    QVERIFY(!fit->isEnabled() && !fit->toolTip().isEmpty());
    QVERIFY(!selected->isEnabled() && !selected->toolTip().isEmpty());
    QVERIFY(bare.findChild<QRadioButton *>(u"typed"_qs)->isChecked());
    QVERIFY(bare.findChild<QRadioButton *>(u"all"_qs)->isChecked());
    auto *dpi = bare.findChild<QLineEdit *>(u"dpi"_qs);
    auto *ok = bare.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // Each typed text is paired with its expected value: 300 and 72,5 are accepted, while 0, a
    // value just over 65535 and a word are refused, shown by 0.0.
    for (const auto &[typed, accepted] : {std::pair{"300", 300.0}, {"72,5", 72.5}, {"0", 0.0}, {"65535,01", 0.0},
                                          {"tanti", 0.0}}) {
        dpi->setText(QString::fromLatin1(typed));
        const std::optional<WriteChoice> choice = bare.choice();
        // OK is enabled exactly when the text is accepted, and its tooltip is empty exactly then,
        // so a refusal always comes with an explanation.
        QCOMPARE(ok->isEnabled(), accepted > 0);
        // choice() returns nothing when the text is refused.
        QCOMPARE(choice ? choice->dotsPerInch : 0.0, accepted);
        QCOMPARE(ok->toolTip().isEmpty(), accepted > 0);
    }

    // A format and rows selected: the format's resolutions, into those rows.
    WriteDialog offered(nullptr, WriteOffer{2, 4, u"A4"_qs}, pointSeparators);
    const std::optional<WriteChoice> choice = offered.choice();
    QVERIFY(choice && choice->fitForFormat && choice->selectedOnly);
    QVERIFY(offered.findChild<QRadioButton *>(u"fit"_qs)->text().contains(u"A4"));
    // Return writes: the focus is on Scrivi…, not on a choice that a
    // desktop's Return would press instead.
    QCOMPARE(offered.focusWidget(), offered.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    // Captions whole.
    offered.show();
    QVERIFY(QTest::qWaitForWindowExposed(&offered));
    for (QAbstractButton *button : offered.findChildren<QAbstractButton *>())
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    // Alt+R writes from anywhere in the dialog, a choice focused included:
    // where Return presses the focused choice (GTK), the keyboard still writes.
    QApplication::setActiveWindow(&offered);
    QVERIFY(QTest::qWaitForWindowActive(&offered));
    auto *typed = offered.findChild<QRadioButton *>(u"typed"_qs);
    typed->setFocus();
    QTest::keyClick(typed, Qt::Key_R, Qt::AltModifier);
    // QTRY_COMPARE polls for up to its default 5 s while the button's press animation runs.
    QTRY_COMPARE(offered.result(), int(QDialog::Accepted)); // after the press animation
}

void TestImageList::keyboard()
{
    m_list->addPaths({m_tree});
    m_list->finishReading();
    m_list->show();
    QApplication::setActiveWindow(m_list);
    QVERIFY(QTest::qWaitForWindowActive(m_list));
    QTableView *view = m_list->view();

    // Tab goes round the controls, the list among them.
    auto *formats = m_list->findChild<QComboBox *>(u"formats"_qs);
    // The focus is set with TabFocusReason, as a user's Tab would set it.
    formats->setFocus(Qt::TabFocusReason);
    QStringList order;
    // Nine presses bring the focus back to formats, so the order below is a full cycle of nine
    // controls.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, QStringList({"shown", "add", "addFolder", "write", "prepareCopies", "save", "help", "images", "formats"}));
    // With a format of one's own, its two sides come after the format.
    formats->setCurrentText(u"Personalizzato"_qs);
    formats->setFocus(Qt::TabFocusReason);
    QTest::keyClick(formats, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"customWidth");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"customHeight");
    // Going back to no format hides the side boxes before the list itself is tested.
    formats->setCurrentText(u"nessuno"_qs);

    // Arrows move, Shift+Down extends, Delete removes; the focus stays.
    view->setFocus();
    // Starting at row 0, Down moves to spiaggia and Shift+Down extends to cima 2; those two rows
    // are removed.
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(column(ImageListModel::Name), QStringList({"porto.jpg", "cima 10.png", "icona.gif", "rotta.png"}));
    QCOMPARE(QApplication::focusWidget(), view);
    // The status loses the two images removed; the unreadable and left-out counts stay.
    QCOMPARE(status(), u"3 immagini · 1 file non leggibile · 1 file lasciato fuori perché non è un'immagine");

    // Ctrl+A selects every row, Delete empties the list.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // Four rows remain, the unreadable one included.
    QCOMPARE(view->selectionModel()->selectedRows().size(), 4);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(m_list->model()->rowCount(), 0);
    // What cannot be done says why.
    for (const char *name : {"save", "write"}) {
        auto *button = m_list->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY(!button->isEnabled());
        // The disabled Save and Scrivi buttons explain in their tooltips that the list is empty.
        QVERIFY(button->toolTip().contains(u"vuoto"));
    }
}

void TestImageList::enterOpensTheRowInTheMainWindow()
{
    // The main window must be open, because Return opens the row there.
    m_main->showCentred();
    m_list->addPaths({m_tree + u"/porto.jpg"_qs, m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->show();
    QApplication::setActiveWindow(m_list);
    QTableView *view = m_list->view();
    view->setFocus();
    // Row 1 is spiaggia.png.
    view->setCurrentIndex(view->model()->index(1, 0));
    ignoreOffscreenRaise();
    QTest::keyClick(view, Qt::Key_Return);
    // As a drop of the file would: "Da pixel a cm" filled.
    QVERIFY(m_messages.isEmpty());
    // spiaggia's width, 3000, and its resolution, 300, land in Text7 and Text10.
    QCOMPARE(m_main->findChild<QLineEdit *>(u"Text7"_qs)->text(), u"3000");
    QCOMPARE(m_main->findChild<QLineEdit *>(u"Text10"_qs)->text(), u"300");
}

void TestImageList::dropsAddRows()
{
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    // porto.jpg arrives in both drops but gets one row; monti's four files follow it.
    drop(m_list, {m_tree + u"/porto.jpg"_qs});
    drop(m_list, {m_tree + u"/porto.jpg"_qs, m_tree + u"/monti"_qs});
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::Name),
             QStringList({"porto.jpg", "cima 2.png", "cima 10.png", "icona.gif", "rotta.png"}));
}

void TestImageList::severalFilesOrAFolderOpenTheList_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<int>("rows"); // 0: no list, the page filled

    // Each case is tried both as a drop on the main window and as paths from the command line.
    for (const char *route : {"drop", "command line"}) {
        QTest::addRow("%s, two files", route) << QString::fromLatin1(route)
                                              << QStringList{"porto.jpg", "spiaggia.png"} << 2;
        QTest::addRow("%s, a folder", route) << QString::fromLatin1(route) << QStringList{"monti"} << 4;
        // A single file opens no list; its page in the main window is filled instead.
        QTest::addRow("%s, one file", route) << QString::fromLatin1(route) << QStringList{"spiaggia.png"} << 0;
    }
}

void TestImageList::severalFilesOrAFolderOpenTheList()
{
    QFETCH(QString, route);
    QFETCH(QStringList, named);
    QFETCH(int, rows);
    QStringList paths;
    for (const QString &name : named)
        paths << m_tree + u'/' + name;
    m_main->showCentred();
    if (route == u"drop")
        drop(m_main.get(), paths);
    else
        m_main->openImages(paths);
    m_list->finishReading();

    QCOMPARE(m_list->isVisible(), rows > 0);
    QCOMPARE(m_list->model()->rowCount(), rows);
    if (rows > 0)
        QVERIFY(m_main->screen()->availableGeometry().contains(m_list->frameGeometry()));
    // The main window as it was, unless one image fills its page.
    QCOMPARE(m_main->findChild<QLineEdit *>(u"Text7"_qs)->text(), rows > 0 ? QString() : u"3000"_qs);
    QVERIFY(m_messages.isEmpty());
}

void TestImageList::ctrlOWithSeveralFiles()
{
    m_main->showCentred();
    QApplication::setActiveWindow(m_main.get());
    // Returns two files, as if both had been picked in the dialog.
    m_main->setFileChooser([&](QWidget *, const QString &, const QString &) {
        return QStringList{m_tree + u"/porto.jpg"_qs, m_tree + u"/spiaggia.png"_qs};
    });
    // Ctrl+O in the main window with several files opens the list instead of one image.
    QTest::keyClick(m_main.get(), Qt::Key_O, Qt::ControlModifier);
    m_list->finishReading();
    QVERIFY(m_list->isVisible());
    QCOMPARE(column(ImageListModel::Name), QStringList({"porto.jpg", "spiaggia.png"}));
    // Ctrl+O in the list adds to it.
    m_main->setFileChooser([&](QWidget *window, const QString &, const QString &) {
        // Checks that the chooser opened from the list gets the list as its parent; Q_ASSERT is
        // active only in debug builds.
        Q_ASSERT(window == m_list);
        return QStringList{m_tree + u"/monti/icona.gif"_qs};
    });
    QApplication::setActiveWindow(m_list);
    QTest::keyClick(m_list->view(), Qt::Key_O, Qt::ControlModifier);
    m_list->finishReading();
    // Files added with Ctrl+O in the list go after the rows already there.
    QCOMPARE(column(ImageListModel::Name), QStringList({"porto.jpg", "spiaggia.png", "icona.gif"}));
}

void TestImageList::accessibleNames()
{
    // A window named by its caption; the list, its columns and its controls
    // named for whoever cannot see them.
    m_list->addPaths({m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_list);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Elenco immagini");
    for (const char *name : {"formats", "images", "status", "progress"})
        QVERIFY2(!m_list->findChild<QWidget *>(QString::fromLatin1(name))->accessibleName().isEmpty(), name);
    for (QAbstractButton *button : m_list->findChildren<QAbstractButton *>()) {
        // Buttons inside the table view, such as its corner button, are not checked.
        if (!m_list->view()->isAncestorOf(button)) // the table's own corner
            QVERIFY(!QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty());
    }
    const QAbstractItemModel *shown = m_list->view()->model();
    // Every column has a caption and a tooltip.
    for (int column = 0; column < ImageListModel::ColumnCount; ++column) {
        QVERIFY(!shown->headerData(column, Qt::Horizontal).toString().isEmpty());
        QVERIFY(!shown->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }
}

void TestImageList::captionsWhole()
{
    // Every caption whole in the window as it opens, at the longest status
    // line, whatever face stands in for the window's.
    m_list->addPaths({m_tree});
    m_list->finishReading();
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"A4"_qs);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    for (QAbstractButton *button : m_list->findChildren<QAbstractButton *>()) {
        // Hidden buttons are skipped.
        if (button->isVisible())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    for (QLabel *label : m_list->findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        if (label->objectName() == u"status") {
            // One line, cut short where it must: its tooltip and its
            // description for a screen reader say it all.
            QCOMPARE(label->height(), label->minimumSizeHint().height());
            QCOMPARE(label->toolTip(), label->text());
            QCOMPARE(label->accessibleDescription(), label->text());
            continue;
        }
        if (label->wordWrap()) {
            // A wrapping label must be tall enough for its text at its current width.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            continue;
        }
        // '&' marks the access key and is not drawn, so it is removed before measuring.
        const QString shown = QString(label->text()).remove(u'&'); // the access key's mark
        const QSize needed = QFontMetrics(label->font()).size(Qt::TextSingleLine, shown);
        QVERIFY2(needed.width() <= label->contentsRect().width(), qPrintable(label->text()));
    }
    QHeaderView *header = m_list->view()->horizontalHeader();
    for (int section = 0; section < ImageListModel::ColumnCount; ++section) {
        const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
        // Each header section is at least as wide as its caption.
        QVERIFY2(header->sectionSize(section) >= header->fontMetrics().horizontalAdvance(caption), qPrintable(caption));
    }
}

void TestImageList::cancelledReadingSaysSo()
{
    // Esc while the third file of six is read: that one is finished, the
    // rows read stay, and the status line says how far the reading went.
    auto module = std::make_shared<FakeModule>(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    QSemaphore reached, go;
    int calls = 0;
    // Counts the calls; on the third file it signals the test and blocks until released.
    module->beforeRead = [&](const QString &) {
        if (++calls == 3) {
            reached.release();
            go.acquire();
        }
    };
    m_main->setImageModule(module);
    m_list->show();
    QApplication::setActiveWindow(m_list);
    QVERIFY(QTest::qWaitForWindowActive(m_list));
    m_list->addPaths({m_tree});
    // Waits until the third file is being read, with the same 10 s limit as above.
    QVERIFY(reached.tryAcquire(1, 10000));
    // Esc on the list window cancels the reading.
    QTest::keyClick(m_list, Qt::Key_Escape);
    // Released after Esc, so the third file finishes under a cancelled reading.
    go.release();
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::Name), QStringList({"porto.jpg", "spiaggia.png", "cima 2.png"}));
    // "3 di 6": the tree has six files to read, the five images and rotta, with appunti.txt left
    // out before reading. rotta was never reached, so no unreadable file is counted.
    QCOMPARE(status(), u"3 immagini · 1 file lasciato fuori perché non è un'immagine"
                       " · lettura annullata: 3 di 6 file letti");
    // A new reading starts afresh.
    m_list->addPaths({m_tree + u"/monti/icona.gif"_qs});
    m_list->finishReading();
    QVERIFY(!status().contains(u"annullata"));
}

// A file listed again, by a drop, Aggiungi… or a new list after the last
// was closed, is read again: its row says what the file is now, and what
// became of it when written is forgotten; what a folder leaves out counts
// once however often it comes.
void TestImageList::listedAgainIsReadAgain_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("names"); // as listed afterwards

    // The order the three files were first listed in.
    const QStringList asListed{"uno.png", "due.jpg", "tre.png"};
    QTest::newRow("dropped again") << "drop" << asListed;
    QTest::newRow("added again") << "add" << asListed;
    // A new list, in the folder's order.
    QTest::newRow("dropped on the main window after the list was closed")
        << "close" << QStringList{"due.jpg", "tre.png", "uno.png"};
}

void TestImageList::listedAgainIsReadAgain()
{
    QFETCH(QString, route);
    QFETCH(QStringList, names);
    QTemporaryDir folder;
    const QStringList paths = listToWrite(folder);
    // A note in the folder, to check that a left-out file is counted once however often its folder
    // comes.
    writeText(folder.filePath(u"appunti.txt"_qs), "non un'immagine\n");
    m_list->addPaths({folder.path()});
    m_list->finishReading();
    QCOMPARE(status(), u"3 immagini · 1 file lasciato fuori perché non è un'immagine");
    // All three files are written at 150 dpi, so every state reads "scritto".
    startWritingAt150();
    m_list->finishWriting();
    QCOMPARE(column(ImageListModel::State), QStringList({"scritto", "scritto", "scritto"}));
    // Another program changes one of them meanwhile.
    writeImage(paths[1], {1000, 1500}, 3937, "JPEG"); // 100 dpi

    m_main->showCentred();
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    if (route == u"drop") {
        drop(m_list, {folder.path()});
    } else if (route == u"add") {
        // Aggiungi… returns the three files, then the folder is added for its note.
        m_main->setFileChooser([&](QWidget *, const QString &, const QString &) { return paths; });
        m_list->findChild<QPushButton *>(u"add"_qs)->click();
        m_list->addPaths({folder.path()}); // the folder's note too
    } else {
        // Closing empties the list, so the drop on the main window starts a new one.
        QVERIFY(m_list->close());
        QCOMPARE(m_list->model()->rowCount(), 0);
        drop(m_main.get(), {folder.path()});
    }
    m_list->finishReading();
    // The view is sorted by name, descending, so the checks below do not depend on how each route
    // ordered the rows.
    m_list->view()->sortByColumn(ImageListModel::Name, Qt::DescendingOrder); // uno, tre, due
    QCOMPARE(column(ImageListModel::Name), QStringList({"uno.png", "tre.png", "due.jpg"}));
    QCOMPARE(column(ImageListModel::Pixels), QStringList({"3000 × 2000", "900 × 600", "1000 × 1500"}));
    // uno and tre keep the 150 dpi written earlier; due shows the 100 dpi it was rewritten with.
    QCOMPARE(column(ImageListModel::Declared), QStringList({"150", "150", "100"}));
    // The earlier "scritto" states are gone, because every row was read again.
    QCOMPARE(column(ImageListModel::State), QStringList({"", "", ""}));
    QCOMPARE(status(), u"3 immagini · 1 file lasciato fuori perché non è un'immagine");
    // path(0) is the model's first row, which the view's sort does not change: uno when the rows
    // were kept, due for a new list in the folder's order.
    QCOMPARE(m_list->model()->path(0), folder.filePath(names[0]));
    // The changed file can be written again: its row knows it as it is now.
    m_list->findChild<QPushButton *>(u"write"_qs)->click();
    m_list->finishWriting();
    // uno and tre already declare 150 dpi; only due is written.
    QCOMPARE(column(ImageListModel::State), QStringList({"già così", "già così", "scritto"}));
}

void TestImageList::emptiedListForgetsWhatWasLeftOut()
{
    m_list->addPaths({m_tree});
    // The tree twice, and monti inside it: rows and left-out files are still counted once.
    m_list->addPaths({m_tree + u"/monti"_qs, m_tree});
    m_list->finishReading();
    QCOMPARE(status(), u"5 immagini · 1 file non leggibile · 1 file lasciato fuori perché non è un'immagine");
    // All six rows are removed, and the left-out count is forgotten with them.
    m_list->model()->removeModelRows({0, 1, 2, 3, 4, 5});
    QCOMPARE(status(), u"0 immagini");
    m_list->addPaths({m_tree + u"/monti"_qs});
    m_list->finishReading();
    // monti holds cima 2, cima 10 and icona as images, plus rotta as unreadable, and leaves
    // nothing out.
    QCOMPARE(status(), u"3 immagini · 1 file non leggibile");
}

// "Mostra" keeps the rows of a verdict of Intera for the format, or those
// that cannot be read; copying, saving and writing take the rows shown.
void TestImageList::shownRows_data()
{
    // The entry's index in the "shown" combo equals the ImageListWindow::Shown value.
    QTest::addColumn<int>("shown"); // ImageListWindow::Shown
    QTest::addColumn<QStringList>("names");

    // On A4: spiaggia 256.57 dpi buona, porto 153.93 sufficiente, cima 10
    // 76.97, cima 2 96.77 and icona 0.43 insufficiente; rotta not read.
    QTest::newRow("tutte") << int(ImageListWindow::Shown::All)
                           << QStringList{"porto.jpg", "spiaggia.png", "cima 2.png", "cima 10.png", "icona.gif",
                                          "rotta.png"};
    // On A4, cima 2, cima 10 and icona are insufficiente; they appear in listed order.
    QTest::newRow("solo insufficiente") << int(ImageListWindow::Shown::Insufficient)
                                        << QStringList{"cima 2.png", "cima 10.png", "icona.gif"};
    QTest::newRow("insufficiente o sufficiente") << int(ImageListWindow::Shown::InsufficientOrSufficient)
                                                 << QStringList{"porto.jpg", "cima 2.png", "cima 10.png", "icona.gif"};
    QTest::newRow("non leggibili") << int(ImageListWindow::Shown::Unreadable) << QStringList{"rotta.png"};
}

void TestImageList::shownRows()
{
    QFETCH(int, shown);
    QFETCH(QStringList, names);
    m_list->addPaths({m_tree});
    m_list->finishReading();
    auto *formats = m_list->findChild<QComboBox *>(u"formats"_qs);
    auto *choices = m_list->findChild<QComboBox *>(u"shown"_qs);
    // Each data tag must be the caption of the combo entry it selects.
    QCOMPARE(choices->itemText(shown), QString::fromUtf8(QTest::currentDataTag()));
    formats->setCurrentText(u"A4"_qs);
    choices->setCurrentIndex(shown);
    QCOMPARE(column(ImageListModel::Name), names);
    // The status gains a suffix only while the filter hides rows, in the singular for one row.
    if (names.size() < 6)
        QVERIFY2(status().endsWith(names.size() == 1 ? u" · mostrata 1 riga su 6"_qs
                                                     : u" · mostrate %1 righe su 6"_qs.arg(names.size())),
                 qPrintable(status()));

    // Copied and written, the rows shown.
    QCOMPARE(m_list->selectedAsText().count(u'\n'), names.size() + 1);
    WriteOffer offered;
    m_list->setWriteChooser([&](QWidget *, const WriteOffer &offer, Separators) {
        offered = offer;
        // Returning nothing, as a cancelled dialog would, writes nothing.
        return std::nullopt;
    });
    m_list->findChild<QPushButton *>(u"write"_qs)->click();
    // The offer counts only the shown rows that can be written, so rotta.png is left out of it.
    QCOMPARE(offered.allRows, int(names.size() - names.count(u"rotta.png"_qs)));
    // The offer says whether a filter is hiding rows.
    QCOMPARE(offered.filtered, names.size() < 6);

    // Without a format, no verdict to go by: those choices are not offered,
    // and the list shows every row again.
    formats->setCurrentText(u"nessuno"_qs);
    // qobject_cast returns null if the combo's model is not a QStandardItemModel.
    const auto *items = qobject_cast<QStandardItemModel *>(choices->model());
    QVERIFY(!items->item(int(ImageListWindow::Shown::Insufficient))->isEnabled());
    QVERIFY(!items->item(int(ImageListWindow::Shown::InsufficientOrSufficient))->isEnabled());
    const bool verdicts = shown == int(ImageListWindow::Shown::Insufficient)
        || shown == int(ImageListWindow::Shown::InsufficientOrSufficient);
    // A filter that relies on verdicts falls back to all six rows; the other filters keep their
    // rows.
    QCOMPARE(column(ImageListModel::Name).size(), verdicts ? 6 : names.size());
}

// "Personalizzato" judges for sides typed in centimetres, with the
// locale's decimal mark, turned to each image as a format is.
void TestImageList::customSides_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QStringList>("spiaggia"); // Intera, its verdict, margin, Riempie, its verdict, crop
    QTest::addColumn<QString>("format");       // as the status line names it

    // spiaggia.png, 3000 × 2000, lies landscape: 30 × 20.4 cm across.
    // 3000 px over 30 cm: 254 dpi, at which 2000 px are 20 cm high, 0.2
    // short at each end; 2000 px over 20.4 cm: 249.02 dpi, at which 3000 px
    // are 30.6 cm wide, 0.3 over at each end.
    QTest::newRow("decimal comma")
        << QChar(u',') << "20,4" << "30"
        << QStringList{"254", "✔ buona", "0,2 cm in altezza", "249,02", "✔ buona", "0,3 cm in larghezza"}
        << "20,4 × 30 cm";
    QTest::newRow("decimal point, typed across")
        << QChar(u'.') << "30" << "20.4"
        << QStringList{"254", "✔ buona", "0.2 cm in altezza", "249.02", "✔ buona", "0.3 cm in larghezza"}
        << "30 × 20.4 cm";
    // "trenta" is not a number, so there is nothing to judge by.
    QTest::newRow("not a size") << QChar(u'.') << "trenta" << "20" << QStringList{} << "";
}

void TestImageList::customSides()
{
    QFETCH(QChar, decimal);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QStringList, spiaggia);
    QFETCH(QString, format);
    makeList(decimal);
    m_list->addPaths({m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"Personalizzato"_qs);
    auto *widthBox = m_list->findChild<QLineEdit *>(u"customWidth"_qs);
    auto *heightBox = m_list->findChild<QLineEdit *>(u"customHeight"_qs);
    QVERIFY(widthBox->isVisibleTo(m_list) && heightBox->isVisibleTo(m_list));
    // keyClicks types one character at a time, as a user would.
    QTest::keyClicks(widthBox, width);
    QTest::keyClicks(heightBox, height);
    if (spiaggia.isEmpty()) {
        // Nothing to judge by, and the box says why.
        for (int hidden = ImageListModel::Fit; hidden <= ImageListModel::Crop; ++hidden)
            QVERIFY(m_list->view()->isColumnHidden(hidden));
        // The width box's tooltip explains what to type.
        QVERIFY(widthBox->toolTip().startsWith(u"Scrivete un numero di centimetri"));
        QCOMPARE(status(), u"1 immagine");
        return;
    }
    QStringList actual;
    for (int shown = ImageListModel::Fit; shown <= ImageListModel::Crop; ++shown)
        actual << m_list->view()->model()->index(0, shown).data().toString();
    QCOMPARE(actual, spiaggia);
    QCOMPARE(status(), u"1 immagine · intera in %1: 0 ✔ ottima, 1 ✔ buona, 0 ● sufficiente, 0 ✖ insufficiente"_qs
                           .arg(format));
    // Back to a listed format, the sides no longer count.
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"20×30"_qs);
    QVERIFY(!widthBox->isVisibleTo(m_list));
    // With 20×30 chosen, the custom sides are ignored and Intera is 254 dpi again.
    QCOMPARE(m_list->view()->model()->index(0, ImageListModel::Fit).data().toString(), u"254");
}

// A row opened from a list judged for a format opens on "Da pixel a dpi"
// with that format chosen, and its results shown; without a format, as a
// drop of the file would.
void TestImageList::openedWithTheListsFormat_data()
{
    QTest::addColumn<QString>("format"); // in the list
    QTest::addColumn<QStringList>("sides"); // typed for Personalizzato
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("boxes"); // Combo1, Text14 (width), Text15 (height), Text16 (Intera), Text17 (Riempie)

    // A4 opens page 2 with the sides 29.7 × 21 turned to the landscape image, and the same 256.57
    // and 241.9 the list shows.
    QTest::newRow("A4") << "A4" << QStringList{} << 2 << QStringList{"A4", "29.7", "21", "256.57", "241.9"};
    // 25 × 20 turned to the image: 3000 px over 25 cm, 2000 over 20 cm.
    QTest::newRow("Personalizzato") << "Personalizzato" << QStringList{"20", "25"} << 2
                                    << QStringList{"Personalizzato", "25", "20", "304.8", "254"};
    // With no format, page 1 opens with spiaggia's 3000 in Text7, as a drop would.
    QTest::newRow("nessuno") << "nessuno" << QStringList{} << 1 << QStringList{};
}

void TestImageList::openedWithTheListsFormat()
{
    QFETCH(QString, format);
    QFETCH(QStringList, sides);
    QFETCH(int, page);
    QFETCH(QStringList, boxes);
    m_main->showCentred();
    m_list->addPaths({m_tree + u"/porto.jpg"_qs, m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(format);
    if (!sides.isEmpty()) {
        // The sides are set with setText, without typing.
        m_list->findChild<QLineEdit *>(u"customWidth"_qs)->setText(sides[0]);
        m_list->findChild<QLineEdit *>(u"customHeight"_qs)->setText(sides[1]);
    }
    m_list->show();
    QTableView *view = m_list->view();
    // Row 1 is spiaggia.png.
    view->setCurrentIndex(view->model()->index(1, 0));
    ignoreOffscreenRaise();
    // activated is emitted directly, as Return or a double click would emit it.
    emit view->activated(view->currentIndex());

    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_main->findChild<QTabWidget *>(u"MultiPage1"_qs)->currentIndex(), page);
    if (boxes.isEmpty()) {
        QCOMPARE(m_main->findChild<QLineEdit *>(u"Text7"_qs)->text(), u"3000");
        return;
    }
    const auto text = [this](const char *name) { return m_main->findChild<QLineEdit *>(QLatin1String(name))->text(); };
    // spiaggia's 2000 and 3000 pixels in Text12 and Text13.
    QCOMPARE(text("Text12"), u"2000");
    QCOMPARE(text("Text13"), u"3000");
    QCOMPARE((QStringList{m_main->findChild<QComboBox *>(u"Combo1"_qs)->currentText(), text("Text14"),
                          text("Text15"), text("Text16"), text("Text17")}),
             boxes);
    // What the page says is what the list says.
    QCOMPARE(view->model()->index(1, ImageListModel::Fit).data().toString(), boxes[3]);
}

// The rows' menu: Apri, Mostra nella cartella, Copia percorso, Togli
// dall'elenco, on the rows selected.
void TestImageList::rowsMenu()
{
    m_main->showCentred();
    m_list->addPaths({m_tree + u"/porto.jpg"_qs, m_tree + u"/spiaggia.png"_qs, m_tree + u"/monti/cima 2.png"_qs});
    m_list->finishReading();
    m_list->show();
    QTableView *view = m_list->view();
    // The context menu is built from the view's own actions, in their order.
    QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList captions;
    for (QAction *action : view->actions())
        captions << action->text().remove(u'&');
    QCOMPARE(captions, QStringList({"Apri", "Mostra nella cartella", "Copia percorso", "Togli dall'elenco"}));
    const auto action = [view](const char *name) {
        QAction *found = view->findChild<QAction *>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    };
    // Nothing selected, nothing to do.
    for (const char *name : {"openRow", "showInFolder", "copyPath", "removeRows"})
        QVERIFY2(!action(name)->isEnabled(), name);

    view->selectRow(0);
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList shownInFolder;
    // Records the paths instead of opening a file manager.
    m_list->setFileShower([&](const QStringList &paths) { shownInFolder = paths; });
    action("showInFolder")->trigger();
    // The paths of the two selected rows, in row order.
    QCOMPARE(shownInFolder, QStringList({m_tree + u"/porto.jpg"_qs, m_tree + u"/monti/cima 2.png"_qs}));
    action("copyPath")->trigger();
    // One path per line, with no newline after the last.
    QCOMPARE(QApplication::clipboard()->text(), m_tree + u"/porto.jpg\n"_qs + m_tree + u"/monti/cima 2.png"_qs);
    ignoreOffscreenRaise();
    action("openRow")->trigger();
    // Apri opens the first selected row, porto, whose 1200 px width lands in Text7.
    QCOMPARE(m_main->findChild<QLineEdit *>(u"Text7"_qs)->text(), u"1200");
    action("removeRows")->trigger();
    // Both selected rows are removed.
    QCOMPARE(column(ImageListModel::Name), QStringList{u"spiaggia.png"_qs});
}

// Aggiungi…, Aggiungi cartella… and Salva elenco… start in the folder of the
// list's first image.
void TestImageList::dialogsStartAtTheFirstImage()
{
    m_list->addPaths({m_tree + u"/monti/cima 2.png"_qs, m_tree + u"/porto.jpg"_qs});
    m_list->finishReading();
    const QString first = m_tree + u"/monti"_qs;
    QString addedFrom, folderFrom, savedAs;
    // Records the folder the file chooser is asked to start in and chooses nothing.
    m_main->setFileChooser([&](QWidget *, const QString &folder, const QString &) {
        addedFrom = folder;
        return QStringList{};
    });
    m_list->setFolderChooser([&](QWidget *, const QString &folder) {
        folderFrom = folder;
        // Returning m_tree adds the whole tree to the list.
        return m_tree; // the folder chosen is added
    });
    m_list->setSavePathChooser([&](QWidget *, const QString &suggested) {
        savedAs = suggested;
        // An empty path stands for a cancelled save, so nothing is written.
        return QString();
    });
    m_list->findChild<QPushButton *>(u"add"_qs)->click();
    m_list->findChild<QPushButton *>(u"save"_qs)->click();
    m_list->findChild<QPushButton *>(u"addFolder"_qs)->click();
    m_list->finishReading();
    // The first image, cima 2, lies in monti.
    QCOMPARE(addedFrom, first);
    QCOMPARE(savedAs, first + u"/elenco immagini.csv"_qs);
    QCOMPARE(folderFrom, first);
    // Two files named, plus the four other files the tree brings, gives 6 rows.
    QCOMPARE(m_list->model()->rowCount(), 6);
}

void TestImageList::helpOnF1()
{
    // F1 is tried in the main window first, then in the list window.
    for (QWidget *window : {static_cast<QWidget *>(m_main.get()), static_cast<QWidget *>(m_list)}) {
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        ignoreOffscreenRaise();
        QTest::keyClick(window, Qt::Key_F1);
        // The help dialog is looked up as a direct child of the window where F1 was pressed.
        auto *help = window->findChild<QDialog *>(u"help"_qs, Qt::FindDirectChildrenOnly);
        QVERIFY(help);
        // QTRY_VERIFY polls until the dialog is shown.
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), u"Guida rapida - Dimvaro");
        const QString text = help->findChild<QTextBrowser *>()->toPlainText();
        for (const char *words : {"Aprire un'immagine", "Scrivere la risoluzione nel file", "L'elenco delle immagini"})
            QVERIFY2(text.contains(QString::fromUtf8(words)), words);
        help->close();
    }
    // The list's "?" button opens it too.
    ignoreOffscreenRaise();
    // The list's "?" button opens the same dialog.
    m_list->findChild<QAbstractButton *>(u"help"_qs)->click();
    QVERIFY(m_list->findChild<QDialog *>(u"help"_qs)->isVisible());
}

// The list opens beside the main window where there is room, otherwise over
// it, and always within the screen's free area, at any scale.
void TestImageList::placedWithinTheScreen_data()
{
    QTest::addColumn<QRect>("screen"); // its free area, in the desktop's coordinates
    QTest::addColumn<QRect>("main");   // the main window's frame
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QRect>("placed");

    // Every data row uses the same wanted size and the same least size.
    const QSize wanted(1100, 560), least(500, 300);
    // 1366 × 768 less a panel: beside, on the side with more room.
    QTest::newRow("1366 × 768, main centred")
        << QRect(0, 0, 1366, 740) << QRect(519, 180, 327, 380) << wanted << least << QRect(846, 180, 520, 560);
    // The right side gives 1366 − 327 = 1039 px, under the 1100 wanted and over the least 500.
    QTest::newRow("1366 × 768, main at the left")
        << QRect(0, 0, 1366, 740) << QRect(0, 0, 327, 380) << wanted << least << QRect(327, 0, 1039, 560);
    // The left side gives 1000 px. Starting at y 300, a height of 560 would end at 860, past 740,
    // so the window moves up to 740 − 560 = 180.
    QTest::newRow("1366 × 768, main at the right")
        << QRect(0, 0, 1366, 740) << QRect(1000, 300, 327, 380) << wanted << least << QRect(0, 180, 1000, 560);
    // The room on the right is 1920 − 1123 = 797 px.
    QTest::newRow("1920 × 1080, main centred")
        << QRect(0, 0, 1920, 1050) << QRect(796, 335, 327, 380) << wanted << least << QRect(1123, 335, 797, 560);
    // 1366 × 768 at 200 %: 683 × 370 to lay out in; too narrow for both.
    QTest::newRow("683 × 370, over the main window")
        << QRect(0, 0, 683, 370) << QRect(178, 0, 327, 370) << wanted << least << QRect(0, 0, 683, 370);
    // A second screen to the right of the first.
    QTest::newRow("a screen at x 1920")
        << QRect(1920, 0, 1280, 1000) << QRect(1920, 0, 327, 380) << wanted << least << QRect(2247, 0, 953, 560);
    // The main window spans 2400 to 2727, leaving 480 px on the left and 473 on the right, both
    // under 500. The wanted size is then centred on the main window: x ≈ 2563.5 − 550 = 2014, y =
    // 490 − 280 = 210.
    QTest::newRow("a screen at x 1920, no room on either side")
        << QRect(1920, 0, 1280, 1000) << QRect(2400, 300, 327, 380) << wanted << least
        << QRect(2014, 210, 1100, 560);
}

void TestImageList::placedWithinTheScreen()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QSize, wanted);
    QFETCH(QSize, least);
    QFETCH(QRect, placed);
    // placeBeside() is called on its own, with no window, so any screen layout can be tried.
    const QRect actual = placeBeside(main, wanted, least, screen);
    QCOMPARE(actual, placed);
    // Whatever the case, the result stays inside the screen's free area.
    QVERIFY(screen.contains(actual));
}

// QTEST_MAIN builds the QApplication and runs every private slot of TestImageList as a test.
QTEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
