// The list window "Elenco immagini": folders walked and files read off the
// window's thread, each file once, the columns and their sorting, the
// verdicts counted for a format, copying and saving, the keys, and the ways
// in from the main window.

#include "imagefixtures.h"
#include "imagelistmodel.h"
#include "imagelistwindow.h"
#include "imagereader.h"
#include "listreader.h"
#include "mainwindow.h"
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
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace dimvaro;

namespace {

void writeText(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

void writePng(const QString &path, QSize size, int dotsPerMetre)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeImage(path, size, dotsPerMetre, "PNG");
}

// A drop raises the window, which Qt's offscreen platform cannot do and says so.
void ignoreOffscreenRaise()
{
    if (QGuiApplication::platformName() == u"offscreen")
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
}

void drop(QWidget *on, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = on->rect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(on->windowHandle(), &enter);
    QDropEvent dropped(at, offered, &data, Qt::NoButton, Qt::NoModifier);
    ignoreOffscreenRaise();
    QApplication::sendEvent(on->windowHandle(), &dropped);
}

} // namespace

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
    void manyFilesComeInBatches();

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
    void dropsAddRows();
    void severalFilesOrAFolderOpenTheList_data();
    void severalFilesOrAFolderOpenTheList();
    void ctrlOWithSeveralFiles();
    void accessibleNames();
    void captionsWhole();

private:
    void makeList(QChar decimal);
    QStringList listToWrite(QTemporaryDir &folder);
    QStringList column(int column) const;
    QString status() const;

    QTemporaryDir m_folder;
    QString m_tree; // vacanze/ with subfolders, a note and a damaged file
    std::unique_ptr<MainWindow> m_main;
    ImageListWindow *m_list = nullptr;
    QStringList m_messages;
    QStringList m_questions;
    QStringList m_notices;
    bool m_answer = true;
};

void TestImageList::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_tree = m_folder.filePath(u"vacanze"_qs);
    writePng(m_tree + u"/spiaggia.png"_qs, {3000, 2000}, 11811);       // 300 dpi, landscape
    writeImage(m_tree + u"/porto.jpg"_qs, {1200, 1800}, 2835, "JPEG"); // 72 dpi, portrait
    writePng(m_tree + u"/monti/cima 10.png"_qs, {900, 600}, 3937);     // 100 dpi
    writePng(m_tree + u"/monti/cima 2.png"_qs, {1000, 800}, 5906);    // 150 dpi
    QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/size.gif"), m_tree + u"/monti/icona.gif"_qs)); // 5 x 3, none
    writeText(m_tree + u"/appunti.txt"_qs, "non un'immagine\n");
    writeText(m_tree + u"/monti/rotta.png"_qs, "\x89PNG\r\n\x1a\n tagliata");
}

void TestImageList::init()
{
    makeList(u'.');
}

void TestImageList::cleanup()
{
    m_main.reset();
    m_list = nullptr;
}

