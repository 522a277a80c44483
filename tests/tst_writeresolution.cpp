// Writing a resolution into the image opened, from the window: when the
// command can run, what it asks (what the file declares, what it is to
// declare and why when rounded), what it writes (read back by exiftool as
// well as by the program), and what it says when it writes nothing.
#include "filecommands.h"
#include "imagefixtures.h"
#include "imagemodule.h"
#include "mainwindow.h"
#include "separators.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace dimvaro;

namespace {

// A JPEG of the given size declaring a resolution in its JFIF segment; for
// 0, the segment gives only the proportions of a pixel and declares none.
void writeJpeg(const QString &path, QSize size, int dotsPerInch)
{
    writeImage(path, size, qRound(qMax(dotsPerInch, 72) / 0.0254), "JPEG");
    if (dotsPerInch != 0)
        return;
    QFile file(path);
    constexpr qint64 unitAt = 13; // after the start of image, the segment's marker and length, "JFIF\0" and the version
    if (!file.open(QIODevice::ReadWrite) || file.read(unitAt).mid(6, 5) != QByteArray("JFIF", 5)
        || !file.putChar('\0'))
        qFatal("cannot make %s declare no resolution", qPrintable(path));
}

} // namespace

class TestWriteResolution : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandFollowsTheImage_data();
    void commandFollowsTheImage();
    void writing_data();
    void writing();
    void askedAgainAfterWriting();
    void badResolution_data();
    void badResolution();
    void resolutionPastTheRange();
    void alreadySo();
    void refusedBeforeTheQuestion_data();
    void refusedBeforeTheQuestion();
    void changedSinceOpened();
    void writerModuleMissing();

private:
    QLineEdit *box(const QString &name) const { return m_window->findChild<QLineEdit *>(name); }
    QPushButton *command4() const { return m_window->findChild<QPushButton *>(u"Command4"_qs); }
    QTabWidget *pages() const { return m_window->findChild<QTabWidget *>(u"MultiPage1"_qs); }
    void retypeResolution(const QString &text);

    QTemporaryDir m_folder;
    QString m_photo; // 600 x 400 at 72 dpi
    std::unique_ptr<MainWindow> m_window;
    QStringList m_errors, m_notices, m_questions;
    bool m_answer = true;
};

void TestWriteResolution::init()
{
    QVERIFY(m_folder.isValid());
    m_photo = m_folder.filePath(u"foto.jpg"_qs);
    writeJpeg(m_photo, {600, 400}, 72);
    m_window = std::make_unique<MainWindow>(separatorsFor(u'.'));
    m_errors.clear();
    m_notices.clear();
    m_questions.clear();
    m_answer = true;
    m_window->setErrorReporter([this](QWidget *, const QString &message) { m_errors << message; });
    m_window->setNoticeReporter([this](QWidget *, const QString &message) { m_notices << message; });
    m_window->setQuestionAsker([this](QWidget *, const QString &question) {
        m_questions << question;
        return m_answer;
    });
    m_window->setImageModule(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    m_window->showCentred();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestWriteResolution::cleanup()
{
    m_window.reset();
}

// As the user does: select what the box holds and type over it.
void TestWriteResolution::retypeResolution(const QString &text)
{
    QLineEdit *resolution = box(u"Text10"_qs);
    resolution->setFocus();
    resolution->selectAll();
    QTest::keyClick(resolution, Qt::Key_Delete);
    QTest::keyClicks(resolution, text);
}

void TestWriteResolution::commandFollowsTheImage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("tooltip"); // the start of it
    QTest::addColumn<bool>("enabled");

    QTest::newRow("no image yet") << 1 << QStringList{} << "Aprite un'immagine" << false;
    QTest::newRow("an image opened") << 1 << QStringList{"open"} << "Scrive la risoluzione nel file «foto.jpg»" << true;
    QTest::newRow("its width typed over") << 1 << QStringList{"open", "Text7 601"}
                                          << "Le dimensioni in pixel non sono più quelle di «foto.jpg»" << false;
    QTest::newRow("its width typed back") << 1 << QStringList{"open", "Text7 601", "Text7 600"}
                                          << "Scrive la risoluzione" << true;
    QTest::newRow("a page change") << 1 << QStringList{"open", "page 0", "page 1"} << "Aprite un'immagine" << false;
    QTest::newRow("no print size yet") << 2 << QStringList{"open"} << "Calcolate prima la risoluzione" << false;
    QTest::newRow("a print size") << 2 << QStringList{"Text15 10", "Text14 15", "open"} << "Scrive la risoluzione" << true;
}

void TestWriteResolution::commandFollowsTheImage()
{
    QFETCH(int, page);
    QFETCH(QStringList, steps);
    QFETCH(QString, tooltip);
    QFETCH(bool, enabled);
    pages()->setCurrentIndex(page);
    for (const QString &step : steps) {
        const QString what = step.section(u' ', 0, 0), value = step.section(u' ', 1);
        if (what == u"open")
            m_window->openImage(m_photo);
        else if (what == u"page")
            pages()->setCurrentIndex(value.toInt());
        else
            box(what)->setText(value);
    }
    QVERIFY(command4()->isVisible());
    QCOMPARE(command4()->isEnabled(), enabled);
    QVERIFY2(command4()->toolTip().startsWith(tooltip), qPrintable(command4()->toolTip()));
    // The key does what the button would.
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_questions.size(), enabled ? 1 : 0);
}

