// The file that replaces an image when a resolution is written into it, seen
// from outside in a real folder: names up to the system's limit, extended
// attributes, ACL, owner and group kept or the write refused with the
// reason, hard links, no hidden copy left in the folder, neither by a
// write that fails nor, once the next write has run, by one killed outright,
// and no byte lost that another program appends to the file meanwhile.
// Checked with getfattr, getfacl and stat, and byte for byte.
#include "asnobody.h"
#include "externaltools.h"
#include "imageheader.h"
#include "resolutionwriter.h"
#include "writebatch.h"
#include "writertesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace dimvaro;
using imagewrite_testing::Step;
using Outcome = WriteResult::Outcome;

Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(Step)

namespace {

constexpr ExternalTool getfattrProgram{"getfattr", "getfattr", "attr"};
constexpr ExternalTool setfattrProgram{"setfattr", "setfattr", "attr"};
constexpr ExternalTool getfaclProgram{"getfacl", "getfacl", "acl"};
constexpr ExternalTool setfaclProgram{"setfacl", "setfacl", "acl"};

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

// Runs `program` to its end; whether it succeeded, and what it printed.
bool run(const char *program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(QString::fromLatin1(program), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode() == 0;
}

// Every extended attribute of the file, as getfattr lists it (values in hex).
QByteArray attributes(const QString &path)
{
    QByteArray listed;
    return run("getfattr", {u"--absolute-names"_qs, u"-d"_qs, u"-m"_qs, u"-"_qs, u"-e"_qs, u"hex"_qs, path}, &listed)
               ? listed
               : QByteArray("getfattr failed");
}

QByteArray acl(const QString &path)
{
    QByteArray listed;
    return run("getfacl", {u"--absolute-names"_qs, path}, &listed) ? listed : QByteArray("getfacl failed");
}

// A small PNG at 72 dpi.
bool makePng(const QString &path)
{
    QImage image(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 40, 90));
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image.save(path, "PNG");
}

// The resolution the program's reader finds in the file, in whole dpi; -1
// when it finds none.
int wholeDpi(const QString &path)
{
    const auto header = readImageHeader(path);
    return header && header->resolution ? int(header->resolution->wholeDots()) : -1;
}

// Sets the file's modification time `seconds` back.
bool age(const QString &path, int seconds)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

const QRegularExpression hiddenName(u"^\\.dimvaro-[A-Za-z0-9]{6}$"_qs);

// In the child process that killedMidWrite runs: writes 300 dpi into `path`,
// and at `moment` says "writing" on its standard output and waits for its
// standard input, until it is killed.
int writeAndWait(const QString &path, const QString &moment, bool nameless)
{
    const auto wait = [] {
        std::fputs("writing\n", stdout);
        std::fflush(stdout);
        std::getchar();
    };
    if (moment == u"copy"_qs)
        imagewrite_testing::beforeCopy(wait);
    else if (moment == u"check"_qs)
        imagewrite_testing::beforeCheck([&](int) { wait(); });
    else
        imagewrite_testing::beforeRename(wait);
    if (!nameless)
        imagewrite_testing::failAt(Step::CreateUnnamed, EOPNOTSUPP);
    return writeResolution(path, 300).outcome == Outcome::Written ? 0 : 1;
}

// Why the system grants no read lease on `path` (a network file system may
// not, nor may another user's file); 0 when it does.
int leaseRefused(const QString &path)
{
    const int probe = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (probe < 0)
        return errno;
    const int error = ::fcntl(probe, F_SETLEASE, F_RDLCK) == 0 ? 0 : errno;
    ::close(probe);
    return error;
}

// In the child process that openForWriting runs: without the CAP_LEASE
// capability, which lets root take a lease on any user's file, writes 300
// dpi into `path`. 0 when written, 1 when not, 2 when a lease could still
// be taken on it.
int writeWithoutLease(const QString &path)
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return 2;
    data[CAP_LEASE / 32].effective &= ~(1u << (CAP_LEASE % 32));
    data[CAP_LEASE / 32].permitted &= ~(1u << (CAP_LEASE % 32));
    if (::syscall(SYS_capset, &header, data) != 0 || leaseRefused(path) != EACCES)
        return 2;
    return writeResolution(path, 300).outcome == Outcome::Written ? 0 : 1;
}

