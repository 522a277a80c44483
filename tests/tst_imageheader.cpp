// Reading an image file's size and resolution from its header: files that Qt
// writes at test time, small committed files for what Qt cannot write
// (tools/make-test-images.sh made them), and files that give no header.
#include "asnobody.h"
#include "imageheader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace dimvaro;

namespace {

// The resolution read, in hundredths of a dot per inch; 0 for none, which no
// file declares.
qint64 hundredths(const ImageHeader &header)
{
    return header.resolution ? qint64(header.resolution->hundredths) : 0;
}

QString committed(const QString &name)
{
    return QStringLiteral(IMAGES_DIR "/") + name;
}

} // namespace

class TestImageHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writtenByQt_data();
    void writtenByQt();
    void committedFiles_data();
    void committedFiles();
    void noHeader_data();
    void noHeader();
    void unreadableFile();
    void symlinkFollowed();
    void patternsMatchTheFiles_data();
    void patternsMatchTheFiles();

private:
    QTemporaryDir m_dir;
};

void TestImageHeader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *format : {"png", "jpeg", "bmp", "tiff", "webp"})
        QVERIFY2(QImageWriter::supportedImageFormats().contains(format), format);
}

void TestImageHeader::writtenByQt_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("dotsPerMetreX");
    QTest::addColumn<int>("dotsPerMetreY");
    QTest::addColumn<qint64>("hundredths"); // of a dot per inch; 0 for none

    auto row = [&](const char *format, const char *name, int x, int y, qint64 hundredths) {
        QTest::addRow("%s: %s", format, name) << QByteArray(format) << x << y << hundredths;
    };
    // pHYs: a whole count per metre, read as the round dpi it stands for
    // when it lies within one count of it, else with the fewest decimals.
    row("png", "300 dpi rounded down", 11811, 11811, 30000);
    row("png", "300 dpi rounded up", 11812, 11812, 30000);
    row("png", "72 dpi truncated", 2834, 2834, 7200);
    row("png", "72 dpi rounded", 2835, 2835, 7200);
    row("png", "not near a round dpi", 4000, 4000, 10160);
    row("png", "two decimals", 1005, 1005, 2553);
    row("png", "differing", 11811, 5906, 0);
    row("png", "one count apart", 11811, 11812, 30000);
    // JFIF: Qt writes dots per inch, whole already.
    row("jpeg", "300 dpi", 11811, 11811, 30000);
    row("jpeg", "72 dpi", 2835, 2835, 7200);
    row("jpeg", "differing", 11811, 5906, 0);
    // TIFF: Qt writes a whole count per inch, or per centimetre when the
    // count per metre is a multiple of 100.
    row("tiff", "per inch", 11811, 11811, 30000);
    row("tiff", "per centimetre", 4000, 4000, 10160);
    row("tiff", "differing", 11811, 5906, 0);
    // Qt writes no resolution into a WebP file.
    row("webp", "size only", 11811, 11811, 0);
    // BMP: a whole count per metre, as pHYs.
    row("bmp", "300 dpi", 11811, 11811, 30000);
    row("bmp", "not near a round dpi", 4000, 4000, 10160);
    row("bmp", "differing", 11811, 5906, 0);
}

void TestImageHeader::writtenByQt()
{
    QFETCH(QByteArray, format);
    QFETCH(int, dotsPerMetreX);
    QFETCH(int, dotsPerMetreY);
    QFETCH(qint64, hundredths);

    // 7 x 4: width and height differ, so that a swap shows.
    QImage image(7, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setDotsPerMeterX(dotsPerMetreX);
    image.setDotsPerMeterY(dotsPerMetreY);
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                                        + u'.' + QString::fromLatin1(format));
    QImageWriter writer(path, format);
    QVERIFY2(writer.write(image), qPrintable(writer.errorString()));

    const auto header = readImageHeader(path);
    QVERIFY(header);
    QCOMPARE(header->width, qint64(7));
    QCOMPARE(header->height, qint64(4));
    QCOMPARE(::hundredths(*header), hundredths);
}

