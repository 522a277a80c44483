// Finding the image files in a folder tree by their names: subfolders,
// files that are not images, hidden entries, symlinks and their loops,
// folders that cannot be opened, and stopping half way.

#include "asnobody.h"
#include "imagefinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace dimvaro;

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

// The paths found, relative to the folder walked.
QStringList found(const QString &folder, FolderWalk *walk = nullptr)
{
    QStringList paths;
    const FolderWalk result = findImages(folder, [&](const QString &path) {
        paths << QDir(folder).relativeFilePath(path);
        return true;
    });
    if (walk)
        *walk = result;
    return paths;
}

} // namespace

class TestImageFinder : public QObject
{
    Q_OBJECT

private slots:
    void imageNames_data();
    void imageNames();
    void subfoldersInNameOrder();
    void namesInOrder_data();
    void namesInOrder();
    void symlinkLoopsEnd();
    void aFolderReachedTwiceIsWalkedOnce();
    void unreadableFoldersAreCounted();
    void stopsWhenAsked();
};

void TestImageFinder::imageNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("image");

    QTest::newRow("jpg") << "foto.jpg" << true;
    QTest::newRow("upper case") << "IMG_0001.JPG" << true;
    QTest::newRow("mixed case, tiff") << "Scansione.TiFf" << true;
    QTest::newRow("heic") << "telefono.heic" << true;
    QTest::newRow("jxl") << "nuovo.jxl" << true;
    QTest::newRow("text") << "appunti.txt" << false;
    QTest::newRow("an image's name inside") << "foto.jpg.txt" << false;
    QTest::newRow("the ending alone") << ".png" << false;
    QTest::newRow("no dot") << "png" << false;
    QTest::newRow("camera raw") << "scatto.cr2" << false;
}

void TestImageFinder::imageNames()
{
    QFETCH(QString, name);
    QFETCH(bool, image);
    QCOMPARE(hasImageName(name), image);
}

void TestImageFinder::subfoldersInNameOrder()
{
    QTemporaryDir root;
    for (const char *name : {"b.png", "a.JPG", "note.txt", "vacanze/2/z.tif", "vacanze/10/y.webp",
                             "vacanze/leggimi.pdf", "Altro/x.gif", ".nascosta/h.png", ".nascosto.png",
                             "vuota/.keep"})
        touch(root.filePath(QString::fromLatin1(name)));

    FolderWalk walk;
    // A folder's files before its subfolders, each in name order whatever
    // the case, numbers by their value.
    QCOMPARE(found(root.path(), &walk),
             QStringList({"a.JPG", "b.png", "Altro/x.gif", "vacanze/2/z.tif", "vacanze/10/y.webp"}));
    QCOMPARE(walk.notImages, 2); // note.txt, leggimi.pdf; hidden entries are not counted
    QCOMPARE(walk.unreadableFolders, 0);
    QVERIFY(!walk.stopped);
}

void TestImageFinder::namesInOrder_data()
{
    QTest::addColumn<QStringList>("names");
    // Each list in the order a file manager shows it.
    QTest::newRow("numbers by value") << QStringList{"p1.jpg", "p2.jpg", "p9.jpg", "p10.jpg", "p100.jpg"};
    QTest::newRow("case set aside") << QStringList{"alba.png", "Bosco.png", "cima.png", "DUNA.png"};
    QTest::newRow("a camera's names") << QStringList{"IMG_0009.JPG", "IMG_0010.JPG", "img_0011.jpg", "IMG_0100.JPG"};
    QTest::newRow("numbers inside") << QStringList{"foto 2 mare.jpg", "foto 2 monti.jpg", "foto 10 lago.jpg"};
    QTest::newRow("a prefix first") << QStringList{"foto", "foto 1", "foto1"};
    QTest::newRow("leading zeros and case, told apart") << QStringList{"a01.png", "a1.png", "A2.png", "a2.png"};
    QTest::newRow("digits beyond 64 bits") << QStringList{"n99999999999999999999.png", "n100000000000000000000.png"};
    QTest::newRow("accented letters") << QStringList{"Città.png", "citta.png", "città.png", "cittb.png"};
}

void TestImageFinder::namesInOrder()
{
    QFETCH(QStringList, names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = 0; j < names.size(); ++j)
            QCOMPARE(comesBeforeByName(names[i], names[j]), i < j);
    }
}

void TestImageFinder::symlinkLoopsEnd()
{
    QTemporaryDir root;
    touch(root.filePath(u"a/foto.png"_qs));
    QVERIFY(QFile::link(root.path(), root.filePath(u"a/su"_qs)));        // back to the top
    QVERIFY(QFile::link(root.filePath(u"a"_qs), root.filePath(u"a/qui"_qs))); // to itself
    QCOMPARE(found(root.path()), QStringList{u"a/foto.png"_qs});
}

void TestImageFinder::aFolderReachedTwiceIsWalkedOnce()
{
    QTemporaryDir root;
    touch(root.filePath(u"foto/x.png"_qs));
    touch(root.filePath(u"scelte.png"_qs));
    QVERIFY(QFile::link(root.filePath(u"foto"_qs), root.filePath(u"anche foto"_qs)));
    QVERIFY(QFile::link(root.filePath(u"scelte.png"_qs), root.filePath(u"collegata.png"_qs)));
    QVERIFY(QFile::link(root.filePath(u"nessuna.png"_qs), root.filePath(u"rotta.png"_qs)));
    // The folder once, by the first name that reaches it; a link to a file
    // is a file of its own name; a link to nothing is no file.
    QCOMPARE(found(root.path()), QStringList({"collegata.png", "scelte.png", "anche foto/x.png"}));
}

void TestImageFinder::unreadableFoldersAreCounted()
{
    QTemporaryDir root;
    touch(root.filePath(u"chiusa/segreta.png"_qs));
    touch(root.filePath(u"aperta/libera.png"_qs));
    QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(root.filePath(u"aperta"_qs), QFile::ReadOwner | QFile::WriteOwner
                                      | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(root.filePath(u"chiusa"_qs), QFile::ReadOwner | QFile::WriteOwner
                                      | QFile::ExeOwner));
    const QString path = root.path();
    const auto check = [&path] {
        FolderWalk walk;
        return found(path, &walk) == QStringList{u"aperta/libera.png"_qs} && walk.unreadableFolders == 1;
    };
    // Root reads every folder: the check runs as a user the folder shuts out.
    QCOMPARE(geteuid() == 0 ? asNobody(check) : (check() ? 0 : 1), 0);
}

void TestImageFinder::stopsWhenAsked()
{
    QTemporaryDir root;
    for (const char *name : {"1.png", "2.png", "3.png", "sotto/4.png"})
        touch(root.filePath(QString::fromLatin1(name)));
    QStringList seen;
    const FolderWalk walk = findImages(root.path(), [&](const QString &path) {
        seen << QFileInfo(path).fileName();
        return seen.size() < 2;
    });
    QCOMPARE(seen, QStringList({"1.png", "2.png"}));
    QVERIFY(walk.stopped);
}

QTEST_GUILESS_MAIN(TestImageFinder)
#include "tst_imagefinder.moc"