void TestWriteResolution::writing_data()
{
    QTest::addColumn<QSize>("size");    // of foto.jpg, in pixels
    QTest::addColumn<int>("declared");  // dpi; 0: none
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("how");   // "button", "Ctrl+S" or "Return" on the focused button
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("written"); // as exiftool reads it; empty: the file as it was

    const QString at300 = u"Il file «foto.jpg» dichiara 72 dpi: scrivere 300 dpi?\n\n"
                          "Stampata a 300 dpi misurerà 5.08 × 3.39 cm; i pixel non cambiano."_qs;
    const QSize photo(600, 400);
    QTest::newRow("Da pixel a cm, yes") << photo << 72 << 1 << "button" << true << at300 << "300 300";
    QTest::newRow("Da pixel a cm, Ctrl+S") << photo << 72 << 1 << "Ctrl+S" << true << at300 << "300 300";
    QTest::newRow("Da pixel a cm, Return") << photo << 72 << 1 << "Return" << true << at300 << "300 300";
    QTest::newRow("Da pixel a cm, no") << photo << 72 << 1 << "button" << false << at300 << "";
    QTest::newRow("Da pixel a cm, a file that declares none")
        << photo << 0 << 1 << "button" << true
        << u"Il file «foto.jpg» non dichiara una risoluzione: scrivere 300 dpi?\n\n"
           "Stampata a 300 dpi misurerà 5.08 × 3.39 cm; i pixel non cambiano."_qs
        << "300 300";
    // 600 x 400 pixels on 15 x 10 cm fit at 101.6 dpi, written whole and
    // rounded up so that the image still fits.
    const QString forPrint = u"Il file «foto.jpg» dichiara 72 dpi: scrivere 102 dpi?\n\n"
                             "101.6 dpi arrotondati per eccesso a 102, perché l'immagine stia tutta nel formato. "
                             "Stampata a 102 dpi misurerà 14.94 × 9.96 cm; i pixel non cambiano."_qs;
    QTest::newRow("Da pixel a dpi, rounded, yes") << photo << 72 << 2 << "button" << true << forPrint
                                                  << "102 102";
    QTest::newRow("Da pixel a dpi, rounded, no") << photo << 72 << 2 << "Ctrl+S" << false << forPrint
                                                 << "";
    // 313 x 203 pixels on 15 x 10 cm fit at 53.0013 dpi, shown as 53: at
    // 53 dpi the image would print 15.0003 cm wide, so 54 is written.
    QTest::newRow("Da pixel a dpi, just above a whole number")
        << QSize(313, 203) << 72 << 2 << "button" << true
        << u"Il file «foto.jpg» dichiara 72 dpi: scrivere 54 dpi?\n\n"
           "53 dpi arrotondati per eccesso a 54, perché l'immagine stia tutta nel formato. "
           "Stampata a 54 dpi misurerà 14.72 × 9.55 cm; i pixel non cambiano."_qs
        << "54 54";
    // 1500 x 1000 pixels on 15 x 10 cm fit at 254 dpi exactly.
    QTest::newRow("Da pixel a dpi, already whole")
        << QSize(1500, 1000) << 96 << 2 << "button" << true
        << u"Il file «foto.jpg» dichiara 96 dpi: scrivere 254 dpi?\n\n"
           "Stampata a 254 dpi misurerà 15 × 10 cm; i pixel non cambiano."_qs
        << "254 254";
}