// In the child process that concurrentAppends runs: until its standard input
// closes, appends one byte "x" at a time to one of `paths` chosen at random,
// each time opening the file, keeping it open a moment, writing and closing
// it, then resting a moment. Prints how many bytes went into each file, and
// how many times a file could not be opened.
int appendUntilTold(const QStringList &paths)
{
    std::vector<QByteArray> names;
    for (const QString &path : paths)
        names.push_back(QFile::encodeName(path));
    std::vector<long> appended(names.size(), 0);
    long unopened = 0;
    std::mt19937 random(std::random_device{}());
    const auto pause = [&](int most) {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        const struct timespec wait = {0, long(std::uniform_int_distribution<int>(0, most)(random)) * 1000};
        return ::ppoll(&input, 1, &wait, nullptr) == 0; // false once told to stop
    };
    do {
        const std::size_t which = std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random);
        const int file = ::open(names[which].constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (file < 0) {
            ++unopened;
            continue;
        }
        pause(100);
        if (::write(file, "x", 1) == 1)
            ++appended[which];
        ::close(file);
    } while (pause(1000));
    for (const long count : appended)
        std::printf("%ld ", count);
    std::printf("%ld\n", unopened);
    return 0;
}

// How many bytes "x" the file ends with.
qsizetype trailingBytes(const QByteArray &bytes)
{
    qsizetype count = 0;
    while (count < bytes.size() && bytes[bytes.size() - 1 - count] == 'x')
        ++count;
    return count;
}

} // namespace

class TestReplaceFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void longNames_data();
    void longNames();
    void attributesKept_data();
    void attributesKept();
    void noAclFromTheFolder();
    void attributeNotSet_data();
    void attributeNotSet();
    void ownerOrGroupNotKept_data();
    void ownerOrGroupNotKept();
    void hardLinkKeepsTheOldFile();
    void faults_data();
    void faults();
    void leftovers_data();
    void leftovers();
    void leftoversInABatch_data();
    void leftoversInABatch();
    void killedMidWrite_data();
    void killedMidWrite();
    void withoutExchange_data();
    void withoutExchange();
    void changedAtTheLastMoment_data();
    void changedAtTheLastMoment();
    void openForWriting_data();
    void openForWriting();
    void concurrentAppends();

private:
    // A new folder holding a PNG at 72 dpi named `name`.
    QString make(const QString &name = u"image.png"_qs);

    QTemporaryDir m_dir;
    int m_made = 0;
};

void TestReplaceFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestReplaceFile::cleanup()
{
    imagewrite_testing::failAt(Step::None, 0);
    imagewrite_testing::beforeCopy({});
    imagewrite_testing::beforeCheck({});
    imagewrite_testing::beforeRename({});
    imagewrite_testing::afterLastCheck({});
}

QString TestReplaceFile::make(const QString &name)
{
    const QString folder = m_dir.filePath(QString::number(++m_made));
    const QString path = folder + u'/' + name;
    return QDir().mkpath(folder) && makePng(path) ? path : QString();
}

void TestReplaceFile::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes");

    const QString ascii = QString(251, u'a') + u".png"_qs;
    const QString japanese = QString::fromUtf8("写真").repeated(41) + u".png"_qs; // three bytes a character
    for (const bool nameless : {true, false}) {
        const char *how = nameless ? "nameless" : "hidden name";
        QTest::addRow("ASCII, %s", how) << ascii << 255;
        QTest::addRow("Japanese, %s", how) << japanese << 250;
        QTest::addRow("short, %s", how) << u"p.png"_qs << 5;
    }
}

void TestReplaceFile::longNames()
{
    // A name as long as the system allows is written like any other, with
    // the new file nameless until it replaces the original or, where the
    // file system cannot do that, under a short hidden name.
    QFETCH(QString, name);
    QFETCH(int, bytes);
    QCOMPARE(QFile::encodeName(name).size(), bytes);
    const QString path = make(name);
    QVERIFY(!path.isEmpty());
    const bool nameless = !QByteArray(QTest::currentDataTag()).endsWith("hidden name");
    if (!nameless)
        imagewrite_testing::failAt(Step::CreateUnnamed, EOPNOTSUPP);
    const WriteResult result = writeResolution(path, 300, stampOf(path));
    QCOMPARE(result.refusal, std::nullopt);
    QCOMPARE(result.outcome, Outcome::Written);
    QVERIFY(!imagewrite_testing::pending(Step::CreateUnnamed));
    QCOMPARE(wholeDpi(path), 300);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{name});
}