void TestImageHeader::committedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<qint64>("hundredths"); // of a dot per inch; 0 for none

    auto row = [&](const char *name, qint64 width, qint64 height, qint64 hundredths) {
        QTest::newRow(name) << QString::fromLatin1(name) << width << height << hundredths;
    };
    row("exif-only.jpg", 5, 3, 24000);
    row("xmp-only.jpg", 5, 3, 60000);
    row("jfif-over-exif.jpg", 5, 3, 30000);
    row("exif-over-xmp.jpg", 5, 3, 15000);
    row("phys-over-exif.png", 5, 3, 30000);
    // 118 dots per cm is 299.72 dpi, within one dot per cm of 300.
    row("jfif-dots-per-cm.jpg", 5, 3, 30000);
    // Unit 0 gives an aspect ratio, no resolution: the next place counts.
    row("jfif-unitless-only.jpg", 5, 3, 0);
    row("jfif-unitless-then-exif.jpg", 5, 3, 20000);
    row("phys-unitless-then-exif.png", 5, 3, 20000);
    // The first place that declares a resolution decides, even when its
    // two sides differ.
    row("jfif-differing.jpg", 5, 3, 0);
    // Rationals: their value to two decimals.
    row("tiff-cm.tif", 5, 3, 60960); // 240 per centimetre
    row("rational-7200-100.tif", 5, 3, 7200);
    row("rational-thirds.tif", 5, 3, 33333);
    // A rational that rounds to 0, one with a zero denominator and one in
    // no absolute unit declare nothing.
    row("rational-tiny.tif", 5, 3, 0);
    row("rational-zero-denominator.tif", 5, 3, 0);
    row("unit-none.tif", 5, 3, 0);
    // Resolutions stored as another number than a rational, as some
    // cameras write them; a negative one declares none.
    row("resolution-short.tif", 5, 3, 7200);
    row("resolution-long.tif", 5, 3, 30000);
    row("resolution-byte.tif", 5, 3, 20000);
    row("resolution-signed-short.tif", 5, 3, 9600);
    row("resolution-signed-long.tif", 5, 3, 0);
    row("resolution-float.tif", 5, 3, 15050);
    row("resolution-double.tif", 5, 3, 33333);
    // Only a reduced-resolution first image marks a raw file's preview;
    // a page of a multi-page document is the picture.
    row("page-of-several.tif", 5, 3, 30000);
    row("maker-note.tif", 5, 3, 30000);
    row("exif.webp", 5, 3, 30000);
    // Photoshop's ResolutionInfo record: the format's own field, before
    // EXIF; stored per inch whatever unit Photoshop shows it in.
    row("photoshop.psd", 5, 3, 30000);
    row("photoshop-exif.psd", 5, 3, 30000);
    row("photoshop-150.psd", 5, 3, 15000);
    row("photoshop-shown-in-cm.psd", 5, 3, 30000);
    // In a JPEG's APP13 segments: after JFIF, before EXIF (72 in these),
    // also when its blocks go on from one segment to the next.
    row("photoshop-over-exif.jpg", 5, 3, 30000);
    row("jfif-over-photoshop.jpg", 5, 3, 15000);
    row("photoshop-differing.jpg", 5, 3, 0);
    row("photoshop-split.jpg", 5, 3, 24000);
    // 12 bits a sample, which libjpeg built for 8 refuses to decode.
    row("twelve-bit.jpg", 5, 3, 30000);
    // Small enough (74 bytes) that Exiv2's own detection of types misses it.
    row("size.gif", 5, 3, 0);
    // BMP: pixels per metre in the 40-byte header and in the V4 one; a
    // negative height when the rows run top-down; the 12-byte OS/2
    // header has 16-bit sizes and no resolution.
    row("bmp-info-300.bmp", 5, 3, 30000);
    row("bmp-v4-72.bmp", 5, 3, 7200);
    row("bmp-differing.bmp", 5, 3, 0);
    row("bmp-negative-resolution.bmp", 5, 3, 0);
    row("top-down.bmp", 5, 3, 30000);
    row("bmp-core.bmp", 5, 3, 0);
    row("bmp-core-127x64.bmp", 127, 64, 0);
    row("huge.png", 60000, 60000, 30000);
}