void TestImageList::makeList(QChar decimal)
{
    m_main = std::make_unique<MainWindow>(separatorsFor(decimal));
    m_messages.clear();
    m_main->setErrorReporter([this](QWidget *, const QString &message) { m_messages << message; });
    m_questions.clear();
    m_notices.clear();
    m_answer = true;
    m_main->setQuestionAsker([this](QWidget *, const QString &question) {
        m_questions << question;
        return m_answer;
    });
    m_main->setNoticeReporter([this](QWidget *, const QString &notice) { m_notices << notice; });
    m_main->setImageReader(imageReaderModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    m_main->setImageWriter(imageWriterModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    m_main->setFileChooser([](QWidget *, const QString &, const QString &) -> QStringList {
        qFatal("no dialog expected");
    });
    m_list = m_main->imageList();
}

QStringList TestImageList::column(int column) const
{
    QStringList texts;
    const QAbstractItemModel *shown = m_list->view()->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        texts << shown->index(row, column).data().toString();
    return texts;
}

QString TestImageList::status() const
{
    return m_list->findChild<QLabel *>(u"status"_qs)->text();
}

void TestImageList::listsAFolderTree()
{
    m_list->addPaths({m_tree});
    m_list->finishReading();
    QVERIFY(!m_list->isReading());

    // The files of a folder before its subfolders; a damaged image says so.
    QCOMPARE(column(ImageListModel::Name),
             QStringList({"porto.jpg", "spiaggia.png", "cima 10.png", "cima 2.png", "icona.gif", "rotta.png"}));
    QCOMPARE(column(ImageListModel::Pixels),
             QStringList({"1200 × 1800", "3000 × 2000", "900 × 600", "1000 × 800", "5 × 3", ""}));
    QCOMPARE(column(ImageListModel::Declared), QStringList({"72", "300", "100", "150", "nessuna", ""}));
    QCOMPARE(column(ImageListModel::PrintSize),
             QStringList({"42.33 × 63.5", "25.4 × 16.93", "22.86 × 15.24", "16.93 × 13.55", "", ""}));
    QCOMPARE(column(ImageListModel::State),
             QStringList({"", "", "", "", "", "non leggibile: il file è danneggiato o incompleto"}));
    QCOMPARE(status(), u"5 immagini · 1 file non leggibile · 1 file lasciato fuori perché non è un'immagine");
    // No format chosen: its columns hide.
    for (int hidden = ImageListModel::Fit; hidden <= ImageListModel::Crop; ++hidden)
        QVERIFY(m_list->view()->isColumnHidden(hidden));
}

void TestImageList::eachFileOnce()
{
    const QString beach = m_tree + u"/spiaggia.png"_qs;
    QTemporaryDir other;
    const QString link = other.filePath(u"collegamento.png"_qs);
    QVERIFY(QFile::link(beach, link));
    m_list->addPaths({beach, m_tree + u"/./spiaggia.png"_qs});
    m_list->addPaths({link, m_tree});
    m_list->finishReading();
    // The file as first named, once; the folder adds the others.
    QCOMPARE(m_list->model()->rowCount(), 6);
    QCOMPARE(column(ImageListModel::Name).count(u"spiaggia.png"_qs), 1);
    QVERIFY(!column(ImageListModel::Name).contains(u"collegamento.png"_qs));
    QCOMPARE(m_list->model()->path(0), beach);
}

void TestImageList::namesRepeatWithTheirFolder()
{
    QTemporaryDir other;
    writePng(other.filePath(u"ieri/spiaggia.png"_qs), {10, 10}, 3937);
    m_list->addPaths({m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::Name), QStringList{u"spiaggia.png"_qs});
    m_list->addPaths({other.filePath(u"ieri/spiaggia.png"_qs)});
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::Name), QStringList({"vacanze/spiaggia.png", "ieri/spiaggia.png"}));
    // One of them gone, the name no longer repeats.
    m_list->model()->removeModelRows({1});
    QCOMPARE(column(ImageListModel::Name), QStringList{u"spiaggia.png"_qs});
}

void TestImageList::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending"); // names

    // 900 × 600 has fewer pixels than 1000 × 800 and 1200 × 1800, whatever
    // the digits say; "cima 2" comes before "cima 10"; rows without a value first.
    QTest::newRow("name") << int(ImageListModel::Name)
                          << QStringList{"cima 2.png", "cima 10.png", "icona.gif", "porto.jpg", "rotta.png", "spiaggia.png"};
    QTest::newRow("pixels") << int(ImageListModel::Pixels)
                            << QStringList{"rotta.png", "icona.gif", "cima 10.png", "cima 2.png", "porto.jpg", "spiaggia.png"};
    // Ties keep the order listed: the image without a resolution, then the damaged file.
    QTest::newRow("declared resolution") << int(ImageListModel::Declared)
                                         << QStringList{"icona.gif", "rotta.png", "porto.jpg", "cima 10.png", "cima 2.png", "spiaggia.png"};
    QTest::newRow("whole in A4") << int(ImageListModel::Fit)
                                 << QStringList{"rotta.png", "icona.gif", "cima 10.png", "cima 2.png", "porto.jpg", "spiaggia.png"};
}