void TestReplaceFile::attributesKept_data()
{
    QTest::addColumn<bool>("nameless");
    QTest::newRow("nameless") << true;
    QTest::newRow("hidden name") << false;
}

void TestReplaceFile::attributesKept()
{
    // Tags, a rating, a comment with any bytes, a browser's download address
    // and an ACL that lets one more user read the file: all on the new file,
    // and that user can still read it.
    QFETCH(bool, nameless);
    REQUIRE_TOOL(setfattrProgram);
    REQUIRE_TOOL(getfattrProgram);
    REQUIRE_TOOL(setfaclProgram);
    REQUIRE_TOOL(getfaclProgram);
    const QString path = make();
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    for (const auto &[name, value] : {std::pair{"user.xdg.tags", "mare,estate"},
                                      std::pair{"user.baloo.rating", "8"},
                                      std::pair{"user.xdg.comment", "0x00ff0a43616d6d696e6f"},
                                      std::pair{"user.xdg.origin.url", "https://example.org/foto/p06.png"}})
        if (!run("setfattr", {u"-n"_qs, QString::fromLatin1(name), u"-v"_qs, QString::fromLatin1(value), path}))
            QSKIP("the file system of the temporary folder has no user extended attributes");
    const bool root = geteuid() == 0;
    // Trusted attributes are root's alone, where the file system has them.
    const bool trusted = root && run("setfattr", {u"-n"_qs, u"trusted.dimvaro.check"_qs, u"-v"_qs, u"1"_qs, path});
    if (!run("setfacl", {u"-m"_qs, u"u:nobody:r"_qs, path}))
        QSKIP("the file system of the temporary folder has no ACLs");
    const QByteArray attributesBefore = attributes(path);
    const QByteArray aclBefore = acl(path);
    QVERIFY(attributesBefore.contains("system.posix_acl_access"));
    QVERIFY(aclBefore.contains("user:nobody:r--"));
    QCOMPARE(attributesBefore.contains("trusted.dimvaro.check"), trusted);
    const mode_t modeBefore = statOf(path).st_mode;

    if (!nameless)
        imagewrite_testing::failAt(Step::CreateUnnamed, EOPNOTSUPP);
    const WriteResult result = writeResolution(path, 300, stampOf(path));
    QCOMPARE(result.refusal, std::nullopt);
    QCOMPARE(wholeDpi(path), 300);
    QCOMPARE(attributes(path), attributesBefore);
    QCOMPARE(acl(path), aclBefore);
    QCOMPARE(statOf(path).st_mode, modeBefore);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});

    if (root) {
        // The user the ACL names reads it; the permission bits alone would not let them.
        const QFile::Permissions through = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(m_dir.path(), through));
        QVERIFY(QFile::setPermissions(QFileInfo(path).path(), through));
        const int status = asNobody([&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) && file.readAll() == contents(path);
        });
        QCOMPARE(status, 0);
    }
}

void TestReplaceFile::noAclFromTheFolder()
{
    // A new file in a folder with a default ACL would get that ACL; the new
    // file has exactly the original's, here none.
    REQUIRE_TOOL(setfaclProgram);
    REQUIRE_TOOL(getfaclProgram);
    REQUIRE_TOOL(getfattrProgram);
    const QString path = make();
    if (!run("setfacl", {u"-d"_qs, u"-m"_qs, u"u:nobody:rw"_qs, QFileInfo(path).path()}))
        QSKIP("the file system of the temporary folder has no ACLs");
    const QByteArray aclBefore = acl(path);
    const QByteArray attributesBefore = attributes(path);
    QVERIFY(!aclBefore.contains("nobody"));
    const mode_t modeBefore = statOf(path).st_mode;
    QCOMPARE(writeResolution(path, 300, stampOf(path)).outcome, Outcome::Written);
    QCOMPARE(acl(path), aclBefore);
    QCOMPARE(attributes(path), attributesBefore);
    QCOMPARE(statOf(path).st_mode, modeBefore);
}

