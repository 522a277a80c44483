// "Prepara per la stampa…" in the list of images, over files made by
// ImageMagick, through the image module in the build tree: the copies made
// as the question chose, each row's Stato, the frame of one file chosen by
// hand before the run, and a run cancelled by Esc.
#include "copyrun.h"
#include "externaltools.h"
#include "fakemodule.h"
#include "imagelistmodel.h"
#include "imagelistwindow.h"
#include "mainwindow.h"
#include "printcopydialog.h"
#include "separators.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace dimvaro;

namespace {

const QString moduleFolder = QStringLiteral(DIMVARO_IMAGE_READER_DIR);

// 600 × 400 with detail everywhere.
const QStringList picture{u"-size"_qs, u"600x400"_qs, u"gradient:navy-orange"_qs, u"-attenuate"_qs, u"0.4"_qs,
                          u"+noise"_qs, u"Gaussian"_qs};

// Where a cut of width × height lies in a 600 × 400 image, centred or at the
// top, then moved to the nearest corner on the grid of 8 × 8 blocks that
// keeps it inside.
int onGrid(int at, int room)
{
    const int before = at / 8 * 8;
    return before + 8 <= room && before + 8 - at < at - before ? before + 8 : before;
}

} // namespace

class TestCopyRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copiesMade_data();
    void copiesMade();
    void oneFileChosenByHand();
    void cancelledByEscape();

private:
    // The list of the files in the folder, read, all rows selected.
    void listFolder(const QString &folder);
    QString stateOf(const QString &name) const;

    QTemporaryDir m_root;
    QString m_photos; // a.jpg, b.jpg (blocks of 8 × 8), c.png, odd.jpg (not cut without loss)
    QString m_out;
    std::unique_ptr<MainWindow> m_main;
    ImageListWindow *m_list = nullptr;
    QStringList m_notices;
};

void TestCopyRun::initTestCase()
{
    REQUIRE_TOOL(imageMagickProgram);
    QVERIFY(m_root.isValid());
    m_photos = m_root.filePath(u"foto"_qs);
    QVERIFY(QDir().mkpath(m_photos));
    const QDir photos(m_photos);
    QVERIFY(runTool("convert", picture + QStringList{u"-sampling-factor"_qs, u"1x1"_qs, photos.filePath(u"a.jpg"_qs)}));
    QVERIFY(QFile::copy(photos.filePath(u"a.jpg"_qs), photos.filePath(u"b.jpg"_qs)));
    QVERIFY(runTool("convert", picture + QStringList{photos.filePath(u"c.png"_qs)}));
    QVERIFY(runTool("convert", picture + QStringList{u"-sampling-factor"_qs, u"3x1"_qs, photos.filePath(u"odd.jpg"_qs)}));
}

void TestCopyRun::init()
{
    m_out = m_root.filePath(u"out"_qs);
    QVERIFY(QDir().mkpath(m_out));
    m_notices.clear();
    m_main = std::make_unique<MainWindow>(separatorsFor(u','));
    m_main->setImageModule(imageModule({moduleFolder}));
    m_list = dynamic_cast<ImageListWindow *>(m_main->imageList());
    Dialogs dialogs;
    dialogs.notify = [this](QWidget *, const QString &message) { m_notices << message; };
    m_list->copyRun().setDialogs(dialogs);
}

void TestCopyRun::cleanup()
{
    m_main.reset();
    m_list = nullptr;
    // The copies, not the originals.
    for (const QString &folder : {m_photos, m_out}) {
        for (const QString &name : QDir(folder).entryList({u"*_*"_qs}, QDir::Files))
            QFile::remove(QDir(folder).filePath(name));
    }
}

void TestCopyRun::listFolder(const QString &folder)
{
    m_list->addPaths({folder});
    m_list->finishReading();
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list));
    m_list->view()->selectAll();
}

QString TestCopyRun::stateOf(const QString &name) const
{
    ImageListModel *model = m_list->model();
    const int row = model->rowOf(QDir(m_photos).filePath(name));
    return row < 0 ? QString() : model->index(row, ImageListModel::State).data().toString();
}

// Each way of copying, for 13 × 18 cm: the rows say what became of each
// file, the copies are where the question put them, and a JPEG's copy is
// what jpegtran cuts where the frame lies.
void TestCopyRun::copiesMade_data()
{
    QTest::addColumn<bool>("whiteEdges");
    QTest::addColumn<bool>("atTheTop");
    QTest::addColumn<bool>("inFolder");
    QTest::addColumn<bool>("reencode");
    QTest::addColumn<QStringList>("states"); // of a.jpg, c.png, odd.jpg: their start
    QTest::addColumn<QString>("summary");

    QTest::newRow("cut, centred, beside the originals")
        << false << false << false << false
        << QStringList{"copia «a_13x18.jpg», ", "copia «c_13x18.png», ",
                       "non copiato: questo file JPEG non si può tagliare senza perdita, ma solo ricodificandolo"}
        << "3 copie fatte; 1 non fatta.\n\nLa colonna Stato dice perché.";
    QTest::newRow("cut at the top, in a folder, re-encoding")
        << false << true << true << true
        << QStringList{"copia «a_13x18.jpg», ", "copia «c_13x18.png», ", "copia «odd_13x18.jpg», "}
        << "4 copie fatte.";
    QTest::newRow("white edges") << true << false << false << false
                                 << QStringList{"copia «a_13x18.jpg», ", "copia «c_13x18.png», ",
                                                "copia «odd_13x18.jpg», "}
                                 << "4 copie fatte.";
}