void TestImageList::sorting()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    m_list->addPaths({m_tree});
    m_list->finishReading();
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"A4"_qs);

    // As a click on the header does.
    m_list->view()->sortByColumn(column, Qt::AscendingOrder);
    QCOMPARE(this->column(ImageListModel::Name), ascending);
    m_list->view()->sortByColumn(column, Qt::DescendingOrder);
    QCOMPARE(this->column(ImageListModel::Name).first(), ascending.last());
}

void TestImageList::verdictsForAFormat_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("spiaggia"); // Intera, its verdict, margin, Riempie, its verdict, crop
    QTest::addColumn<QString>("status");

    QTest::newRow("A4")
        << QChar(u'.') << "A4"
        << QStringList{"256.57", "✔ buona", "0.6 cm in altezza", "241.9", "✔ buona", "0.9 cm in larghezza"}
        << "5 immagini · intera in A4: 0 ✔ ottima, 1 ✔ buona, 1 ● sufficiente, 3 ✖ insufficiente"
           " · 1 file non leggibile · 1 file lasciato fuori perché non è un'immagine";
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
    makeList(decimal);
    m_list->addPaths({m_tree});
    m_list->finishReading();

    auto *formats = m_list->findChild<QComboBox *>(u"formats"_qs);
    QCOMPARE(formats->itemText(0), u"nessuno");
    formats->setCurrentText(format);
    for (int shown = ImageListModel::Fit; shown <= ImageListModel::Crop; ++shown)
        QVERIFY(!m_list->view()->isColumnHidden(shown));
    const int row = int(column(ImageListModel::Name).indexOf(u"spiaggia.png"_qs));
    QStringList actual;
    for (int shown = ImageListModel::Fit; shown <= ImageListModel::Crop; ++shown)
        actual << m_list->view()->model()->index(row, shown).data().toString();
    for (QString &expected : spiaggia)
        expected.replace(u'.', decimal);
    QCOMPARE(actual, spiaggia);
    QCOMPARE(this->status(), status);
}

void TestImageList::namedFilesThatCannotBeRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("state");
    QTest::newRow("missing") << "mancante.png" << "non leggibile: il file non esiste";
    QTest::newRow("not an image") << "appunti.txt" << "non leggibile: il file non è un'immagine";
    QTest::newRow("damaged") << "monti/rotta.png" << "non leggibile: il file è danneggiato o incompleto";
}

void TestImageList::namedFilesThatCannotBeRead()
{
    // Named one by one, a file gets its row whatever it is, and says why.
    QFETCH(QString, name);
    QFETCH(QString, state);
    m_list->addPaths({m_tree + u'/' + name});
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::State), QStringList{state});
    QCOMPARE(column(ImageListModel::Pixels), QStringList{QString()});
    QCOMPARE(status(), u"0 immagini · 1 file non leggibile");
}

void TestImageList::readingStopsWhenCancelled()
{
    // The reader cancels on its third file: that one is finished, and no
    // other is read.
    ListReader *reading = nullptr;
    QStringList read;
    ListReader reader(
        [&](const QString &path) -> ImageRead {
            read << QFileInfo(path).fileName();
            if (read.size() == 3)
                reading->cancel();
            return ImageRead{ImageHeader{10, 10, std::nullopt}};
        },
        {});
    reading = &reader;
    reader.add({m_tree});
    reader.waitUntilIdle();
    const ListReader::Batch batch = reader.take();
    QCOMPARE(read, QStringList({"porto.jpg", "spiaggia.png", "cima 10.png"}));
    QCOMPARE(batch.files.size(), 3);
    QVERIFY(!batch.busy);
    // What is named afterwards is read as ever.
    reader.add({m_tree + u"/spiaggia.png"_qs});
    reader.waitUntilIdle();
    QCOMPARE(reader.take().files.size(), 1);
}