void TestReplaceFile::attributeNotSet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::addColumn<std::optional<Refusal>>("refusal");

    // Refused: what the original holds, the file system holds too; the new
    // file must not lose it.
    QTest::newRow("user attribute") << u"user.xdg.comment"_qs << E2BIG
                                    << std::optional<Refusal>(Refusal::AttributesNotKept);
    QTest::newRow("ACL") << u"system.posix_acl_access"_qs << EPERM << std::optional<Refusal>(Refusal::AclNotKept);
    QTest::newRow("no room for an attribute") << u"user.xdg.comment"_qs << ENOSPC
                                              << std::optional<Refusal>(Refusal::DiskFull);
    // Written: the new file has what the system gives a new file.
    QTest::newRow("security attribute not permitted") << u"security.dimvaro"_qs << EPERM << std::optional<Refusal>();
    QTest::newRow("trusted attribute not permitted") << u"trusted.dimvaro"_qs << EPERM << std::optional<Refusal>();
}

void TestReplaceFile::attributeNotSet()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    QFETCH(std::optional<Refusal>, refusal);
    REQUIRE_TOOL(setfattrProgram);
    REQUIRE_TOOL(getfattrProgram);
    REQUIRE_TOOL(setfaclProgram);
    const QString path = make();
    const bool set = name.startsWith(u"system."_qs) ? run("setfacl", {u"-m"_qs, u"u:nobody:r"_qs, path})
                                                     : run("setfattr", {u"-n"_qs, name, u"-v"_qs, u"x"_qs, path});
    if (!set)
        QSKIP("the file system or the user cannot set that attribute here");
    QVERIFY(attributes(path).contains(name.toLatin1()));
    const QByteArray before = contents(path);
    const auto stamp = stampOf(path);

    imagewrite_testing::failAt(Step::SetAttribute, error);
    const WriteResult result = writeResolution(path, 300, stamp);
    QVERIFY(!imagewrite_testing::pending(Step::SetAttribute));
    QCOMPARE(result.refusal, refusal);
    if (refusal) {
        QCOMPARE(stampOf(path), stamp);
        QVERIFY(contents(path) == before);
        QVERIFY(attributes(path).contains(name.toLatin1()));
    } else {
        QCOMPARE(wholeDpi(path), 300);
        QVERIFY(!attributes(path).contains(name.toLatin1()));
    }
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});
}

void TestReplaceFile::ownerOrGroupNotKept_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<Refusal>("refusal");

    // Written by nobody (65534, group 65534) into a folder everyone may write.
    QTest::newRow("another user's file") << 0u << 65534u << Refusal::OwnerNotKept;
    QTest::newRow("a group the writer is not in") << 65534u << 0u << Refusal::GroupNotKept;
}

void TestReplaceFile::ownerOrGroupNotKept()
{
    // A file that would change hands is left as it is, with the reason.
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(Refusal, refusal);
    if (geteuid() != 0)
        QSKIP("giving the file to another user takes root");
    const QString path = make();
    const QString folder = QFileInfo(path).path();
    QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, group), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ExeOther));
    const QByteArray before = contents(path);
    const auto stamp = stampOf(path);

    const int status = asNobody([&] {
        const WriteResult result = writeResolution(path, 300, stamp);
        return result.outcome == Outcome::Failed && result.refusal == refusal;
    });
    QCOMPARE(status, 0); // 1: not refused, or not for that reason
    QCOMPARE(stampOf(path), stamp);
    QVERIFY(contents(path) == before);
    QCOMPARE(statOf(path).st_uid, uid_t(owner));
    QCOMPARE(statOf(path).st_gid, gid_t(group));
    QCOMPARE(entries(folder), QStringList{u"image.png"_qs});
}

void TestReplaceFile::hardLinkKeepsTheOldFile()
{
    // The new file replaces the name written; another name of the old file
    // keeps the old file.
    const QString path = make();
    const QString other = QFileInfo(path).path() + u"/other.png"_qs;
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = contents(path);
    QCOMPARE(writeResolution(path, 300, stampOf(path)).outcome, Outcome::Written);
    QCOMPARE(wholeDpi(path), 300);
    QVERIFY(contents(other) == before);
    QCOMPARE(statOf(other).st_nlink, nlink_t(1));
}