void TestWriteResolution::writing()
{
    QFETCH(QSize, size);
    QFETCH(int, declared);
    QFETCH(int, page);
    QFETCH(QString, how);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, written);
    writeJpeg(m_photo, size, declared);
    const QByteArray before = bytesOf(m_photo);
    pages()->setCurrentIndex(page);
    if (page == 2) {
        m_window->findChild<QComboBox *>(u"Combo1"_qs)->setCurrentText(u"10×15"_qs);
        m_window->openImage(m_photo);
        QVERIFY(!box(u"Text16"_qs)->text().isEmpty());
    } else {
        m_window->openImage(m_photo);
        QCOMPARE(box(u"Text10"_qs)->text(), declared ? QString::number(declared) : QString());
        retypeResolution(u"300"_qs);
    }
    m_answer = answer;

    if (how == u"Ctrl+S") {
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    } else if (how == u"Return") {
        command4()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(command4(), Qt::Key_Return);
    } else {
        command4()->click();
    }

    QCOMPARE(m_questions, QStringList{question});
    QVERIFY(m_errors.isEmpty());
    if (written.isEmpty()) {
        QCOMPARE(bytesOf(m_photo), before);
        QVERIFY(m_notices.isEmpty());
        return;
    }
    QCOMPARE(exiftoolResolution(m_photo), written);
    const QString dpi = written.section(u' ', 0, 0);
    QCOMPARE(m_notices, QStringList{u"Il file «foto.jpg» dichiara ora %1 dpi."_qs.arg(dpi)});
    if (page == 1) {
        // The page shows what the file says now.
        QCOMPARE(box(u"Text10"_qs)->text(), dpi);
        QCOMPARE(box(u"Text9"_qs)->text(), u"5.08");
    }
    // Nothing else is left in the folder, and the command can run again.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"foto.jpg"_qs});
    QVERIFY(command4()->isEnabled());
}

// Asked again, the question names what the file declares after the first
// write.
void TestWriteResolution::askedAgainAfterWriting()
{
    pages()->setCurrentIndex(1);
    m_window->openImage(m_photo);
    retypeResolution(u"300"_qs);
    command4()->click();
    QCOMPARE(exiftoolResolution(m_photo), u"300 300");
    retypeResolution(u"150"_qs);
    m_answer = false;

    command4()->click();

    QCOMPARE(m_questions.size(), 2);
    QCOMPARE(m_questions[1], u"Il file «foto.jpg» dichiara 300 dpi: scrivere 150 dpi?\n\n"
                             "Stampata a 150 dpi misurerà 10.16 × 6.77 cm; i pixel non cambiano."_qs);
}

void TestWriteResolution::badResolution_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative, pasted") << "-300";
}

void TestWriteResolution::badResolution()
{
    QFETCH(QString, resolution);
    const QByteArray before = bytesOf(m_photo);
    pages()->setCurrentIndex(1);
    m_window->openImage(m_photo);
    box(u"Text10"_qs)->setText(resolution);

    command4()->click();

    QCOMPARE(m_errors, QStringList{u"Inserire i dati Correttamente"_qs});
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(bytesOf(m_photo), before);
    QCOMPARE(box(u"Text7"_qs)->text(), u"600"); // the image stays open
}

// A number past what a file can declare is the writer's to refuse, with
// the reason, rather than a bad entry.
void TestWriteResolution::resolutionPastTheRange()
{
    const QByteArray before = bytesOf(m_photo);
    pages()->setCurrentIndex(1);
    m_window->openImage(m_photo);
    box(u"Text10"_qs)->setText(u"70000"_qs);

    command4()->click();

    QCOMPARE(m_errors, QStringList{u"Impossibile scrivere la risoluzione nel file «foto.jpg»: la risoluzione deve "
                                   "essere maggiore di 0 e al massimo 65535 dpi."_qs});
    QCOMPARE(bytesOf(m_photo), before);
}