void TestImageList::manyFilesComeInBatches()
{
    // Rows are added a batch at a time, not one by one.
    QTemporaryDir many;
    QFile source(m_tree + u"/monti/icona.gif"_qs);
    for (int i = 0; i < 300; ++i)
        QVERIFY(source.copy(many.filePath(u"%1.gif"_qs.arg(i))));
    QSignalSpy inserted(m_list->model(), &QAbstractItemModel::rowsInserted);
    m_list->addPaths({many.path()});
    m_list->finishReading();
    QCOMPARE(m_list->model()->rowCount(), 300);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(status(), u"300 immagini");
}

void TestImageList::copiesTheSelectedRows()
{
    m_list->addPaths({m_tree + u"/porto.jpg"_qs, m_tree + u"/monti/rotta.png"_qs, m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->show();
    QTableView *view = m_list->view();
    view->selectRow(0);
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             u"Nome\tPixel\tRisoluzione (dpi)\tStampa (cm)\tStato\n"
             "porto.jpg\t1200 × 1800\t72\t42.33 × 63.5\t\n"
             "spiaggia.png\t3000 × 2000\t300\t25.4 × 16.93\t\n"_qs);
}

void TestImageList::savesCsvThatASpreadsheetReads_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("delimiter");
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
    const QString quoted = odd.filePath(u"la \"prima\"; sì, davvero.png"_qs);
    writePng(quoted, {1016, 508}, 4000); // 101.6 dpi
    m_list->addPaths({quoted, m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"10×15"_qs);
    const QString saved = odd.filePath(u"elenco.csv"_qs);
    QString suggested;
    m_list->setSavePathChooser([&](QWidget *, const QString &name) {
        suggested = name;
        return saved;
    });
    m_list->findChild<QPushButton *>(u"save"_qs)->click();
    QVERIFY(m_messages.isEmpty());
    QVERIFY(suggested.endsWith(u"elenco immagini.csv"));

    QProcess python;
    python.start(u"python3"_qs, {u"-c"_qs, u"import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"_qs,
                                 saved, delimiter});
    QVERIFY(python.waitForFinished());
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // The same columns and texts as on screen, the header first.
    const QAbstractItemModel *shown = m_list->view()->model();
    QCOMPARE(rows.size(), shown->rowCount() + 1);
    QCOMPARE(rows[0].toArray()[0].toString(), u"Nome");
    QCOMPARE(rows[0].toArray().size(), int(ImageListModel::ColumnCount));
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QJsonArray cells = rows[row + 1].toArray();
        for (int column = 0; column < ImageListModel::ColumnCount; ++column)
            QCOMPARE(cells[column].toString(), shown->index(row, column).data().toString());
    }
    QCOMPARE(rows[1].toArray()[0].toString(), u"la \"prima\"; sì, davvero.png");
    QCOMPARE(rows[1].toArray()[ImageListModel::Declared].toString(), u"101.6"_qs.replace(u'.', decimal));
}

void TestImageList::saveFails()
{
    m_list->addPaths({m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->setSavePathChooser([&](QWidget *, const QString &) { return m_folder.filePath(u"manca/elenco.csv"_qs); });
    m_list->findChild<QPushButton *>(u"save"_qs)->click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].startsWith(u"Impossibile salvare l'elenco in «elenco.csv»: "), qPrintable(m_messages[0]));
    QVERIFY(!QFile::exists(m_folder.filePath(u"manca/elenco.csv"_qs)));
}

