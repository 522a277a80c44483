// The command line's work on files, through the real executable and with no
// display: dimvaro --info lists images, dimvaro --set-dpi writes a
// resolution into them.
#include "cutfiles.h"
#include "filecommands.h"
#include "imagefixtures.h"
#include "fakemodule.h"
#include "externaltools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Starts the program as a script would, with no display at all.
void start(QProcess &program, const QStringList &arguments, const QString &locale = u"C"_qs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_NUMERIC"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(u"LC_ALL"_qs, locale);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(DIMVARO_EXECUTABLE), arguments);
}

// Who runs the program: whoever runs the test, or the user nobody, whom
// permissions stop even where the test runs as root (asnobody.h).
enum class User { Tester, Nobody };

// Runs the program to its end.
Run runDimvaro(const QStringList &arguments, const QString &locale = u"C"_qs, User user = User::Tester)
{
    QProcess program;
    if (user == User::Nobody) {
        program.setChildProcessModifier([] {
            const uid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(125);
        });
    }
    start(program, arguments, locale);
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
    void linesInFileOrder_data();
    void linesInFileOrder();
    void folders_data();
    void folders();
    void fileNamedLikeAnOption();
    void nameNotUtf8();
    void interrupted_data();
    void interrupted();
    void photosAsSeen();
    void setDpi();
    void setDpiValue_data();
    void setDpiValue();
    void setDpiFlush_data();
    void setDpiFlush();
    void copyForLab();
    void copyForLabInterrupted_data();
    void copyForLabInterrupted();
    void copyForLabKilled_data();
    void copyForLabKilled();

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
    const Run run = runDimvaro({u"--info"_qs, u"foto.png"_qs, u"appunti.txt"_qs, u"scansione.jpg"_qs,
                             u"senza.gif"_qs, u"mancante.png"_qs});
    QCOMPARE(run.status, 1); // two could not be read
    QCOMPARE(run.out, u"foto.png\t1920\t1080\t300\t16.26\t9.14\n"
                      "scansione.jpg\t600\t400\t72\t21.17\t14.11\n"
                      "senza.gif\t5\t3\t\t\t\n"_qs);
    QCOMPARE(run.err, u"appunti.txt: il file non è un'immagine\n"
                      "mancante.png: il file non esiste\n"_qs);

    const Run allRead = runDimvaro({u"--info"_qs, path(u"foto.png"_qs)});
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
    row("fifo.png", "non è un file");
    row("chiuso.png", "il file non si può leggere");
    row("appunti.txt", "il file non è un'immagine");
    row("vuota.jpg", "il file non è un'immagine");
    row("rotta.jpg", "il file è danneggiato o incompleto");
    row("rotta.png", "il file è danneggiato o incompleto");
    row("grezza.dng", "il file è un'immagine di un tipo che il programma non sa leggere");
    // Its size is read, but the rest of it is missing.
    for (const QString &suffix : cutfiles::cutSuffixes) {
        const QString name = u"tagliata."_qs + suffix;
        QTest::newRow(qPrintable(name)) << name << u"il file è incompleto"_qs << u"il file è incompleto"_qs;
    }
}

void TestFileCommands::reasons()
{
    QFETCH(QString, name);
    QFETCH(QString, infoReason);
    QFETCH(QString, setDpiReason);
    QDir::setCurrent(m_folder->path());
    User user = User::Tester;
    const auto copied = [&](const char *committed) {
        QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/") + QLatin1String(committed), name));
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner));
    };
    if (name == u"fifo.png") {
        QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
    } else if (name == u"chiuso.png") {
        QVERIFY(QFile::copy(u"foto.png"_qs, name));
        QVERIFY(QFile::setPermissions(name, {}));
        // Permissions do not stop root: the program runs as nobody, the
        // folder opened for others to enter and list.
        if (geteuid() == 0) {
            user = User::Nobody;
            QVERIFY(QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner
                                                                | QFile::ExeOwner | QFile::ReadOther
                                                                | QFile::ExeOther));
        }
    } else if (name == u"vuota.jpg") {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (name == u"rotta.jpg") {
        copied("truncated.jpg");
    } else if (name == u"rotta.png") {
        copied("truncated.png");
    } else if (name == u"grezza.dng") {
        copied("dng-version.tif");
    } else if (name.startsWith(u"tagliata.")) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cutfiles::cutFile(QFileInfo(name).suffix()));
    }
    const QByteArray before = QFileInfo(name).isFile() && QFileInfo(name).isReadable() ? bytesOf(name) : QByteArray();

    const Run info = runDimvaro({u"--info"_qs, name}, u"C"_qs, user);
    QCOMPARE(info.status, 1);
    QVERIFY2(info.out.isEmpty(), qPrintable(info.out));
    QCOMPARE(info.err, u"%1: %2\n"_qs.arg(name, infoReason));

    const Run setDpi = runDimvaro({u"--set-dpi"_qs, u"300"_qs, name}, u"C"_qs, user);
    QCOMPARE(setDpi.status, 1);
    QVERIFY2(setDpi.out.isEmpty(), qPrintable(setDpi.out));
    QCOMPARE(setDpi.err, u"%1: non scritto, %2\n"_qs.arg(name, setDpiReason));
    if (!before.isEmpty())
        QCOMPARE(bytesOf(name), before);
}