void TestReplaceFile::faults_data()
{
    QTest::addColumn<bool>("nameless");
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("nameless file refused") << true << Step::CreateUnnamed << EACCES << Refusal::ReadOnlyFolder;
    QTest::newRow("nameless file, disk full") << true << Step::CreateUnnamed << ENOSPC << Refusal::DiskFull;
    QTest::newRow("hidden name refused") << true << Step::Link << EACCES << Refusal::ReadOnlyFolder;
    QTest::newRow("no room for the hidden name") << true << Step::Link << ENOSPC << Refusal::DiskFull;
    QTest::newRow("hidden name fails") << true << Step::Link << EIO << Refusal::CannotReplace;
    QTest::newRow("rename fails, nameless") << true << Step::Rename << EIO << Refusal::CannotReplace;
    QTest::newRow("rename fails, hidden name") << false << Step::Rename << EIO << Refusal::CannotReplace;
    QTest::newRow("exchange fails") << true << Step::Exchange << EIO << Refusal::CannotReplace;
    QTest::newRow("write fails, hidden name") << false << Step::Write << EIO << Refusal::WriteError;
    QTest::newRow("flush fails, hidden name") << false << Step::SyncFile << EIO << Refusal::WriteError;
}

void TestReplaceFile::faults()
{
    // Whatever fails, the original keeps its bytes and the folder holds
    // nothing else.
    QFETCH(bool, nameless);
    QFETCH(Step, step);
    QFETCH(int, error);
    QFETCH(Refusal, refusal);
    const QString path = make();
    const QByteArray before = contents(path);
    const auto stamp = stampOf(path);
    if (!nameless)
        imagewrite_testing::failAt(Step::CreateUnnamed, EOPNOTSUPP);
    imagewrite_testing::failAt(step, error);
    const WriteResult result = writeResolution(path, 300, stamp);
    QVERIFY(!imagewrite_testing::pending(step));
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.refusal, refusal);
    QCOMPARE(stampOf(path), stamp);
    QVERIFY(contents(path) == before);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});
}

void TestReplaceFile::leftovers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("removed");

    QTest::newRow("two hours old") << u".dimvaro-Ab12Cd"_qs << 7200 << false << false << true;
    QTest::newRow("two hours old, longer form") << u".image.png.dimvaro-k3j9x2"_qs << 7200 << false << false << true;
    QTest::newRow("a minute old") << u".dimvaro-Ab12Cd"_qs << 60 << false << false << false;
    QTest::newRow("three quarters of an hour old") << u".dimvaro-Ab12Cd"_qs << 2700 << false << false << false;
    QTest::newRow("locked by its writer") << u".dimvaro-Ab12Cd"_qs << 7200 << true << false << false;
    QTest::newRow("another name for it") << u".dimvaro-Ab12Cd"_qs << 7200 << false << true << false;
    QTest::newRow("not hidden") << u"dimvaro-Ab12Cd"_qs << 7200 << false << false << false;
    QTest::newRow("more after the letters") << u".dimvaro-Ab12Cd.png"_qs << 7200 << false << false << false;
    QTest::newRow("too few letters") << u".dimvaro-Ab12"_qs << 7200 << false << false << false;
}

void TestReplaceFile::leftovers()
{
    // A hidden file a killed write left goes with the next write into the
    // folder; one being written (locked, or written to within the hour) and
    // any file that is not the writer's stay.
    QFETCH(QString, name);
    QFETCH(int, age);
    QFETCH(bool, locked);
    QFETCH(bool, linked);
    QFETCH(bool, removed);
    const QString path = make();
    const QString folder = QFileInfo(path).path();
    const QString leftover = folder + u'/' + name;
    QFile file(leftover);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(4096, 'x')), 4096);
    file.close();
    QStringList expected{u"image.png"_qs, name};
    if (linked) {
        QCOMPARE(::link(QFile::encodeName(leftover).constData(), QFile::encodeName(folder + u"/mine"_qs).constData()), 0);
        expected << u"mine"_qs;
    }
    QVERIFY(::age(leftover, age));
    const int holder = ::open(QFile::encodeName(leftover).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    const auto closeIt = qScopeGuard([&] { ::close(holder); });
    if (locked)
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

    QCOMPARE(writeResolution(path, 300, stampOf(path)).outcome, Outcome::Written);
    QCOMPARE(wholeDpi(path), 300);
    if (removed)
        expected.removeAll(name);
    expected.sort();
    QCOMPARE(entries(folder), expected);
}

