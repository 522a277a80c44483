// Writing a resolution into many files in one run: the new files of a group
// are written and flushed to the disk before any of them takes its
// original's place, then renamed one by one, then each folder flushed once
// (the system's calls as strace sees them); a failure between the renames,
// or at the group's flush, or a cancel, leaves each file whole, the new one
// or the original, byte for byte, and nothing else in its folder.
#include "externaltools.h"
#include "resolutionwriter.h"
#include "writertesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <map>
#include <memory>

using namespace dimvaro;
using Outcome = WriteResult::Outcome;
using imagewrite_testing::Step;

Q_DECLARE_METATYPE(Step)

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a folder, hidden ones too.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A JPEG at 72 dpi with some detail.
bool makeJpeg(const QString &path, int seed)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed * 31) % 256, (y * 5 + seed) % 256, (x * y + seed * 3) % 256));
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image.save(path, "JPEG", 90);
}

// The resolution exiftool reads in the file: "300 300".
QString exiftoolResolution(const QString &path)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(u"exiftool"_qs),
                  {u"-s3"_qs, u"-n"_qs, u"-XResolution"_qs, u"-YResolution"_qs, path});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// What the child run of systemCallOrder is told: the files, with a newline between.
constexpr char tracedFiles[] = "DIMVARO_TEST_TRACED_FILES";

} // namespace

class TestWriteResolutions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void systemCallOrder();
    void failures_data();
    void failures();

private:
    // Files in two folders.
    QStringList makeFiles(int first, int second);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWriteResolutions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWriteResolutions::cleanup()
{
    imagewrite_testing::failAt(Step::None, 0);
    imagewrite_testing::beforeRename({});
}

QStringList TestWriteResolutions::makeFiles(int first, int second)
{
    QStringList files;
    for (const auto &[folder, count] : {std::pair{u"uno"_qs, first}, std::pair{u"due"_qs, second}}) {
        if (!QDir(m_dir->path()).mkdir(folder))
            return {};
        for (int i = 0; i < count; ++i) {
            const QString path = m_dir->filePath(folder + u"/foto%1.jpg"_qs.arg(i));
            if (!makeJpeg(path, int(files.size())))
                return {};
            files << path;
        }
    }
    return files;
}

void TestWriteResolutions::systemCallOrder()
{
    // Under strace, this same test writes the files it is told and ends.
    if (qEnvironmentVariableIsSet(tracedFiles)) {
        std::vector<ResolutionRequest> requests;
        for (const QString &path : qEnvironmentVariable(tracedFiles).split(u'\n'))
            requests.push_back({path, 300, std::nullopt});
        int written = 0;
        QVERIFY(writeResolutions(requests, {}, [&](int, const WriteResult &result) {
            written += result.outcome == Outcome::Written;
        }));
        QCOMPARE(written, int(requests.size()));
        return;
    }
    REQUIRE_TOOL(straceProgram);
    REQUIRE_TOOL(exiftoolProgram);
    const QStringList files = makeFiles(3, 2);
    QVERIFY(!files.isEmpty());
    const QString log = m_dir->filePath(u"strace.log"_qs);
    QProcess traced;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(tracedFiles), files.join(u'\n'));
    // LeakSanitizer cannot run under a tracer, and fails the process that
    // has it (tools/sanitize.sh): the traced run goes without it.
    const QString sanitizer = environment.value(u"ASAN_OPTIONS"_qs);
    environment.insert(u"ASAN_OPTIONS"_qs, sanitizer + (sanitizer.isEmpty() ? u""_qs : u":"_qs) + u"detect_leaks=0"_qs);
    traced.setProcessEnvironment(environment);
    traced.start(QStandardPaths::findExecutable(u"strace"_qs),
                 {u"-f"_qs, u"-qq"_qs, u"-o"_qs, log, u"-e"_qs,
                  u"trace=copy_file_range,pwrite64,fsync,fdatasync,syncfs,sync,linkat,renameat,renameat2,rename"_qs,
                  QCoreApplication::applicationFilePath(), u"systemCallOrder"_qs});
    QVERIFY(traced.waitForFinished(120000));
    QVERIFY2(traced.exitStatus() == QProcess::NormalExit && traced.exitCode() == 0,
             (traced.readAllStandardOutput() + traced.readAllStandardError()).constData());

    // The calls in order, by name; the new files' bytes are written by
    // copy_file_range and pwrite64.
    QStringList calls;
    const QRegularExpression call(u"^\\d+\\s+(\\w+)\\("_qs);
    for (const QByteArray &line : contents(log).split('\n')) {
        const auto match = call.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        calls << (name == u"pwrite64" || name == u"copy_file_range" ? u"write"_qs : name);
    }
    const auto first = [&](const QString &name) { return calls.indexOf(name); };
    const auto last = [&](const QString &name) { return calls.lastIndexOf(name); };
    // Five new files written, then one syncfs for them all, then five
    // links and exchanges, then one fsync for each of the two folders.
    QVERIFY2(first(u"write"_qs) >= 0, qPrintable(calls.join(u' ')));
    QCOMPARE(calls.count(u"syncfs"_qs), 1);
    QCOMPARE(calls.count(u"fdatasync"_qs), 0);
    QCOMPARE(calls.count(u"renameat2"_qs), 5);
    QCOMPARE(calls.count(u"linkat"_qs), 5);
    QCOMPARE(calls.count(u"fsync"_qs), 2);
    QVERIFY2(last(u"write"_qs) < first(u"syncfs"_qs), qPrintable(calls.join(u' ')));
    QVERIFY2(first(u"syncfs"_qs) < first(u"linkat"_qs), qPrintable(calls.join(u' ')));
    QVERIFY2(last(u"renameat2"_qs) < first(u"fsync"_qs), qPrintable(calls.join(u' ')));
    for (const QString &file : files)
        QCOMPARE(exiftoolResolution(file), u"300 300"_qs);
}