void TestWriteResolution::alreadySo()
{
    pages()->setCurrentIndex(1);
    m_window->openImage(m_photo);
    const QByteArray before = bytesOf(m_photo);
    command4()->click(); // 72, as it declares
    QCOMPARE(m_notices, QStringList{u"Il file «foto.jpg» dichiara già 72 dpi: non è stato riscritto."_qs});
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(bytesOf(m_photo), before);
}

// What the writer can tell from the file before writing is said before
// the question, never after a yes: a file with no place for a resolution
// disables the command, its tooltip saying why; a value the file cannot
// hold, or a file that cannot be written now, is said at once when pressed.
void TestWriteResolution::refusedBeforeTheQuestion_data()
{
    QTest::addColumn<QString>("source"); // in tests/images; empty: foto.jpg, JFIF only, 72 dpi
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resolution"); // typed on Da pixel a cm
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("why");      // the writer's words
    QTest::addColumn<bool>("disabled");    // from the moment the file opens

    QTest::newRow("GIF") << "size.gif" << "icona.gif" << "300" << false
                         << "i file GIF non hanno un campo per la risoluzione" << true;
    QTest::newRow("HEIC without EXIF or XMP")
        << "plain.heic" << "telefono.heic" << "300" << false
        << "questo file non ha dati EXIF o XMP in cui scrivere la risoluzione" << true;
    QTest::newRow("JFIF only, a resolution with decimals")
        << "" << "foto.jpg" << "72.5" << false << "questo file JPEG richiede un numero intero di dpi" << false;
    QTest::newRow("read-only") << "" << "foto.jpg" << "300" << true << "il file è di sola lettura" << false;
}

void TestWriteResolution::refusedBeforeTheQuestion()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, resolution);
    QFETCH(bool, readOnly);
    QFETCH(QString, why);
    QFETCH(bool, disabled);
    QTemporaryDir folder;
    const QString path = source.isEmpty() ? m_photo : folder.filePath(name);
    if (!source.isEmpty())
        QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/") + source, path));
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = bytesOf(path);
    pages()->setCurrentIndex(1);
    m_window->openImage(path);
    QVERIFY(m_errors.isEmpty());
    retypeResolution(resolution);

    QCOMPARE(!command4()->isEnabled(), disabled);
    if (disabled) {
        QCOMPARE(command4()->toolTip(), u"Non si può scrivere la risoluzione nel file «%1»: %2"_qs.arg(name, why));
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_errors.isEmpty());
    } else {
        command4()->click();
        QCOMPARE(m_errors, QStringList{u"Impossibile scrivere la risoluzione nel file «%1»: %2."_qs.arg(name, why)});
    }
    QVERIFY(m_questions.isEmpty());
    QVERIFY(m_notices.isEmpty());
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
}

void TestWriteResolution::changedSinceOpened()
{
    pages()->setCurrentIndex(1);
    m_window->openImage(m_photo);
    // Another program saves the file again in the meantime.
    writeJpeg(m_photo, {600, 400}, 96);
    const QByteArray saved = bytesOf(m_photo);
    retypeResolution(u"300"_qs);

    command4()->click();

    QCOMPARE(m_errors, QStringList{u"Impossibile scrivere la risoluzione nel file «foto.jpg»: "
                                   "il file è cambiato dopo l'apertura."_qs});
    QCOMPARE(bytesOf(m_photo), saved);
    QVERIFY(m_notices.isEmpty());
}

void TestWriteResolution::writerModuleMissing()
{
    // A broken install: --set-dpi writes nothing and says why. (The window
    // takes the file's stamp from the same module, and without one keeps
    // Scrivi nel file disabled.)
    const QTemporaryDir empty;
    const QByteArray before = bytesOf(m_photo);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^dimvaro: cannot load"_qs));
    QCOMPARE(setResolution({m_photo}, 300, *imageModule({empty.path()}), outStream, errStream), 1);
    outStream.flush();
    errStream.flush();
    QCOMPARE(out, QString());
    QCOMPARE(err, m_photo + u": non scritto, il modulo che scrive le immagini non si carica\n"_qs);
    QCOMPARE(bytesOf(m_photo), before);
}

QTEST_MAIN(TestWriteResolution)
#include "tst_writeresolution.moc"