void TestReplaceFile::leftoversInABatch_data()
{
    QTest::addColumn<int>("folder"); // the one with the leftover: the first written into, or the second

    QTest::newRow("first folder") << 0;
    QTest::newRow("second folder") << 1;
}

void TestReplaceFile::leftoversInABatch()
{
    // In a run of writes, a hidden file a killed write left goes with the
    // run's first write into its folder, whichever folder it is. The folder
    // is not looked through again in that run: what a write into it meets
    // later goes with the next run.
    QFETCH(int, folder);
    const QStringList paths{make(), make()};
    const QString second = QFileInfo(paths[0]).path() + u"/second.png"_qs;
    QVERIFY(makePng(second));
    const QString leftoverFolder = QFileInfo(paths[folder]).path();
    // A hidden file two hours old, as a killed write leaves it.
    const auto leaveOne = [&](const QString &name) {
        QFile file(leftoverFolder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'x')) != 4096)
            return false;
        file.close();
        return ::age(file.fileName(), 7200);
    };
    QVERIFY(leaveOne(u".dimvaro-Ab12Cd"_qs));

    WriteBatch batch;
    QCOMPARE(writeResolution(paths[0], 300, stampOf(paths[0]), &batch).outcome, Outcome::Written);
    QCOMPARE(writeResolution(paths[1], 300, stampOf(paths[1]), &batch).outcome, Outcome::Written);
    QVERIFY(!entries(leftoverFolder).contains(u".dimvaro-Ab12Cd"_qs));
    QVERIFY(leaveOne(u".dimvaro-Ef34Gh"_qs));
    for (const QString &path : {paths[folder], second})
        QCOMPARE(writeResolution(path, 150, stampOf(path), &batch).outcome, Outcome::Written);
    QVERIFY(batch.flush());
    QVERIFY(entries(leftoverFolder).contains(u".dimvaro-Ef34Gh"_qs));

    WriteBatch next;
    QCOMPARE(writeResolution(paths[folder], 72, stampOf(paths[folder]), &next).outcome, Outcome::Written);
    QVERIFY(next.flush());
    QCOMPARE(wholeDpi(paths[0]), folder == 0 ? 72 : 300);
    QCOMPARE(wholeDpi(paths[1]), folder == 1 ? 72 : 300);
    QCOMPARE(wholeDpi(second), 150);
    QStringList expected{u"image.png"_qs};
    if (folder == 0)
        expected << u"second.png"_qs;
    QCOMPARE(entries(leftoverFolder), expected);
}

void TestReplaceFile::killedMidWrite_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<bool>("nameless");
    QTest::addColumn<bool>("leftBehind");

    QTest::newRow("copying, nameless") << u"copy"_qs << true << false;
    QTest::newRow("checking, nameless") << u"check"_qs << true << false;
    QTest::newRow("renaming, nameless") << u"rename"_qs << true << true;
    QTest::newRow("copying, hidden name") << u"copy"_qs << false << true;
    QTest::newRow("checking, hidden name") << u"check"_qs << false << true;
    QTest::newRow("renaming, hidden name") << u"rename"_qs << false << true;
}