// Each file's line as soon as it is done, whichever stream it goes to: the
// two streams merged give them in the order of the files.
void TestFileCommands::linesInFileOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("merged");

    QTest::newRow("info") << QStringList{u"--info"_qs, u"rotta.jpg"_qs, u"foto.png"_qs, u"senza.gif"_qs,
                                         u"vuota.jpg"_qs, u"scansione.jpg"_qs}
                          << u"rotta.jpg: il file è danneggiato o incompleto\n"
                             "foto.png\t1920\t1080\t300\t16.26\t9.14\n"
                             "senza.gif\t5\t3\t\t\t\n"
                             "vuota.jpg: il file non è un'immagine\n"
                             "scansione.jpg\t600\t400\t72\t21.17\t14.11\n"_qs;
    QTest::newRow("set-dpi") << QStringList{u"--set-dpi"_qs, u"72"_qs, u"rotta.jpg"_qs, u"scansione.jpg"_qs,
                                            u"senza.gif"_qs, u"foto.png"_qs}
                             << u"rotta.jpg: non scritto, il file è danneggiato o incompleto\n"
                                "scansione.jpg: dichiara già 72 dpi, non riscritto\n"
                                "senza.gif: non scritto, i file GIF non hanno un campo per la risoluzione\n"
                                "foto.png: scritti 72 dpi\n"_qs;
}

void TestFileCommands::linesInFileOrder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, merged);
    QDir::setCurrent(m_folder->path());
    QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/truncated.jpg"), u"rotta.jpg"_qs));
    QFile empty(u"vuota.jpg"_qs);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    start(program, arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(program.readAll()), merged);
}

// A folder stands for the images in it and in its subfolders, files before
// subfolders, each in name order, named from the folder as given; then a
// line on standard error says what it left out.
void TestFileCommands::folders_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("lockedSubfolder"); // vacanze/privata, with an image, cannot be read
    QTest::addColumn<QString>("merged");       // standard output and error together
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("written"); // files exiftool must find at 150 dpi

    const QString porto = u"vacanze/porto.jpg\t600\t400\t72\t21.17\t14.11\n"_qs;
    const QString cima = u"vacanze/monti/cima.png\t1920\t1080\t300\t16.26\t9.14\n"_qs;
    const QString icona = u"vacanze/monti/icona.gif\t5\t3\t\t\t\n"_qs;
    const QString leftOut = u"vacanze: 1 file lasciato fuori perché non è un'immagine\n"_qs;
    QTest::newRow("info, a folder")
        << QStringList{u"--info"_qs, u"vacanze"_qs} << false << porto + cima + icona + leftOut << 0 << QStringList{};
    QTest::newRow("info, a file and folders, each note after its folder's files")
        << QStringList{u"--info"_qs, u"vacanze/"_qs, u"vuota"_qs, u"foto.png"_qs} << false
        << porto + cima + icona + leftOut + u"vuota: nessuna immagine nella cartella\n"
              "foto.png\t1920\t1080\t300\t16.26\t9.14\n"_qs
        << 0 << QStringList{};
    QTest::newRow("info, a subfolder named from here")
        << QStringList{u"--info"_qs, u"./vacanze/monti"_qs} << false
        << u"./vacanze/monti/cima.png\t1920\t1080\t300\t16.26\t9.14\n"
           "./vacanze/monti/icona.gif\t5\t3\t\t\t\n"_qs
        << 0 << QStringList{};
    QTest::newRow("info, a subfolder that cannot be read")
        << QStringList{u"--info"_qs, u"vacanze"_qs} << true
        << porto + cima + icona
              + u"vacanze: 1 file lasciato fuori perché non è un'immagine; 1 cartella non leggibile\n"_qs
        << 1 << QStringList{};
    QTest::newRow("set-dpi, a folder")
        << QStringList{u"--set-dpi"_qs, u"150"_qs, u"vacanze"_qs} << false
        << u"vacanze/porto.jpg: scritti 150 dpi\n"
           "vacanze/monti/cima.png: scritti 150 dpi\n"
           "vacanze/monti/icona.gif: non scritto, i file GIF non hanno un campo per la risoluzione\n"_qs
              + leftOut
        << 1 << QStringList{u"vacanze/porto.jpg"_qs};
}

