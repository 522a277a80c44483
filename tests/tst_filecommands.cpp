// The command line's work on files, through the real executable and with no
// display: dimvaro --info lists images, dimvaro --set-dpi writes a
// resolution into them.
#include "imagefixtures.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the program as a script would, with no display at all.
Run dimvaro(const QStringList &arguments, const QString &locale = u"C"_qs)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_NUMERIC"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(u"LC_ALL"_qs, locale);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(DIMVARO_EXECUTABLE), arguments);
    if (!program.waitForFinished(20000) || program.exitStatus() != QProcess::NormalExit)
        return {};
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void info();
    void reasons_data();
    void reasons();
    void photosAsSeen();
    void setDpi();
    void setDpiValue_data();
    void setDpiValue();

private:
    QTemporaryDir *m_folder = nullptr;
    std::unique_ptr<QTemporaryDir> m_owner;
    QString path(const QString &name) const { return m_folder->filePath(name); }
};

void TestFileCommands::init()
{
    m_owner = std::make_unique<QTemporaryDir>();
    m_folder = m_owner.get();
    QVERIFY(m_folder->isValid());
    writeImage(path(u"foto.png"_qs), {1920, 1080}, 11811, "PNG");   // 300 dpi
    writeImage(path(u"scansione.jpg"_qs), {600, 400}, 2835, "JPEG"); // 72 dpi
    QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/size.gif"), path(u"senza.gif"_qs)));
    QFile notes(path(u"appunti.txt"_qs));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("1920 x 1080\n");
}

void TestFileCommands::info()
{
    QDir::setCurrent(m_folder->path());
    const Run run = dimvaro({u"--info"_qs, u"foto.png"_qs, u"appunti.txt"_qs, u"scansione.jpg"_qs,
                             u"senza.gif"_qs, u"mancante.png"_qs});
    QCOMPARE(run.status, 1); // two could not be read
    QCOMPARE(run.out, u"foto.png\t1920\t1080\t300\t16.26\t9.14\n"
                      "scansione.jpg\t600\t400\t72\t21.17\t14.11\n"
                      "senza.gif\t5\t3\t\t\t\n"_qs);
    QCOMPARE(run.err, u"appunti.txt: il file non è un'immagine\n"
                      "mancante.png: il file non esiste\n"_qs);

    const Run allRead = dimvaro({u"--info"_qs, path(u"foto.png"_qs)});
    QCOMPARE(allRead.status, 0);
    QVERIFY(allRead.err.isEmpty());
}

// Why a file is not listed, or not written: the same words from --info and
// --set-dpi, which leaves the file as it was.
void TestFileCommands::reasons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("infoReason");
    QTest::addColumn<QString>("setDpiReason");

    const auto row = [](const char *name, const char *reason, const char *setDpiReason = nullptr) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(reason)
                            << QString::fromUtf8(setDpiReason ? setDpiReason : reason);
    };
    row("mancante.png", "il file non esiste");
    row("cartella.png", "è una cartella, non un file", "non è un file");
    row("fifo.png", "non è un file");
    row("chiuso.png", "il file non si può leggere");
    row("appunti.txt", "il file non è un'immagine");
    row("vuota.jpg", "il file non è un'immagine");
    row("rotta.jpg", "il file è danneggiato o incompleto");
    row("rotta.png", "il file è danneggiato o incompleto");
    row("grezza.dng", "il file è un'immagine di un tipo che il programma non sa leggere");
}

void TestFileCommands::reasons()
{
    QFETCH(QString, name);
    QFETCH(QString, infoReason);
    QFETCH(QString, setDpiReason);
    QDir::setCurrent(m_folder->path());
    const auto copied = [&](const char *committed) {
        QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/") + QLatin1String(committed), name));
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner));
    };
    if (name == u"cartella.png") {
        QVERIFY(QDir().mkdir(name));
    } else if (name == u"fifo.png") {
        QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
    } else if (name == u"chiuso.png") {
        if (geteuid() == 0)
            QSKIP("Permissions do not stop root");
        QVERIFY(QFile::copy(u"foto.png"_qs, name));
        QVERIFY(QFile::setPermissions(name, {}));
    } else if (name == u"vuota.jpg") {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (name == u"rotta.jpg") {
        copied("truncated.jpg");
    } else if (name == u"rotta.png") {
        copied("truncated.png");
    } else if (name == u"grezza.dng") {
        copied("dng-version.tif");
    }
    const QByteArray before = QFileInfo(name).isFile() && QFileInfo(name).isReadable() ? bytesOf(name) : QByteArray();

    const Run info = dimvaro({u"--info"_qs, name});
    QCOMPARE(info.status, 1);
    QVERIFY2(info.out.isEmpty(), qPrintable(info.out));
    QCOMPARE(info.err, u"%1: %2\n"_qs.arg(name, infoReason));

    const Run setDpi = dimvaro({u"--set-dpi"_qs, u"300"_qs, name});
    QCOMPARE(setDpi.status, 1);
    QVERIFY2(setDpi.out.isEmpty(), qPrintable(setDpi.out));
    QCOMPARE(setDpi.err, u"%1: non scritto, %2\n"_qs.arg(name, setDpiReason));
    if (!before.isEmpty())
        QCOMPARE(bytesOf(name), before);
}