void TestReplaceFile::killedMidWrite()
{
    // A write killed outright leaves the original as it was. A nameless new
    // file goes with the process; one with a hidden name (where the system
    // cannot make nameless files, or in the moment of the rename) stays while
    // its write runs, however old, and is removed by the next write into the
    // folder once the process is gone and the file old enough.
    QFETCH(QString, moment);
    QFETCH(bool, nameless);
    QFETCH(bool, leftBehind);
    const QString path = make();
    const QString folder = QFileInfo(path).path();
    const QString other = folder + u"/other.png"_qs;
    QVERIFY(makePng(other));
    const QByteArray before = contents(path);
    const auto hiddenFiles = [&] {
        QStringList found = entries(folder);
        found.removeAll(u"image.png"_qs);
        found.removeAll(u"other.png"_qs);
        return found;
    };

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {u"--write-and-wait"_qs, path, moment, nameless ? u"nameless"_qs : u"named"_qs});
    QVERIFY(child.waitForStarted());
    while (!child.canReadLine())
        QVERIFY2(child.waitForReadyRead(-1), "the child ended before it started writing");
    QCOMPARE(child.readLine(), QByteArray("writing\n"));
    const QStringList hidden = hiddenFiles();
    QCOMPARE(hidden.size(), leftBehind ? 1 : 0);
    if (leftBehind) {
        QVERIFY2(hiddenName.match(hidden.first()).hasMatch(), qPrintable(hidden.first()));
        QVERIFY(::age(folder + u'/' + hidden.first(), 7200));
        QCOMPARE(writeResolution(other, 300, stampOf(other)).outcome, Outcome::Written);
        QCOMPARE(hiddenFiles(), hidden);
    }
    child.kill();
    QVERIFY(child.waitForFinished(-1));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QVERIFY(contents(path) == before);
    QCOMPARE(hiddenFiles(), hidden);
    QCOMPARE(writeResolution(path, 300, stampOf(path)).outcome, Outcome::Written);
    QCOMPARE(wholeDpi(path), 300);
    QCOMPARE(hiddenFiles(), QStringList());
}

void TestReplaceFile::withoutExchange_data()
{
    QTest::addColumn<bool>("nameless");
    QTest::newRow("nameless") << true;
    QTest::newRow("hidden name") << false;
}

void TestReplaceFile::withoutExchange()
{
    // Where the file system cannot exchange two names in one step, the new
    // file is renamed over the original.
    QFETCH(bool, nameless);
    const QString path = make();
    if (!nameless)
        imagewrite_testing::failAt(Step::CreateUnnamed, EOPNOTSUPP);
    imagewrite_testing::failAt(Step::Exchange, EINVAL);
    QCOMPARE(writeResolution(path, 300, stampOf(path)).outcome, Outcome::Written);
    QVERIFY(!imagewrite_testing::pending(Step::Exchange));
    QCOMPARE(wholeDpi(path), 300);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});
}

void TestReplaceFile::changedAtTheLastMoment_data()
{
    QTest::addColumn<bool>("replaced"); // by a file of the other program's; or appended to

    QTest::newRow("opened for writing") << false;
    QTest::newRow("replaced by another file") << true;
}

void TestReplaceFile::changedAtTheLastMoment()
{
    // Once the original has been checked for the last time, and before the
    // new file takes its place, another program begins opening it to append
    // to it, or puts a file of its own in its place: the write is refused,
    // and what the other program did is there.
    QFETCH(bool, replaced);
    const QString path = make();
    const QString folder = QFileInfo(path).path();
    QByteArray expected = contents(path) + "x";
    int watch = -1;
    std::thread appender;
    const auto finish = qScopeGuard([&] {
        if (watch >= 0)
            ::close(watch); // lets the appender go on
        if (appender.joinable())
            appender.join();
    });
    if (replaced) {
        const QString theirs = folder + u"/theirs.png"_qs;
        QVERIFY(makePng(theirs));
        QFile file(theirs);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write("theirs"), 6);
        file.close();
        expected = contents(theirs);
        // By value: the hook runs once this block is over.
        imagewrite_testing::afterLastCheck([theirs, path] {
            ::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(path).constData());
        });
    } else {
        // A lease of the test's own tells when the appender has found the
        // file by its name and waits to open it; the test lets it go on
        // once the write is over.
        watch = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(watch >= 0);
        QCOMPARE(::fcntl(watch, F_SETSIG, SIGURG), 0);
        if (::fcntl(watch, F_SETLEASE, F_RDLCK) != 0)
            QSKIP("the file system of the temporary folder grants no leases");
        imagewrite_testing::afterLastCheck([&] {
            appender = std::thread([&] {
                const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
                if (file >= 0) {
                    if (::write(file, "x", 1) != 1)
                        std::perror("appending");
                    ::close(file);
                }
            });
            for (int waited = 0; waited < 10000 && ::fcntl(watch, F_GETLEASE) == F_RDLCK; ++waited)
                ::usleep(1000);
        });
    }
    const WriteResult result = writeResolution(path, 300, stampOf(path));
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.refusal, Refusal::ChangedSinceOpened);
    if (watch >= 0) {
        ::close(std::exchange(watch, -1));
        appender.join();
    }
    QVERIFY(contents(path) == expected);
    QCOMPARE(entries(folder), QStringList{u"image.png"_qs});
}