void TestFileCommands::folders()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, lockedSubfolder);
    QFETCH(QString, merged);
    QFETCH(int, status);
    QFETCH(QStringList, written);
    if (!written.isEmpty())
        REQUIRE_TOOL(exiftoolProgram);
    QDir::setCurrent(m_folder->path());
    QVERIFY(QDir().mkpath(u"vacanze/monti"_qs));
    QVERIFY(QDir().mkpath(u"vuota"_qs));
    QVERIFY(QFile::copy(u"scansione.jpg"_qs, u"vacanze/porto.jpg"_qs));
    QVERIFY(QFile::copy(u"appunti.txt"_qs, u"vacanze/appunti.txt"_qs));
    QVERIFY(QFile::copy(u"foto.png"_qs, u"vacanze/monti/cima.png"_qs));
    QVERIFY(QFile::copy(u"senza.gif"_qs, u"vacanze/monti/icona.gif"_qs));
    QVERIFY(QFile::copy(u"foto.png"_qs, u"vacanze/.nascosta.png"_qs)); // hidden: neither listed nor counted
    User user = User::Tester;
    if (lockedSubfolder) {
        QVERIFY(QDir().mkpath(u"vacanze/privata"_qs));
        QVERIFY(QFile::copy(u"foto.png"_qs, u"vacanze/privata/segreta.png"_qs));
        QVERIFY(QFile::setPermissions(u"vacanze/privata"_qs, {}));
        // Permissions do not stop root: the program runs as nobody, the
        // folder opened for others to enter and list.
        if (geteuid() == 0) {
            user = User::Nobody;
            QVERIFY(QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                | QFile::ReadOther | QFile::ExeOther));
        }
    }

    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    if (user == User::Nobody) {
        program.setChildProcessModifier([] {
            const uid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(125);
        });
    }
    start(program, arguments);
    QVERIFY(program.waitForFinished(20000));
    const QString output = QString::fromUtf8(program.readAll());
    QCOMPARE(output, merged);
    QCOMPARE(program.exitCode(), status);
    for (const QString &file : written)
        QCOMPARE(exiftoolResolution(file), u"150 150");
    if (lockedSubfolder)
        QVERIFY(QFile::setPermissions(u"vacanze/privata"_qs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A file whose name starts with '-' is taken for an option, with a word on
// how to name it; after "--", or as "./-name", it is a file.
// A name in Latin-1, as an old camera or a Windows share gives it: the
// program cannot reach the file through its text, and says so rather than
// that it does not exist; the file stays as it was.
void TestFileCommands::nameNotUtf8()
{
    QDir::setCurrent(m_folder->path());
    const QByteArray name("caf\xe9.png");
    QVERIFY(QFile::copy(u"foto.png"_qs, u"copia.png"_qs));
    QVERIFY(::rename("copia.png", name.constData()) == 0);
    const QByteArray before = bytesOf(u"foto.png"_qs);
    const QString reason = u"il nome del file non è in UTF-8 e il programma non sa aprirlo: rinominate il file"_qs;
    for (const QStringList &options : {QStringList{u"--info"_qs}, QStringList{u"--set-dpi"_qs, u"72"_qs}}) {
        // The name's own bytes, through a shell: QProcess would send it as UTF-8.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LC_ALL"_qs, u"C"_qs);
        program.setProcessEnvironment(environment);
        program.start(u"/bin/sh"_qs, QStringList{u"-c"_qs, u"exec \"$0\" \"$@\" \"$(printf 'caf\\351.png')\""_qs,
                                               QStringLiteral(DIMVARO_EXECUTABLE)} + options);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 1);
        const QString error = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(error.endsWith(reason + u'\n'), qPrintable(error));
    }
    QFile raw;
    const int descriptor = ::open(name.constData(), O_RDONLY);
    QVERIFY(descriptor >= 0);
    QVERIFY(raw.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(raw.readAll(), before);
}

void TestFileCommands::fileNamedLikeAnOption()
{
    QDir::setCurrent(m_folder->path());
    QVERIFY(QFile::copy(u"foto.png"_qs, u"-negativo.png"_qs));
    const QString listed = u"\t1920\t1080\t300\t16.26\t9.14\n"_qs;

    const Run taken = runDimvaro({u"--info"_qs, u"foto.png"_qs, u"-negativo.png"_qs});
    QCOMPARE(taken.status, 2);
    QVERIFY2(taken.out.isEmpty(), qPrintable(taken.out));
    QVERIFY2(taken.err.startsWith(u"Opzione sconosciuta 'negativo.png'.\nPer un file il cui nome inizia con '-' "
                                  "usate '--' prima dei nomi, oppure './-negativo.png'.\nUtilizzo: "_qs),
             qPrintable(taken.err));

    const Run afterDashes = runDimvaro({u"--info"_qs, u"foto.png"_qs, u"--"_qs, u"-negativo.png"_qs});
    QCOMPARE(afterDashes.status, 0);
    QCOMPARE(afterDashes.out, u"foto.png"_qs + listed + u"-negativo.png"_qs + listed);

    const Run withFolder = runDimvaro({u"--info"_qs, u"./-negativo.png"_qs});
    QCOMPARE(withFolder.status, 0);
    QCOMPARE(withFolder.out, u"./-negativo.png"_qs + listed);
}

// A signal during the work: the file in hand finished, a line for every
// file done, a last line for those left, exit status 128 + the signal. The
// signal is sent once the first line is out, with many files still to go.
void TestFileCommands::interrupted_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("write"); // --set-dpi 300, else --info

    QTest::newRow("Ctrl+C while writing") << int(SIGINT) << true;
    QTest::newRow("terminated while writing") << int(SIGTERM) << true;
    QTest::newRow("hung up while writing") << int(SIGHUP) << true;
    QTest::newRow("Ctrl+C while listing") << int(SIGINT) << false;
}

void TestFileCommands::interrupted()
{
    QFETCH(int, signal);
    QFETCH(bool, write);
    QDir::setCurrent(m_folder->path());
    // 600 copies of one image, and what --set-dpi 300 makes of it: files
    // are written in groups of up to 256, put in place at the end of each,
    // so the first line comes once the first group is, and the signal finds
    // the second being written; listed, one photo whose EXIF the reader
    // goes through, named 5000 times.
    const int count = write ? 600 : 5000;
    const QString original = write ? u"scansione.jpg"_qs : QStringLiteral(IMAGES_DIR "/exif-only.jpg");
    const QByteArray before = bytesOf(original);
    QVERIFY(QFile::copy(original, u"prova.jpg"_qs));
    const QString listing = runDimvaro({u"--info"_qs, u"prova.jpg"_qs}).out.section(u'\t', 1).trimmed();
    QCOMPARE(runDimvaro({u"--set-dpi"_qs, u"300"_qs, u"prova.jpg"_qs}).status, 0);
    const QByteArray after = bytesOf(u"prova.jpg"_qs);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << (write ? u"f%1.jpg"_qs.arg(i, 3, 10, QChar(u'0')) : u"f.jpg"_qs);
        if (i > 0 && files.back() == files.front())
            continue;
        QFile file(files.back());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }

    QProcess program;
    start(program, (write ? QStringList{u"--set-dpi"_qs, u"300"_qs} : QStringList{u"--info"_qs}) + files);
    while (!program.canReadLine())
        QVERIFY2(program.waitForReadyRead(20000), "no line came");
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(20000));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + signal);
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const qsizetype done = lines.size();
    QVERIFY2(done > 0 && done < count, qPrintable(QString::number(done)));
    for (qsizetype i = 0; i < done; ++i)
        QCOMPARE(lines[i], write ? files[i] + u": scritti 300 dpi"_qs : files[i] + u'\t' + listing);
    const qsizetype left = count - done;
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             (left == 1 ? u"Interrotto: 1 file non trattato.\n"_qs
                        : u"Interrotto: %1 file non trattati.\n"_qs.arg(left)));
    // Each file the old bytes or the new, the new for exactly those done,
    // and nothing else left in the folder.
    for (int i = 0; i < (write ? count : 1); ++i)
        QVERIFY2(bytesOf(files[i]) == (write && i < done ? after : before), qPrintable(files[i]));
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden).size(), 5 + (write ? count : 1));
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

    const Run run = runDimvaro({u"--info"_qs, u"ritratto.jpg"_qs, u"telefono.heic"_qs});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"ritratto.jpg\t3024\t4032\t300\t25.6\t34.14\n"
                      "telefono.heic\t4\t6\t300\t0.03\t0.05\n"_qs);

    // Its EXIF resolution changed where it stands: the file keeps its length
    // and no other file is left beside it.
    const qint64 size = bytesOf(heic).size();
    const QStringList files = QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden);
    const Run write = runDimvaro({u"--set-dpi"_qs, u"150"_qs, u"telefono.heic"_qs});
    QCOMPARE(write.status, 0);
    QCOMPARE(write.out, u"telefono.heic: scritti 150 dpi\n"_qs);
    QVERIFY2(write.err.isEmpty(), qPrintable(write.err));
    QCOMPARE(bytesOf(heic).size(), size);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), files);
    QCOMPARE(runDimvaro({u"--info"_qs, u"telefono.heic"_qs}).out, u"telefono.heic\t4\t6\t150\t0.07\t0.1\n"_qs);

    // One without EXIF or XMP is refused, and nothing changes on disk.
    const QString plain = path(u"semplice.heic"_qs);
    QVERIFY(QFile::copy(QStringLiteral(IMAGES_DIR "/plain.heic"), plain));
    const QByteArray before = bytesOf(plain);
    const Run refused = runDimvaro({u"--set-dpi"_qs, u"150"_qs, u"semplice.heic"_qs});
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.out.isEmpty());
    QCOMPARE(refused.err, u"semplice.heic: non scritto, questo file non ha dati EXIF o XMP in cui scrivere la risoluzione\n"_qs);
    QCOMPARE(bytesOf(plain), before);
}