// Phones' photos listed as they are seen, and a HEIF file's resolution written.
void TestFileCommands::photosAsSeen()
{
    QDir::setCurrent(m_folder->path());
    // A portrait photo as a phone stores it: 4032 x 3024 pixels, EXIF
    // orientation 6 (turn 90 degrees clockwise to see it).
    QImage photo(4032, 3024, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    photo.setDotsPerMeterX(11811);
    photo.setDotsPerMeterY(11811);
    QImageWriter writer(path(u"ritratto.jpg"_qs), "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY2(writer.write(photo), qPrintable(writer.errorString()));
    // A HEIC stored 6 x 4 at 300 dpi, turned a quarter by its container.
    const QString heic = path(u"telefono.heic"_qs);
    QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/heif-rotated-exif-orientation-6.heic"), heic));

    const Run run = dimvaro({u"--info"_qs, u"ritratto.jpg"_qs, u"telefono.heic"_qs});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"ritratto.jpg\t3024\t4032\t300\t25.6\t34.14\n"
                      "telefono.heic\t4\t6\t300\t0.03\t0.05\n"_qs);

    // Its EXIF resolution changed where it stands: the file keeps its length
    // and no other file is left beside it.
    const qint64 size = bytesOf(heic).size();
    const QStringList files = QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden);
    const Run write = dimvaro({u"--set-dpi"_qs, u"150"_qs, u"telefono.heic"_qs});
    QCOMPARE(write.status, 0);
    QCOMPARE(write.out, u"telefono.heic: scritti 150 dpi\n"_qs);
    QVERIFY2(write.err.isEmpty(), qPrintable(write.err));
    QCOMPARE(bytesOf(heic).size(), size);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), files);
    QCOMPARE(dimvaro({u"--info"_qs, u"telefono.heic"_qs}).out, u"telefono.heic\t4\t6\t150\t0.07\t0.1\n"_qs);

    // One without EXIF or XMP is refused, and nothing changes on disk.
    const QString plain = path(u"semplice.heic"_qs);
    QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/plain.heic"), plain));
    const QByteArray before = bytesOf(plain);
    const Run refused = dimvaro({u"--set-dpi"_qs, u"150"_qs, u"semplice.heic"_qs});
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.out.isEmpty());
    QCOMPARE(refused.err, u"semplice.heic: non scritto, questo file non ha dati EXIF o XMP in cui scrivere la risoluzione\n"_qs);
    QCOMPARE(bytesOf(plain), before);
}

void TestFileCommands::setDpi()
{
    QDir::setCurrent(m_folder->path());
    const QByteArray gif = bytesOf(path(u"senza.gif"_qs));
    const Run run = dimvaro({u"--set-dpi"_qs, u"300"_qs, u"scansione.jpg"_qs, u"senza.gif"_qs, u"foto.png"_qs,
                             u"mancante.png"_qs});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, u"scansione.jpg: scritti 300 dpi\n"
                      "foto.png: dichiara già 300 dpi, non riscritto\n"_qs);
    const QStringList refused = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(refused.size(), 2);
    QVERIFY2(refused[0].startsWith(u"senza.gif: non scritto, i file GIF"), qPrintable(refused[0]));
    QVERIFY2(refused[1].startsWith(u"mancante.png: non scritto, "), qPrintable(refused[1]));
    // The others were written all the same, and read back by another reader.
    QCOMPARE(exiftoolResolution(path(u"scansione.jpg"_qs)), u"300 300");
    QCOMPARE(bytesOf(path(u"senza.gif"_qs)), gif);
    const Run after = dimvaro({u"--info"_qs, u"scansione.jpg"_qs});
    QCOMPARE(after.out, u"scansione.jpg\t600\t400\t300\t5.08\t3.39\n"_qs);
}

void TestFileCommands::setDpiValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("written"); // by exiftool; empty: the file as it was

    QTest::newRow("a point") << "150.5" << "C" << 0 << "150.5 150.5";
    QTest::newRow("the system's comma") << "150,5" << "it_IT.UTF-8" << 0 << "150.5 150.5";
    QTest::newRow("a point where the comma is the system's") << "150.5" << "it_IT.UTF-8" << 0 << "150.5 150.5";
    QTest::newRow("a comma the system does not use") << "150,5" << "C" << 2 << "";
    QTest::newRow("not a number") << "abc" << "C" << 2 << "";
    QTest::newRow("zero") << "0" << "C" << 2 << "";
    QTest::newRow("negative") << "-72" << "C" << 2 << "";
}

void TestFileCommands::setDpiValue()
{
    QFETCH(QString, value);
    QFETCH(QString, locale);
    QFETCH(int, status);
    QFETCH(QString, written);
    // A JPEG whose EXIF can hold a fraction: without JFIF, which cannot.
    const QString photo = path(u"foto.jpg"_qs);
    writeImage(photo, {60, 40}, 2835, "JPEG");
    QProcess exiftool;
    exiftool.start(u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs, u"-JFIF:all="_qs, u"-EXIF:XResolution=72"_qs,
                                    u"-EXIF:YResolution=72"_qs, u"-EXIF:ResolutionUnit=inches"_qs, photo});
    QVERIFY(exiftool.waitForFinished() && exiftool.exitCode() == 0);
    const QByteArray before = bytesOf(photo);

    const Run run = dimvaro({u"--set-dpi=%1"_qs.arg(value), photo}, locale);

    QCOMPARE(run.status, status);
    if (written.isEmpty()) {
        QVERIFY2(run.err.contains(u"[FILE]"), qPrintable(run.err)); // with the usage
        QCOMPARE(bytesOf(photo), before);
    } else {
        QCOMPARE(exiftoolResolution(photo), written);
    }
}

QTEST_GUILESS_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