// Three images listed in this order: uno.png 3000 × 2000 at 300 dpi,
// due.jpg 1200 × 1800 at 72, tre.png 900 × 600 at 100.
QStringList TestImageList::listToWrite(QTemporaryDir &folder)
{
    const QStringList paths{folder.filePath(u"uno.png"_qs), folder.filePath(u"due.jpg"_qs),
                            folder.filePath(u"tre.png"_qs)};
    writePng(paths[0], {3000, 2000}, 11811);
    writeImage(paths[1], {1200, 1800}, 2835, "JPEG");
    writePng(paths[2], {900, 600}, 3937);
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

    const QString keep = u"\n\nI pixel non cambiano. Un file cambiato dopo essere stato elencato non viene scritto."_qs;
    QTest::newRow("150 into all")
        << "" << false << 150.0 << QList<int>{} << false << u"Scrivere 150 dpi in 3 file?"_qs + keep
        << QStringList{"scritto", "scritto", "scritto"} << QStringList{"150", "150", "150"}
        << "Risoluzione scritta in 3 file.";
    QTest::newRow("each its own for A4, rounded up")
        << "A4" << true << 0.0 << QList<int>{} << false
        << u"Scrivere in 3 file la risoluzione Intera di ciascuna immagine per il formato A4, "
           "in dpi interi arrotondati per eccesso?"_qs + keep
        << QStringList{"scritto", "scritto", "scritto"} << QStringList{"257", "154", "77"}
        << "Risoluzione scritta in 3 file.";
    QTest::newRow("150 into the rows selected")
        << "" << false << 150.0 << QList<int>{1, 2} << true << u"Scrivere 150 dpi in 2 file?"_qs + keep
        << QStringList{"", "scritto", "scritto"} << QStringList{"300", "150", "150"}
        << "Risoluzione scritta in 2 file.";
    QTest::newRow("one row selected, all chosen")
        << "" << false << 150.0 << QList<int>{0} << false << u"Scrivere 150 dpi in 3 file?"_qs + keep
        << QStringList{"scritto", "scritto", "scritto"} << QStringList{"150", "150", "150"}
        << "Risoluzione scritta in 3 file.";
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
    WriteOffer offered;
    m_list->setWriteChooser([&](QWidget *, const WriteOffer &offer, Separators) {
        offered = offer;
        return std::optional(WriteChoice{fit, dpi, selectedOnly});
    });

    auto *write = m_list->findChild<QPushButton *>(u"write"_qs);
    QVERIFY(write->isEnabled());
    write->click();
    m_list->finishWriting();
    m_list->finishReading();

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
    // Annulla pressed once the first file is written: the file in hand is
    // the last.
    QTemporaryDir folder;
    const QStringList paths = listToWrite(folder);
    const QByteArray untouched = bytesOf(paths[2]);
    auto *cancel = m_list->findChild<QPushButton *>(u"cancel"_qs);
    auto *progress = m_list->findChild<QProgressBar *>(u"progress"_qs);
    QFont large = m_list->font(); // a desktop's larger text
    large.setPointSize(16);
    m_list->setFont(large);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    int progressRoom = 0, progressText = -1;
    connect(m_list->model(), &QAbstractItemModel::dataChanged, this, [&] {
        if (!cancel->isVisibleTo(m_list))
            return;
        // The count, as the bar says it, whole in the bar.
        m_list->layout()->activate();
        progressRoom = progress->contentsRect().width();
        progressText = progress->fontMetrics().horizontalAdvance(progress->text());
        cancel->click();
    });
    m_list->setWriteChooser([](QWidget *, const WriteOffer &, Separators) {
        return std::optional(WriteChoice{false, 150.0, false});
    });
    m_list->findChild<QPushButton *>(u"write"_qs)->click();
    m_list->finishWriting();
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::State), QStringList({"scritto", "", ""}));
    QCOMPARE(column(ImageListModel::Declared), QStringList({"150", "72", "100"}));
    QCOMPARE(m_notices, QStringList{u"Risoluzione scritta in 1 file; 2 non provati perché la scrittura è stata annullata."_qs});
    QCOMPARE(bytesOf(paths[2]), untouched);
    QVERIFY2(progressText < progressRoom, qPrintable(u"%1 < %2"_qs.arg(progressText).arg(progressRoom)));
}