void TestReplaceFile::openForWriting_data()
{
    QTest::addColumn<bool>("lease"); // whether the writer may take a lease on the file

    QTest::newRow("the writer's own file") << true;
    QTest::newRow("another user's, without CAP_LEASE") << false;
}

void TestReplaceFile::openForWriting()
{
    // A file another program has open for writing may change at any moment:
    // it is left as it is. Where the system does not say so (a lease on
    // another user's file takes a capability root may lack), the stamp alone
    // tells, and it is written.
    QFETCH(bool, lease);
    const QString path = make();
    if (leaseRefused(path) != 0)
        QSKIP("the file system of the temporary folder grants no leases");
    if (!lease) {
        if (geteuid() != 0)
            QSKIP("giving the file to another user takes root");
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    const QByteArray before = contents(path);
    const int open = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(open >= 0);
    const auto closeIt = qScopeGuard([&] { ::close(open); });

    if (lease) {
        const WriteResult result = writeResolution(path, 300, stampOf(path));
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(result.refusal, Refusal::ChangedSinceOpened);
        QVERIFY(contents(path) == before);
    } else {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--write-without-lease"_qs, path});
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0); // 1: not written; 2: a lease could be taken
        QCOMPARE(wholeDpi(path), 300);
        QCOMPARE(statOf(path).st_uid, uid_t(65534));
    }
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});
}

void TestReplaceFile::concurrentAppends()
{
    // Another program appends to the files, a byte at a time, while they are
    // written over and over: each write either is refused as the file having
    // changed or replaces it, and in the end every byte appended is at the
    // end of its file, after the image with the resolution last written.
    const QStringList paths{make(), make(), make(), make()};
    WriteBatch batch;
    QProcess appender;
    appender.start(QCoreApplication::applicationFilePath(), QStringList{u"--append"_qs} + paths);
    QVERIFY(appender.waitForStarted());

    std::vector<int> last(std::size_t(paths.size()), 72);
    int written = 0;
    for (int round = 0; round < 1000; ++round) {
        const int which = round % int(paths.size());
        const int dpi = (round / int(paths.size())) % 2 == 0 ? 300 : 150;
        const WriteResult result = writeResolution(paths[which], dpi, std::nullopt, &batch);
        if (result.outcome == Outcome::Failed)
            QCOMPARE(result.refusal, Refusal::ChangedSinceOpened);
        else
            last[std::size_t(which)] = dpi;
        written += result.outcome == Outcome::Written;
    }
    QVERIFY(batch.flush());
    appender.closeWriteChannel();
    QVERIFY(appender.waitForFinished(-1));
    QCOMPARE(appender.exitStatus(), QProcess::NormalExit);
    const QList<QByteArray> counts = appender.readAllStandardOutput().simplified().split(' ');
    QCOMPARE(counts.size(), paths.size() + 1);
    QCOMPARE(counts.last(), QByteArray("0")); // the name was there at every moment
    QVERIFY(written > 0);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QCOMPARE(trailingBytes(contents(paths[i])), counts[i].toLongLong());
        QCOMPARE(wholeDpi(paths[i]), last[std::size_t(i)]);
        QCOMPARE(entries(QFileInfo(paths[i]).path()), QStringList{u"image.png"_qs});
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments[1] == u"--write-and-wait"_qs)
        return writeAndWait(arguments[2], arguments[3], arguments[4] == u"nameless"_qs);
    if (arguments.size() == 3 && arguments[1] == u"--write-without-lease"_qs)
        return writeWithoutLease(arguments[2]);
    if (arguments.size() > 2 && arguments[1] == u"--append"_qs)
        return appendUntilTold(arguments.mid(2));
    TestReplaceFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replacefile.moc"