void TestWriteResolutions::failures_data()
{
    QTest::addColumn<Step>("step");     // the step that fails
    QTest::addColumn<int>("atRename");  // the rename it fails at (from 0), or -1: the first time it is reached
    QTest::addColumn<int>("cancelAfter"); // reports before a cancel, or -1: none
    QTest::addColumn<QList<int>>("written"); // the files written; the others left as they were
    QTest::addColumn<int>("reports");

    QTest::newRow("first rename") << Step::Rename << 0 << -1 << QList{1, 2, 3, 4} << 5;
    QTest::newRow("a rename between") << Step::Rename << 2 << -1 << QList{0, 1, 3, 4} << 5;
    QTest::newRow("last exchange") << Step::Exchange << 4 << -1 << QList{0, 1, 2, 3} << 5;
    QTest::newRow("the group's flush") << Step::SyncFile << -1 << -1 << QList<int>{} << 5;
    QTest::newRow("cancel after two") << Step::None << -1 << 2 << QList{0, 1} << 2;
}

void TestWriteResolutions::failures()
{
    QFETCH(Step, step);
    QFETCH(int, atRename);
    QFETCH(int, cancelAfter);
    QFETCH(QList<int>, written);
    QFETCH(int, reports);
    REQUIRE_TOOL(exiftoolProgram);

    const QStringList files = makeFiles(3, 2);
    QVERIFY(!files.isEmpty());
    std::map<QString, QByteArray> original;
    for (const QString &file : files)
        original[file] = contents(file);
    const QStringList folders{QFileInfo(files.first()).path(), QFileInfo(files.last()).path()};

    // At each rename, what a power cut would leave: every file under its
    // name, kept to be compared with the original and with what it ends.
    QList<std::map<QString, QByteArray>> seen;
    int renames = 0;
    imagewrite_testing::beforeRename([&] {
        std::map<QString, QByteArray> now;
        for (const QString &file : files)
            now[file] = contents(file);
        seen << now;
        if (renames++ == atRename)
            imagewrite_testing::failAt(step, EIO);
    });
    if (atRename < 0 && step != Step::None)
        imagewrite_testing::failAt(step, EIO);

    std::vector<ResolutionRequest> requests;
    for (const QString &file : files)
        requests.push_back({file, 300, std::nullopt});
    QList<int> reported;
    QList<Outcome> outcomes;
    writeResolutions(requests, [&] { return cancelAfter >= 0 && reported.size() >= cancelAfter; },
                     [&](int index, const WriteResult &result) {
                         reported << index;
                         outcomes << result.outcome;
                     });

    QCOMPARE(reported.size(), reports);
    for (int i = 0; i < reported.size(); ++i) {
        QCOMPARE(reported[i], i);
        QCOMPARE(outcomes[i], written.contains(i) ? Outcome::Written : Outcome::Failed);
    }
    for (int i = 0; i < files.size(); ++i) {
        if (written.contains(i))
            QCOMPARE(exiftoolResolution(files[i]), u"300 300"_qs);
        else
            QCOMPARE(contents(files[i]), original[files[i]]);
    }
    // Every file at every rename was whole: the original or what it became.
    for (const auto &now : seen) {
        for (const QString &file : files)
            QVERIFY(now.at(file) == original[file] || now.at(file) == contents(file));
    }
    // Nothing left beside the files.
    QCOMPARE(entries(folders[0]), (QStringList{u"foto0.jpg"_qs, u"foto1.jpg"_qs, u"foto2.jpg"_qs}));
    QCOMPARE(entries(folders[1]), (QStringList{u"foto0.jpg"_qs, u"foto1.jpg"_qs}));
}

QTEST_GUILESS_MAIN(TestWriteResolutions)
#include "tst_writeresolutions.moc"