void TestFileCommands::setDpi()
{
    QDir::setCurrent(m_folder->path());
    const QByteArray gif = bytesOf(path(u"senza.gif"_qs));
    const Run run = runDimvaro({u"--set-dpi"_qs, u"300"_qs, u"scansione.jpg"_qs, u"senza.gif"_qs, u"foto.png"_qs,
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
    const Run after = runDimvaro({u"--info"_qs, u"scansione.jpg"_qs});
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

    const Run run = runDimvaro({u"--set-dpi=%1"_qs.arg(value), photo}, locale);

    QCOMPARE(run.status, status);
    if (written.isEmpty()) {
        QVERIFY2(run.err.contains(u"[FILE...]"), qPrintable(run.err)); // with the usage
        QCOMPARE(bytesOf(photo), before);
    } else {
        QCOMPARE(exiftoolResolution(photo), written);
    }
}

void TestFileCommands::setDpiFlush_data()
{
    QTest::addColumn<bool>("flushed");     // what the flush of the folders says
    QTest::addColumn<bool>("interrupted"); // by SIGINT once the first file is done

    QTest::newRow("flushed") << true << false;
    QTest::newRow("not flushed") << false << false;
    QTest::newRow("interrupted, flushed") << true << true;
    QTest::newRow("interrupted, not flushed") << false << true;
}

void TestFileCommands::setDpiFlush()
{
    // The files go to the writer in one run, interrupted or not, whose
    // folders it flushes; a flush that fails says so on a line of its own,
    // before the line of an interruption, and makes the exit status 1.
    QFETCH(bool, flushed);
    QFETCH(bool, interrupted);
    dimvaro::FakeModule module(dimvaro::imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    int flushes = 0;
    module.writeManyInstead = [&](const std::vector<dimvaro::ResolutionRequest> &requests,
                                  const std::function<bool()> &isCancelled,
                                  const dimvaro::FakeModule::FileDone &onDone, const dimvaro::ImageModule &real) {
        ++flushes;
        return real.writeMany(requests, isCancelled, onDone) && flushed;
    };
    QString out, err;
    // A signal once the first file has been reported.
    const dimvaro::Interruption interruption = [&] { return interrupted && !out.isEmpty() ? SIGINT : 0; };
    QTextStream outStream(&out), errStream(&err);
    const QStringList files{path(u"scansione.jpg"_qs), path(u"foto.png"_qs)};

    const int status = dimvaro::setResolution(files, 300, module, outStream, errStream, interruption);

    QCOMPARE(flushes, 1);
    QString lines = files[0] + u": scritti 300 dpi\n"_qs;
    if (!interrupted)
        lines += files[1] + u": dichiara già 300 dpi, non riscritto\n"_qs;
    QCOMPARE(out, lines);
    QString said;
    if (!flushed)
        said += u"Attenzione: le cartelle dei file scritti non sono state salvate sul disco: dopo un arresto "
                "improvviso del sistema potrebbero tornare i file di prima.\n"_qs;
    if (interrupted)
        said += u"Interrotto: 1 file non trattato.\n"_qs;
    QCOMPARE(err, said);
    QCOMPARE(status, interrupted ? 128 + SIGINT : flushed ? 0 : 1);
    QCOMPARE(exiftoolResolution(files[0]), u"300 300");
}

// --crop and --pad: a line for each copy made, with its name, pixels,
// resolution and print size, why not for a file that is no image; the
// originals stay as they were.
void TestFileCommands::copyForLab()
{
    QDir::setCurrent(m_folder->path());
    const QByteArray jpeg = bytesOf(path(u"scansione.jpg"_qs));
    // 600 × 400 has the proportions of 15 × 10, which a whole dpi does not
    // print within a tenth of a millimetre: 101.6 does. 1920 × 1080 on
    // 15 × 10: 274 dpi, 1618 × 1079 pixels, 14.999 × 10.0025 cm.
    const Run run = runDimvaro({u"--crop"_qs, u"10x15"_qs, u"scansione.jpg"_qs, u"appunti.txt"_qs, u"foto.png"_qs});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, u"scansione.jpg: scansione_10x15.jpg, 600 × 400 pixel, 101.6 dpi, 15 × 10 cm, senza perdita\n"
                      "foto.png: foto_10x15.png, 1618 × 1079 pixel, 274 dpi, 15 × 10 cm, ricodificata\n"_qs);
    QCOMPARE(run.err, u"appunti.txt: copia non fatta, il file non è un'immagine\n"_qs);
    QCOMPARE(bytesOf(path(u"scansione.jpg"_qs)), jpeg);
    QCOMPARE(exiftoolResolution(path(u"scansione_10x15.jpg"_qs)), u"101.6 101.6");

    // Into another folder, named from where the program was started.
    QVERIFY(QDir().mkdir(u"stampe"_qs));
    const Run padded = runDimvaro({u"--pad"_qs, u"A4"_qs, u"--out"_qs, u"stampe"_qs, path(u"scansione.jpg"_qs)});
    QCOMPARE(padded.status, 0);
    QVERIFY2(padded.out.startsWith(path(u"scansione.jpg"_qs) + u": stampe/scansione_A4.jpg, "_qs), qPrintable(padded.out));
    QVERIFY2(padded.out.endsWith(u", 29.7 × 21 cm, ricodificata\n"), qPrintable(padded.out));
    QVERIFY(QFileInfo::exists(u"stampe/scansione_A4.jpg"_qs));
}

// Stopped by a signal, the copies made are whole and said, and nothing else
// is left in the folder.
void TestFileCommands::copyForLabInterrupted_data()
{
    QTest::addColumn<int>("signal");

    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("terminated") << int(SIGTERM);
}

void TestFileCommands::copyForLabInterrupted()
{
    QFETCH(int, signal);
    QDir::setCurrent(m_folder->path());
    const QByteArray original = bytesOf(u"scansione.jpg"_qs);
    QStringList files;
    for (int i = 0; i < 200; ++i) {
        files << u"f%1.jpg"_qs.arg(i, 3, 10, QChar(u'0'));
        QFile file(files.back());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(original), original.size());
    }
    QProcess program;
    start(program, QStringList{u"--crop"_qs, u"20x30"_qs} + files);
    while (!program.canReadLine())
        QVERIFY2(program.waitForReadyRead(20000), "no line came");
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + signal);
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const qsizetype done = lines.size();
    QVERIFY2(done > 0 && done < files.size(), qPrintable(QString::number(done)));
    for (qsizetype i = 0; i < done; ++i)
        QVERIFY2(lines[i].startsWith(files[i] + u": "_qs + files[i].chopped(4) + u"_20x30.jpg, "_qs), qPrintable(lines[i]));
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             u"Interrotto: %1 file non trattati.\n"_qs.arg(files.size() - done));
    QCOMPARE(QDir().entryList({u"f*_20x30.jpg"_qs}, QDir::Files).size(), done);
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden).size(), 4 + files.size() + done);
}