void TestImageList::writingNotFlushed()
{
    // The folders written into could not be flushed: the files are written
    // all the same, and the summary says what that risks.
    ImageWriter writer = imageWriterModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)});
    const auto flush = writer.flushBatch;
    writer.flushBatch = [flush](WriteBatch &batch) {
        flush(batch);
        return false;
    };
    m_main->setImageWriter(writer);
    QTemporaryDir folder;
    listToWrite(folder);
    m_list->setWriteChooser([](QWidget *, const WriteOffer &, Separators) {
        return std::optional(WriteChoice{false, 150.0, false});
    });
    m_list->findChild<QPushButton *>(u"write"_qs)->click();
    m_list->finishWriting();
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::State), QStringList({"scritto", "scritto", "scritto"}));
    QCOMPARE(column(ImageListModel::Declared), QStringList({"150", "150", "150"}));
    QCOMPARE(m_notices, QStringList{u"Risoluzione scritta in 3 file.\n\nAttenzione: le cartelle dei file scritti non "
                                    "sono state salvate sul disco: dopo un arresto improvviso del sistema potrebbero "
                                    "tornare i file di prima."_qs});
}

void TestImageList::changedOrReadOnlyFilesAreRefused()
{
    QTemporaryDir folder;
    const QStringList paths = listToWrite(folder);
    writeImage(paths[1], {1200, 1801}, 2835, "JPEG"); // changed since listed
    QVERIFY(QFile::setPermissions(paths[2], QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray changed = bytesOf(paths[1]);
    const QByteArray readOnly = bytesOf(paths[2]);
    m_list->setWriteChooser([](QWidget *, const WriteOffer &, Separators) {
        return std::optional(WriteChoice{false, 150.0, false});
    });
    m_list->findChild<QPushButton *>(u"write"_qs)->click();
    m_list->finishWriting();
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::State),
             QStringList({"scritto", "non scritto: il file è cambiato dopo l'apertura",
                          "non scritto: il file è di sola lettura"}));
    QCOMPARE(bytesOf(paths[1]), changed);
    QCOMPARE(bytesOf(paths[2]), readOnly);
    QCOMPARE(m_notices, QStringList{u"Risoluzione scritta in 1 file; 2 non scritti.\n\nLa colonna Stato dice perché."_qs});
}

void TestImageList::answeringNoWritesNothing()
{
    QTemporaryDir folder;
    const QStringList paths = listToWrite(folder);
    const QByteArray before = bytesOf(paths[0]);
    m_answer = false;
    m_list->setWriteChooser([](QWidget *, const WriteOffer &, Separators) {
        return std::optional(WriteChoice{false, 150.0, false});
    });
    m_list->findChild<QPushButton *>(u"write"_qs)->click();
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
    m_list->setWriteChooser([](QWidget *, const WriteOffer &, Separators) {
        return std::optional(WriteChoice{false, 150.0, false});
    });
    m_list->findChild<QPushButton *>(u"write"_qs)->click();
    QVERIFY(m_list->close());
    QVERIFY(!m_list->isWriting());
    // Each file whole: read as it was or as it was to be.
    const ImageReader read = imageReaderModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)});
    int written = 0;
    for (const QString &path : paths) {
        const ImageRead image = read(path);
        QVERIFY2(image.header && image.header->resolution, qPrintable(path));
        written += image.header->resolution->value() == 150.0 ? 1 : 0;
    }
    QCOMPARE(column(ImageListModel::State).count(u"scritto"_qs), written);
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
    for (const auto &[typed, accepted] : {std::pair{"300", 300.0}, {"72,5", 72.5}, {"0", 0.0}, {"65535,01", 0.0},
                                          {"tanti", 0.0}}) {
        dpi->setText(QString::fromLatin1(typed));
        const std::optional<WriteChoice> choice = bare.choice();
        QCOMPARE(ok->isEnabled(), accepted > 0);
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
    formats->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, QStringList({"add", "write", "prepareCopies", "save", "images", "formats"}));

    // Arrows move, Shift+Down extends, Delete removes; the focus stays.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(column(ImageListModel::Name), QStringList({"porto.jpg", "cima 2.png", "icona.gif", "rotta.png"}));
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(status(), u"3 immagini · 1 file non leggibile · 1 file lasciato fuori perché non è un'immagine");

    // Ctrl+A selects every row, Delete empties the list.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 4);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(m_list->model()->rowCount(), 0);
    // What cannot be done says why.
    for (const char *name : {"save", "write"}) {
        auto *button = m_list->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY(!button->isEnabled());
        QVERIFY(button->toolTip().contains(u"vuoto"));
    }
}