void TestCopyRun::copiesMade()
{
    QFETCH(bool, whiteEdges);
    QFETCH(bool, atTheTop);
    QFETCH(bool, inFolder);
    QFETCH(bool, reencode);
    QFETCH(QStringList, states);
    QFETCH(QString, summary);
    listFolder(m_photos);
    m_list->findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"13×18"_qs);

    int asked = 0;
    m_list->copyRun().setChooser([&](CopyRunDialog &dialog) -> std::optional<CopyRunChoice> {
        ++asked;
        // The list's format, and every file listed.
        if (dialog.findChild<QComboBox *>(u"formats"_qs)->currentText() != u"13×18"
            || dialog.findChild<QListWidget *>(u"files"_qs)->count() != 4)
            return std::nullopt;
        if (whiteEdges)
            dialog.findChild<QRadioButton *>(u"whiteEdges"_qs)->click();
        if (atTheTop)
            dialog.findChild<QRadioButton *>(u"top"_qs)->click();
        dialog.findChild<QCheckBox *>(u"reencode"_qs)->setChecked(reencode);
        if (inFolder) {
            dialog.setFolderChooser([this](QWidget *, const QString &) { return m_out; });
            dialog.findChild<QRadioButton *>(u"inFolder"_qs)->click();
        }
        return dialog.choice();
    });
    QPushButton *button = m_list->findChild<QPushButton *>(u"prepareCopies"_qs);
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(asked, 1);
    QVERIFY(m_list->copyRun().isRunning());
    QVERIFY(!button->isEnabled());
    m_list->copyRun().waitForFinished();
    QVERIFY(!m_list->copyRun().isRunning());
    QVERIFY(button->isEnabled());

    const QStringList names{u"a.jpg"_qs, u"c.png"_qs, u"odd.jpg"_qs};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(stateOf(names[i]).startsWith(states[i]), qPrintable(stateOf(names[i])));
    QVERIFY2(stateOf(u"a.jpg"_qs).endsWith(whiteEdges ? u"ricodificata" : u"senza perdita"),
             qPrintable(stateOf(u"a.jpg"_qs)));
    QVERIFY2(stateOf(u"c.png"_qs).endsWith(u"ricodificata"), qPrintable(stateOf(u"c.png"_qs)));
    QCOMPARE(m_notices, QStringList{summary});

    const QDir where(inFolder ? m_out : m_photos);
    const QString copy = where.filePath(u"a_13x18.jpg"_qs);
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(QFileInfo::exists(QDir(inFolder ? m_photos : m_out).filePath(u"a_13x18.jpg"_qs)), false);
    const QSize size = QImageReader(copy).size();
    if (whiteEdges) {
        // The whole image, on a canvas of the format's shape.
        QVERIFY(size.width() >= 600 && size.height() >= 400);
        QVERIFY(std::abs(double(size.width()) / size.height() - 18.0 / 13.0) < 0.01);
        return;
    }
    QVERIFY(std::abs(double(size.width()) / size.height() - 18.0 / 13.0) < 0.01);
    REQUIRE_TOOL(jpegtranProgram);
    const int x = onGrid((600 - size.width()) / 2, 600 - size.width());
    const int y = atTheTop ? 0 : onGrid((400 - size.height()) / 2, 400 - size.height());
    const QString expected = m_root.filePath(u"expected.jpg"_qs);
    QVERIFY(runTool("jpegtran", {u"-crop"_qs, u"%1x%2+%3+%4"_qs.arg(size.width()).arg(size.height()).arg(x).arg(y),
                             u"-outfile"_qs, expected, QDir(m_photos).filePath(u"a.jpg"_qs)}));
    QVERIFY(QImage(copy) == QImage(expected));
}