// Killed outright (SIGKILL, which the program cannot catch, as a crash or
// an out-of-memory kill stops it) at moments all through a run of --crop:
// every original keeps its bytes, every copy there is whole (the same pixels
// as jpegtran's cut of the same part) and no hidden file is left. The
// photos are portraits taller than 2:3, cut at the top: the part is the
// image's whole width at the top corner (moved onto the grid of blocks by
// less than one, from 0), whatever resolution is chosen. The copies are
// made in groups, whose lines come together once the group is flushed:
// 48 photos make three groups, and the kill comes while the first is made,
// as its copies are linked, and while the next ones are made.
void TestFileCommands::copyForLabKilled_data()
{
    QTest::addColumn<int>("lines"); // the copies said before the kill
    QTest::addColumn<int>("after"); // microseconds after that

    QTest::newRow("while the first group is made") << 0 << 150000;
    QTest::newRow("right after the first line") << 1 << 0;
    QTest::newRow("shortly after the first line") << 1 << 60000;
    QTest::newRow("right after the second group's first line") << 17 << 0;
    QTest::newRow("shortly after the second group's first line") << 17 << 60000;
}

void TestFileCommands::copyForLabKilled()
{
    QFETCH(int, lines);
    QFETCH(int, after);
    REQUIRE_TOOL(jpegtranProgram);
    QDir::setCurrent(m_folder->path());
    const QByteArray original = cutfiles::encoded(cutfiles::noise({1600, 2600}), "jpeg", false, 90);
    const QByteArray originalHash = QCryptographicHash::hash(original, QCryptographicHash::Sha256);
    QStringList files;
    for (int i = 0; i < 48; ++i) {
        files << u"ritratto%1.jpg"_qs.arg(i);
        QFile file(files.back());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(original), original.size());
    }
    const QStringList before = QDir().entryList(QDir::Files | QDir::Hidden);

    QProcess program;
    start(program, QStringList{u"--crop"_qs, u"20x30"_qs, u"--top"_qs} + files);
    QVERIFY(program.waitForStarted());
    for (int seen = 0; seen < lines;) {
        if (program.canReadLine()) {
            program.readLine();
            ++seen;
        } else {
            QVERIFY2(program.waitForReadyRead(20000), "no line came");
        }
    }
    if (after > 0)
        ::usleep(useconds_t(after));
    QCOMPARE(::kill(pid_t(program.processId()), SIGKILL), 0);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    for (const QString &name : files)
        QVERIFY2(QCryptographicHash::hash(bytesOf(name), QCryptographicHash::Sha256) == originalHash, qPrintable(name));
    const QStringList copies = QDir().entryList({u"*_20x30.jpg"_qs}, QDir::Files | QDir::Hidden);
    QVERIFY2(copies.size() >= lines, qPrintable(copies.join(u' ')));
    // Nothing beside the originals and the copies: no hidden file.
    QStringList expected = before + copies, there = QDir().entryList(QDir::Files | QDir::Hidden);
    expected.sort();
    there.sort();
    QCOMPARE(there, expected);
    for (const QString &copy : copies) {
        QVERIFY2(files.contains(copy.chopped(10) + u".jpg"_qs), qPrintable(copy));
        const QImage made(copy);
        QVERIFY2(!made.isNull() && made.width() > 1600 - 16 && made.width() <= 1600 && made.height() < 2600,
                 qPrintable(copy));
        const QString cut = u"jpegtran-%1"_qs.arg(copy);
        QProcess jpegtran;
        jpegtran.start(u"jpegtran"_qs, {u"-crop"_qs, u"%1x%2+0+0"_qs.arg(made.width()).arg(made.height()), u"-copy"_qs,
                                        u"all"_qs, u"-outfile"_qs, cut, files.front()});
        QVERIFY(jpegtran.waitForFinished() && jpegtran.exitStatus() == QProcess::NormalExit);
        QCOMPARE(jpegtran.exitCode(), 0);
        QVERIFY2(made == QImage(cut), qPrintable(copy));
        QFile::remove(cut);
    }
}

QTEST_GUILESS_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