void TestImageList::enterOpensTheRowInTheMainWindow()
{
    m_main->showCentred();
    m_list->addPaths({m_tree + u"/porto.jpg"_qs, m_tree + u"/spiaggia.png"_qs});
    m_list->finishReading();
    m_list->show();
    QApplication::setActiveWindow(m_list);
    QTableView *view = m_list->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, 0));
    ignoreOffscreenRaise();
    QTest::keyClick(view, Qt::Key_Return);
    // As a drop of the file would: "Da pixel a cm" filled.
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_main->findChild<QLineEdit *>(u"Text7"_qs)->text(), u"3000");
    QCOMPARE(m_main->findChild<QLineEdit *>(u"Text10"_qs)->text(), u"300");
}

void TestImageList::dropsAddRows()
{
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    drop(m_list, {m_tree + u"/porto.jpg"_qs});
    drop(m_list, {m_tree + u"/porto.jpg"_qs, m_tree + u"/monti"_qs});
    m_list->finishReading();
    QCOMPARE(column(ImageListModel::Name),
             QStringList({"porto.jpg", "cima 10.png", "cima 2.png", "icona.gif", "rotta.png"}));
}

void TestImageList::severalFilesOrAFolderOpenTheList_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<int>("rows"); // 0: no list, the page filled

    for (const char *route : {"drop", "command line"}) {
        QTest::addRow("%s, two files", route) << QString::fromLatin1(route)
                                              << QStringList{"porto.jpg", "spiaggia.png"} << 2;
        QTest::addRow("%s, a folder", route) << QString::fromLatin1(route) << QStringList{"monti"} << 4;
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
    // The main window as it was, unless one image fills its page.
    QCOMPARE(m_main->findChild<QLineEdit *>(u"Text7"_qs)->text(), rows > 0 ? QString() : u"3000"_qs);
    QVERIFY(m_messages.isEmpty());
}

void TestImageList::ctrlOWithSeveralFiles()
{
    m_main->showCentred();
    QApplication::setActiveWindow(m_main.get());
    m_main->setFileChooser([&](QWidget *, const QString &, const QString &) {
        return QStringList{m_tree + u"/porto.jpg"_qs, m_tree + u"/spiaggia.png"_qs};
    });
    QTest::keyClick(m_main.get(), Qt::Key_O, Qt::ControlModifier);
    m_list->finishReading();
    QVERIFY(m_list->isVisible());
    QCOMPARE(column(ImageListModel::Name), QStringList({"porto.jpg", "spiaggia.png"}));
    // Ctrl+O in the list adds to it.
    m_main->setFileChooser([&](QWidget *window, const QString &, const QString &) {
        Q_ASSERT(window == m_list);
        return QStringList{m_tree + u"/monti/icona.gif"_qs};
    });
    QApplication::setActiveWindow(m_list);
    QTest::keyClick(m_list->view(), Qt::Key_O, Qt::ControlModifier);
    m_list->finishReading();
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
    for (QPushButton *button : m_list->findChildren<QPushButton *>())
        QVERIFY(!QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty());
    const QAbstractItemModel *shown = m_list->view()->model();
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
    for (QPushButton *button : m_list->findChildren<QPushButton *>()) {
        if (button->isVisible())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    for (QLabel *label : m_list->findChildren<QLabel *>()) {
        if (label->wordWrap()) {
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            continue;
        }
        const QString shown = QString(label->text()).remove(u'&'); // the access key's mark
        const QSize needed = QFontMetrics(label->font()).size(Qt::TextSingleLine, shown);
        QVERIFY2(needed.width() <= label->contentsRect().width(), qPrintable(label->text()));
    }
    QHeaderView *header = m_list->view()->horizontalHeader();
    for (int section = 0; section < ImageListModel::ColumnCount; ++section) {
        const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
        QVERIFY2(header->sectionSize(section) >= header->fontMetrics().horizontalAdvance(caption), qPrintable(caption));
    }
}

QTEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