void TestImageHeader::committedFiles()
{
    QFETCH(QString, name);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, hundredths);

    const auto header = readImageHeader(committed(name));
    QVERIFY(header);
    QCOMPARE(header->width, width);
    QCOMPARE(header->height, height);
    QCOMPARE(::hundredths(*header), hundredths);
}

void TestImageHeader::noHeader_data()
{
    QTest::addColumn<QString>("path");

    for (const char *name : {"truncated.png", "truncated.jpg", "truncated.tif", "truncated.webp",
                             "truncated.bmp", "truncated.gif", "truncated.psd", "not-an-image.png",
                             "zero-width.gif",
                             // no JPEG has 9 bits a sample; no BMP header is 13 bytes
                             "nine-bit.jpg", "bmp-header-13.bmp",
                             // camera raw files, whose first image is a preview
                             "canon.cr2", "dng-version.tif", "reduced-resolution.tif", "phase-one.tif"})
        QTest::newRow(name) << committed(QString::fromLatin1(name));

    QTest::newRow("missing") << m_dir.filePath(u"missing.png"_qs);
    const QString folder = m_dir.filePath(u"folder.png"_qs);
    QVERIFY(QDir().mkpath(folder));
    QTest::newRow("folder") << folder;
    const QString dangling = m_dir.filePath(u"dangling.png"_qs);
    QVERIFY(QFile::link(m_dir.filePath(u"nowhere.png"_qs), dangling));
    QTest::newRow("dangling symlink") << dangling;
    const QString empty = m_dir.filePath(u"empty.png"_qs);
    QFile emptyFile(empty);
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    QTest::newRow("empty file") << empty;
}

void TestImageHeader::noHeader()
{
    QFETCH(QString, path);
    QVERIFY(!readImageHeader(path));
}

void TestImageHeader::unreadableFile()
{
    const QString path = m_dir.filePath(u"unreadable.png"_qs);
    QVERIFY(QFile::copy(committed(u"phys-over-exif.png"_qs), path));
    QVERIFY(QFile::setPermissions(path, {}));
    if (geteuid() != 0) {
        QVERIFY(!readImageHeader(path));
        return;
    }
    // Permissions do not stop root: read as nobody, in a child process, from
    // a folder that nobody may enter.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadOther | QFile::ExeOther));
    QCOMPARE(asNobody([&] { return !readImageHeader(path); }), 0); // 1: a header came back
}

void TestImageHeader::symlinkFollowed()
{
    // Named without a suffix: the link's name says nothing of the type.
    const QString link = m_dir.filePath(u"link"_qs);
    QVERIFY(QFile::link(committed(u"tiff-cm.tif"_qs), link));
    const auto header = readImageHeader(link);
    QVERIFY(header);
    QCOMPARE(header->width, qint64(5));
    QCOMPARE(header->height, qint64(3));
    QCOMPARE(::hundredths(*header), qint64(60960));
}

void TestImageHeader::patternsMatchTheFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"exif-only.jpg", "phys-over-exif.png", "tiff-cm.tif", "exif.webp",
                             "top-down.bmp", "size.gif", "photoshop.psd"})
        QTest::newRow(name) << QString::fromLatin1(name);
    // The long spellings, which no committed file has.
    for (const char *name : {"photo.jpeg", "photo.jpe", "scan.tiff"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Each file name matches the patterns of exactly one type, the one the MIME
// database gives for that name.
void TestImageHeader::patternsMatchTheFiles()
{
    QFETCH(QString, name);
    QStringList matching;
    for (const ImageType &type : readableImageTypes()) {
        const QStringList patterns = QString::fromLatin1(type.patterns).split(u' ');
        for (const QString &pattern : patterns) {
            QVERIFY2(QRegularExpression(u"^\\*\\.[a-z]+$"_qs).match(pattern).hasMatch(), qPrintable(pattern));
            if (QDir::match(pattern, name))
                matching << QString::fromLatin1(type.mimeType);
        }
    }
    QCOMPARE(matching.size(), 1);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QVERIFY2(mime.name() == matching.front() || mime.aliases().contains(matching.front()),
             qPrintable(mime.name()));
}

QTEST_GUILESS_MAIN(TestImageHeader)
#include "tst_imageheader.moc"