// Modifica… before the run: one file's frame turned upright and put at the
// top in "Prepara per la stampa"; the other files keep the question's.
void TestCopyRun::oneFileChosenByHand()
{
    listFolder(m_photos);
    m_list->copyRun().setChooser([&](CopyRunDialog &dialog) -> std::optional<CopyRunChoice> {
        dialog.findChild<QComboBox *>(u"formats"_qs)->setCurrentText(u"13×18"_qs);
        auto *files = dialog.findChild<QListWidget *>(u"files"_qs);
        const QList<QListWidgetItem *> b = files->findItems(u"b.jpg"_qs, Qt::MatchExactly);
        if (b.size() != 1)
            return std::nullopt;
        files->setCurrentItem(b.front());
        dialog.findChild<QPushButton *>(u"edit"_qs)->click();
        PrintCopyDialog *cut = dialog.cutDialog();
        if (!cut || !cut->isVisible())
            return std::nullopt;
        cut->findChild<QPushButton *>(u"turn"_qs)->click();
        cut->findChild<QPushButton *>(u"top"_qs)->click();
        cut->findChild<QPushButton *>(u"save"_qs)->click(); // OK: the frame is kept
        if (!files->currentItem()->text().contains(u"cornice scelta a mano"))
            return std::nullopt;
        return dialog.choice();
    });
    m_list->findChild<QPushButton *>(u"prepareCopies"_qs)->click();
    m_list->copyRun().waitForFinished();
    QVERIFY2(stateOf(u"b.jpg"_qs).startsWith(u"copia «b_13x18.jpg»"), qPrintable(stateOf(u"b.jpg"_qs)));
    const QSize chosen = QImageReader(QDir(m_photos).filePath(u"b_13x18.jpg"_qs)).size();
    const QSize asked = QImageReader(QDir(m_photos).filePath(u"a_13x18.jpg"_qs)).size();
    // Upright, 400 pixels down; the others across.
    QVERIFY2(chosen.height() > chosen.width(), qPrintable(u"%1x%2"_qs.arg(chosen.width()).arg(chosen.height())));
    QVERIFY(asked.width() > asked.height());
    REQUIRE_TOOL(jpegtranProgram);
    // At the top, centred across on the grid.
    const QString expected = m_root.filePath(u"expected.jpg"_qs);
    const int x = onGrid((600 - chosen.width()) / 2, 600 - chosen.width());
    QVERIFY(runTool("jpegtran", {u"-crop"_qs, u"%1x%2+%3+0"_qs.arg(chosen.width()).arg(chosen.height()).arg(x),
                             u"-outfile"_qs, expected, QDir(m_photos).filePath(u"b.jpg"_qs)}));
    QVERIFY(QImage(QDir(m_photos).filePath(u"b_13x18.jpg"_qs)) == QImage(expected));
}

// Esc while the copies are being made, as the module asks whether to begin
// the third: the copies in hand (the first, and the second begun beside it
// on the other thread) are finished, linked and reported, no other is
// begun, and the rows of the files not tried say so.
void TestCopyRun::cancelledByEscape()
{
    QSemaphore asked, pressed;
    auto module = std::make_shared<FakeModule>(imageModule({moduleFolder}));
    module->makeLabCopiesInstead = [&](const std::vector<LabCopyRequest> &requests,
                                       const std::function<bool()> &isCancelled, const FakeModule::CopyDone &onDone,
                                       const ImageModule &real) {
        int asks = 0;
        return real.makeLabCopies(requests, [&] {
            if (++asks == 3) {
                asked.release();
                pressed.tryAcquire(1, 20000);
            }
            return isCancelled();
        }, onDone);
    };
    m_main->setImageModule(module);
    const QString many = m_root.filePath(u"many"_qs);
    QVERIFY(QDir().mkpath(many));
    for (int i = 1; i <= 6; ++i)
        QVERIFY(QFile::copy(QDir(m_photos).filePath(u"a.jpg"_qs), QDir(many).filePath(u"p%1.jpg"_qs.arg(i))));
    listFolder(many);
    m_list->copyRun().setChooser([](CopyRunDialog &dialog) { return std::optional(dialog.choice()); });
    ImageListModel *model = m_list->model();
    m_list->findChild<QPushButton *>(u"prepareCopies"_qs)->click();
    QVERIFY(asked.tryAcquire(1, 20000));
    QTest::keyClick(m_list, Qt::Key_Escape);
    pressed.release();
    m_list->copyRun().waitForFinished();

    QStringList states;
    for (int row = 0; row < model->rowCount(); ++row)
        states << model->index(row, ImageListModel::State).data().toString();
    const qsizetype made = states.filter(u"copia «"_qs).size();
    QVERIFY2(made == 2, qPrintable(states.join(u" | "_qs)));
    // The copies made are the first in the list's order, each said on its row.
    for (qsizetype row = 0; row < made; ++row)
        QVERIFY2(states[row].contains(u"copia «"_qs), qPrintable(states[row]));
    QCOMPARE(states.count(u"non provato (annullato)"_qs), 6 - made);
    QCOMPARE(QDir(many).entryList({u"*_*"_qs}, QDir::Files).size(), made);
    QCOMPARE(m_notices, QStringList{u"%1 copie fatte; %2 non provate perché le copie sono state annullate."_qs
                                        .arg(made).arg(6 - made)});
    for (const QString &name : QDir(many).entryList(QDir::Files))
        QFile::remove(QDir(many).filePath(name));
}

QTEST_MAIN(TestCopyRun)
#include "tst_copyrun.moc"
