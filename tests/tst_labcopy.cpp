// Copies for a print lab, made from files built here with ImageMagick,
// cjpeg, exiftool, heif-enc and cjxl, and checked by readers of their own: a
// JPEG cut without decoding decodes to exactly the pixels jpegtran's cut of
// the same part does; a re-encoded PNG or TIFF to exactly ImageMagick's cut
// of the image turned upright; exiftool reads the resolution, the EXIF
// sizes, the orientation, the ICC profile and no thumbnail, and the print
// size worked out from them is the format's within a tenth of a millimetre.
// The original stays as it was, and nothing but the copy is left behind.
// A run of copies flushes its group's copies to the disk before it links
// any (the system's calls as strace sees them), and a copy that fails, or
// a group's flush that does, or a cancel, leaves no more than the copies
// made.
#include "asnobody.h"
#include "externaltools.h"
#include "labcopy.h"
#include "orientations.h"
#include "writebatch.h"
#include "writertesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace dimvaro;
using imagewrite_testing::Step;

Q_DECLARE_METATYPE(dimvaro::Refusal)
Q_DECLARE_METATYPE(dimvaro::CopyType)
Q_DECLARE_METATYPE(imagewrite_testing::Step)

namespace {

struct Ran
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Ran run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// exiftool's values, -n: numbers as stored.
QMap<QString, QString> exiftool(const QString &path, const QStringList &tags)
{
    QStringList arguments{u"-n"_qs, u"-s"_qs};
    for (const QString &tag : tags)
        arguments << u'-' + tag;
    arguments << path;
    QMap<QString, QString> values;
    for (const QByteArray &line : run(u"exiftool"_qs, arguments).out.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            values.insert(QString::fromUtf8(line.left(colon)).trimmed(),
                          QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
    return values;
}

// How many pixels differ between two images, as ImageMagick counts them.
QString differingPixels(const QString &a, const QString &b)
{
    const Ran compared = run(u"compare"_qs, {u"-metric"_qs, u"AE"_qs, a, b, u"null:"_qs});
    return QString::fromUtf8(compared.err).trimmed();
}

QString identify(const QString &format, const QString &path)
{
    return QString::fromUtf8(run(u"identify"_qs, {u"-format"_qs, format, path}).out).trimmed();
}

// What the child run of groupSystemCallOrder is told: the originals, then
// the folders the copies go into, one for each, with a newline between.
constexpr char tracedCopies[] = "DIMVARO_TEST_TRACED_COPIES";

const QString srgbProfile = u"/usr/share/color/icc/ghostscript/srgb.icc"_qs;

// One value exiftool reads from a group: "XMP-exif:ExifImageWidth".
QString exiftoolValue(const QString &path, const QString &tag)
{
    return QString::fromUtf8(run(u"exiftool"_qs, {u"-n"_qs, u"-s3"_qs, u'-' + tag, path}).out).trimmed();
}

// A JPEG of noise, as cjpeg codes it, with the EXIF a camera writes (an
// orientation, 72 dpi, the pixel sizes, a thumbnail), XMP saying the sizes
// and orientation too, and an ICC profile.
bool makeJpeg(const QString &path, int width, int height, const QString &sampling, bool progressive,
              int orientation)
{
    const QString noise = path + u".ppm"_qs;
    if (run(u"convert"_qs, {u"-size"_qs, u"%1x%2"_qs.arg(width).arg(height), u"xc:"_qs, u"+noise"_qs, u"Random"_qs,
                            noise})
            .status
        != 0)
        return false;
    QStringList cjpeg{u"-quality"_qs, u"90"_qs, u"-sample"_qs, sampling};
    if (progressive)
        cjpeg << u"-progressive"_qs;
    cjpeg << u"-outfile"_qs << path << noise;
    const QString thumbnail = path + u".thumb.jpg"_qs;
    const bool made = run(u"cjpeg"_qs, cjpeg).status == 0
                      && run(u"convert"_qs, {u"-size"_qs, u"160x120"_qs, u"xc:red"_qs, thumbnail}).status == 0
                      && run(u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs,
                                              u"-Orientation#=%1"_qs.arg(orientation), u"-XResolution=72"_qs,
                                              u"-YResolution=72"_qs, u"-ResolutionUnit=inches"_qs,
                                              u"-ExifImageWidth=%1"_qs.arg(width),
                                              u"-ExifImageHeight=%1"_qs.arg(height),
                                              u"-XMP-exif:ExifImageWidth=%1"_qs.arg(width),
                                              u"-XMP-exif:ExifImageHeight=%1"_qs.arg(height),
                                              u"-XMP-tiff:Orientation#=%1"_qs.arg(orientation),
                                              u"-ThumbnailImage<=%1"_qs.arg(thumbnail),
                                              u"-ICC_Profile<=%1"_qs.arg(srgbProfile), path})
                                 .status
                             == 0;
    QFile::remove(noise);
    QFile::remove(thumbnail);
    return made;
}

LabCopyRequest request(const QString &path, double firstCm, double secondCm, const QString &listed = {})
{
    LabCopyRequest r;
    r.path = path;
    r.format = {firstCm, secondCm, listed};
    return r;
}

// The resolution exiftool reads: EXIF, TIFF or JFIF's, in inches, or PNG's
// or BMP's per metre.
double dpiOf(const QString &path)
{
    const auto values = exiftool(path, {u"XResolution"_qs, u"YResolution"_qs, u"PixelsPerUnitX"_qs,
                                        u"PixelsPerUnitY"_qs, u"PixelsPerMeterX"_qs, u"PixelsPerMeterY"_qs});
    for (const auto &[x, y] : {std::pair{u"XResolution"_qs, u"YResolution"_qs},
                               std::pair{u"PixelsPerUnitX"_qs, u"PixelsPerUnitY"_qs},
                               std::pair{u"PixelsPerMeterX"_qs, u"PixelsPerMeterY"_qs}}) {
        if (!values.contains(x))
            continue;
        if (values.value(x) != values.value(y))
            return 0;
        if (x == u"XResolution") {
            const Ran unit = run(u"exiftool"_qs, {u"-s3"_qs, u"-ResolutionUnit"_qs, path});
            return unit.out.trimmed() == "inches" ? values.value(x).toDouble() : 0;
        }
        return values.value(x).toDouble() * 0.0254;
    }
    return 0;
}

// The print size exiftool's values give, against the format's sides as the
// copy lies.
void printsAt(const QString &copy, double widthCm, double heightCm)
{
    const auto values = exiftool(copy, {u"ImageWidth"_qs, u"ImageHeight"_qs, u"Orientation"_qs});
    const bool turned = values.value(u"Orientation"_qs).toInt() >= 5;
    const double dpi = dpiOf(copy);
    QVERIFY(dpi > 0);
    const double storedWidth = values.value(u"ImageWidth"_qs).toDouble();
    const double storedHeight = values.value(u"ImageHeight"_qs).toDouble();
    const double seenWidth = turned ? storedHeight : storedWidth;
    const double seenHeight = turned ? storedWidth : storedHeight;
    QVERIFY2(std::abs(seenWidth / dpi * 2.54 - widthCm) <= 0.01,
             qPrintable(u"%1 px at %2 dpi for %3 cm"_qs.arg(seenWidth).arg(dpi).arg(widthCm)));
    QVERIFY2(std::abs(seenHeight / dpi * 2.54 - heightCm) <= 0.01,
             qPrintable(u"%1 px at %2 dpi for %3 cm"_qs.arg(seenHeight).arg(dpi).arg(heightCm)));
}

} // namespace

class TestLabCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void jpegWithoutLoss_data();
    void jpegWithoutLoss();
    void phonePhotoOnA4();
    void reencodedWithoutLoss_data();
    void reencodedWithoutLoss();
    void tiffMetadata_data();
    void tiffMetadata();
    void whiteEdges_data();
    void whiteEdges();
    void jpegThatNeedsReencoding();
    void otherTypes_data();
    void otherTypes();
    void nameTaken();
    void refused_data();
    void refused();
    void readOnlyFolder();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void groupSystemCallOrder();
    void groupFailures_data();
    void groupFailures();
    void groupClosedInTime_data();
    void groupClosedInTime();

private:
    // Five copies of one JPEG, foto0.jpg to foto4.jpg; empty on a failure.
    QStringList makeFive();

    std::unique_ptr<QTemporaryDir> m_folder;
    QString path(const QString &name) const { return m_folder->filePath(name); }
};

void TestLabCopy::init()
{
    REQUIRE_TOOL(exiftoolProgram);
    REQUIRE_TOOL(imageMagickProgram);
    REQUIRE_TOOL(jpegtranProgram);
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestLabCopy::cleanup()
{
    imagewrite_testing::failAt(Step::None, 0);
    imagewrite_testing::beforeCheck({});
}

void TestLabCopy::jpegWithoutLoss_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("sampling");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("corner"); // the cut at the top-left corner as seen, else centred
    QTest::addColumn<bool>("cmyk");

    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const bool corner : {false, true})
            QTest::addRow("4:2:0, orientation %d, %s", orientation, corner ? "corner" : "centre")
                << orientation << u"2x2,1x1,1x1"_qs << false << corner << false;
    }
    for (const int orientation : {1, 6}) {
        for (const bool corner : {false, true}) {
            QTest::addRow("4:2:2, orientation %d, %s", orientation, corner ? "corner" : "centre")
                << orientation << u"2x1,1x1,1x1"_qs << false << corner << false;
            QTest::addRow("4:4:4, orientation %d, %s", orientation, corner ? "corner" : "centre")
                << orientation << u"1x1,1x1,1x1"_qs << false << corner << false;
        }
    }
    QTest::newRow("progressive, orientation 3") << 3 << u"2x2,1x1,1x1"_qs << true << false << false;
    QTest::newRow("CMYK") << 1 << QString() << false << false << true;
}

// The copy decodes to exactly the pixels of jpegtran's cut of the same part,
// which the test finds in the stored image through its own reading of the
// orientation; its EXIF says its size, keeps the orientation and the ICC
// profile and has no thumbnail.
void TestLabCopy::jpegWithoutLoss()
{
    QFETCH(int, orientation);
    QFETCH(QString, sampling);
    QFETCH(bool, progressive);
    QFETCH(bool, corner);
    QFETCH(bool, cmyk);
    REQUIRE_TOOL(jpegtranProgram);

    const int storedWidth = 611, storedHeight = 407; // partial blocks on both sides
    const QString original = path(u"foto.jpg"_qs);
    if (cmyk) {
        QCOMPARE(run(u"convert"_qs, {u"-size"_qs, u"611x407"_qs, u"xc:"_qs, u"+noise"_qs, u"Random"_qs,
                                     u"-colorspace"_qs, u"CMYK"_qs, u"-quality"_qs, u"90"_qs, original})
                     .status,
                 0);
    } else {
        QVERIFY(makeJpeg(original, storedWidth, storedHeight, sampling, progressive, orientation));
    }
    const QByteArray before = contents(original);
    const bool turned = orientation >= 5;
    const int seenWidth = turned ? storedHeight : storedWidth;
    const int seenHeight = turned ? storedWidth : storedHeight;

    LabCopyRequest asked = request(original, 10, 15, u"10×15"_qs);
    if (corner)
        asked.position = {FrameAnchor::At, 0, 0};
    const LabCopyResult result = makeLabCopy(asked);
    QVERIFY2(result.copy, result.refusal ? qPrintable(QString::number(int(*result.refusal))) : "no copy");
    const LabCopy &copy = *result.copy;
    QCOMPARE(copy.encoding, CopyEncoding::Lossless);
    QCOMPARE(copy.path, path(u"foto_10x15.jpg"_qs));
    QCOMPARE(contents(original), before);
    QCOMPARE(entries(m_folder->path()), (QStringList{u"foto.jpg"_qs, u"foto_10x15.jpg"_qs}));

    // Where the cut lies as seen: moved by less than a block from the
    // centre or the corner, and whole inside the image.
    const PixelRect &frame = copy.geometry.frame;
    const qint64 wantedX = corner ? 0 : (seenWidth - frame.width) / 2;
    const qint64 wantedY = corner ? 0 : (seenHeight - frame.height) / 2;
    QCOMPARE(copy.movedX, frame.x - wantedX);
    QCOMPARE(copy.movedY, frame.y - wantedY);
    QVERIFY(std::abs(copy.movedX) < 16 && std::abs(copy.movedY) < 16);
    QVERIFY(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= seenWidth
            && frame.y + frame.height <= seenHeight);

    const QRect stored = storedRectangle(QRect(int(frame.x), int(frame.y), int(frame.width), int(frame.height)),
                                         storedWidth, storedHeight, orientation);
    const QString cut = path(u"jpegtran.jpg"_qs);
    const Ran jpegtran = run(u"jpegtran"_qs, {u"-crop"_qs,
                                              u"%1x%2+%3+%4"_qs.arg(stored.width()).arg(stored.height())
                                                  .arg(stored.x()).arg(stored.y()),
                                              u"-copy"_qs, u"all"_qs, u"-outfile"_qs, cut, original});
    QCOMPARE(jpegtran.status, 0);
    QCOMPARE(identify(u"%wx%h"_qs, copy.path), u"%1x%2"_qs.arg(stored.width()).arg(stored.height()));
    QCOMPARE(differingPixels(cut, copy.path), u"0"_qs);

    const auto values = exiftool(copy.path, {u"Orientation"_qs, u"ExifImageWidth"_qs, u"ExifImageHeight"_qs,
                                             u"ThumbnailImage"_qs, u"ProfileDescription"_qs});
    if (!cmyk) {
        QCOMPARE(values.value(u"Orientation"_qs), QString::number(orientation));
        QCOMPARE(values.value(u"ExifImageWidth"_qs), QString::number(stored.width()));
        QCOMPARE(values.value(u"ExifImageHeight"_qs), QString::number(stored.height()));
        QVERIFY(!values.contains(u"ThumbnailImage"_qs));
        QVERIFY(values.contains(u"ProfileDescription"_qs)); // the ICC profile
        QCOMPARE(exiftoolValue(copy.path, u"XMP-exif:ExifImageWidth"_qs), QString::number(stored.width()));
        QCOMPARE(exiftoolValue(copy.path, u"XMP-exif:ExifImageHeight"_qs), QString::number(stored.height()));
        QCOMPARE(exiftoolValue(copy.path, u"XMP-tiff:Orientation"_qs), QString::number(orientation));
    }
    printsAt(copy.path, turned ? 10 : 15, turned ? 15 : 10);
}

// A phone's portrait photo, stored 4032 × 3024 turned by orientation 6,
// cut for A4: 21 × 29.7 cm within a tenth of a millimetre at the resolution
// it declares.
void TestLabCopy::phonePhotoOnA4()
{
    const QString original = path(u"IMG_0001.jpg"_qs);
    QVERIFY(makeJpeg(original, 4032, 3024, u"2x2,1x1,1x1"_qs, false, 6));
    // An MPF segment right after the start marker, as phones write one to
    // index a second picture after the end of the first: the copy, which
    // does not carry that picture, has none.
    QByteArray bytes = contents(original);
    // "MPF", a TIFF header and an empty directory.
    const QByteArray mpf = QByteArray("MPF\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 18);
    bytes.insert(2, QByteArray("\xff\xe2", 2) + char(0) + char(mpf.size() + 2) + mpf);
    QFile file(original);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const LabCopyResult result = makeLabCopy(request(original, 21, 29.7, u"A4"_qs));
    QVERIFY(result.copy);
    QCOMPARE(result.copy->path, path(u"IMG_0001_A4.jpg"_qs));
    QCOMPARE(result.copy->encoding, CopyEncoding::Lossless);
    printsAt(result.copy->path, 21, 29.7);
    // Stored lying on its side, as the original.
    const auto values = exiftool(result.copy->path, {u"ExifImageWidth"_qs, u"ExifImageHeight"_qs, u"Orientation"_qs});
    QCOMPARE(values.value(u"ExifImageWidth"_qs), QString::number(result.copy->geometry.height));
    QCOMPARE(values.value(u"ExifImageHeight"_qs), QString::number(result.copy->geometry.width));
    QCOMPARE(values.value(u"Orientation"_qs), u"6"_qs);
    QCOMPARE(dpiOf(result.copy->path), result.copy->geometry.resolution.value());
    QVERIFY(!contents(result.copy->path).contains(QByteArray("MPF\0", 4)));
}

void TestLabCopy::reencodedWithoutLoss_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("made"); // ImageMagick's arguments after the noise
    QTest::addColumn<int>("depth");

    QTest::newRow("PNG, 8 bits") << u"foto.png"_qs << QStringList{u"-depth"_qs, u"8"_qs} << 8;
    QTest::newRow("PNG, 16 bits, ICC profile")
        << u"foto.png"_qs << QStringList{u"-depth"_qs, u"16"_qs, u"-profile"_qs, srgbProfile} << 16;
    QTest::newRow("TIFF, 16 bits, turned by orientation 6")
        << u"foto.tif"_qs << QStringList{u"-depth"_qs, u"16"_qs, u"-orient"_qs, u"RightTop"_qs} << 16;
    QTest::newRow("TIFF, 8 bits, mirrored by orientation 2")
        << u"foto.tif"_qs << QStringList{u"-depth"_qs, u"8"_qs, u"-orient"_qs, u"TopRight"_qs} << 8;
    QTest::newRow("BMP") << u"foto.bmp"_qs << QStringList{u"-type"_qs, u"TrueColor"_qs} << 8;
}

// Re-encoded into its own type, the copy is exactly ImageMagick's cut of
// the image turned upright, with its bit depth and ICC profile.
void TestLabCopy::reencodedWithoutLoss()
{
    QFETCH(QString, name);
    QFETCH(QStringList, made);
    QFETCH(int, depth);
    const QString original = path(name);
    QCOMPARE(run(u"convert"_qs, QStringList{u"-size"_qs, u"403x251"_qs, u"xc:"_qs, u"+noise"_qs, u"Random"_qs} + made
                                    + QStringList{original})
                 .status,
             0);
    const QByteArray before = contents(original);
    const LabCopyResult result = makeLabCopy(request(original, 13, 18, u"13×18"_qs));
    QVERIFY2(result.copy, result.refusal ? qPrintable(QString::number(int(*result.refusal))) : "no copy");
    const LabCopy &copy = *result.copy;
    QCOMPARE(copy.encoding, CopyEncoding::Reencoded);
    QCOMPARE(QFileInfo(copy.path).fileName(),
             QFileInfo(name).completeBaseName() + u"_13x18."_qs + QFileInfo(name).suffix());
    QCOMPARE(contents(original), before);

    const PixelRect &f = copy.geometry.frame;
    const QString expected = path(u"expected.png"_qs);
    QCOMPARE(run(u"convert"_qs, {original, u"-auto-orient"_qs, u"-crop"_qs,
                                 u"%1x%2+%3+%4"_qs.arg(f.width).arg(f.height).arg(f.x).arg(f.y), u"+repage"_qs,
                                 expected})
                 .status,
             0);
    QCOMPARE(identify(u"%wx%h"_qs, copy.path), u"%1x%2"_qs.arg(f.width).arg(f.height));
    QCOMPARE(differingPixels(expected, copy.path), u"0"_qs);
    QCOMPARE(identify(u"%z"_qs, copy.path), QString::number(depth));
    if (made.contains(srgbProfile))
        QVERIFY(exiftool(copy.path, {u"ProfileDescription"_qs}).contains(u"ProfileDescription"_qs));
    QCOMPARE(exiftool(copy.path, {u"Orientation"_qs}).value(u"Orientation"_qs, u"1"_qs), u"1"_qs);
    const bool landscape = f.width > f.height;
    printsAt(copy.path, landscape ? 18 : 13, landscape ? 13 : 18);
}

void TestLabCopy::tiffMetadata_data()
{
    QTest::addColumn<QString>("byteOrder");
    QTest::newRow("little-endian") << u"LSB"_qs;
    QTest::newRow("big-endian") << u"MSB"_qs; // its values turned into the copy's order
}

// A TIFF turned by its orientation keeps, re-encoded upright, its EXIF
// directory (the sizes the copy's) and its XMP (the orientation normal).
void TestLabCopy::tiffMetadata()
{
    QFETCH(QString, byteOrder);
    const QString original = path(u"foto.tif"_qs);
    QCOMPARE(run(u"convert"_qs, {u"-size"_qs, u"403x251"_qs, u"xc:"_qs, u"+noise"_qs, u"Random"_qs, u"-endian"_qs,
                                 byteOrder, u"-orient"_qs, u"RightTop"_qs, original})
                 .status,
             0);
    QCOMPARE(run(u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs, u"-DateTimeOriginal=2024:05:01 10:00:00"_qs,
                                  u"-ExposureTime=0.01"_qs, u"-ExifImageWidth=403"_qs, u"-ExifImageHeight=251"_qs,
                                  u"-XMP-dc:Title=Prova"_qs, u"-XMP-tiff:Orientation#=6"_qs, original})
                 .status,
             0);
    const LabCopyResult result = makeLabCopy(request(original, 13, 18, u"13×18"_qs));
    QVERIFY(result.copy);
    const QString copy = result.copy->path;
    QCOMPARE(exiftoolValue(copy, u"ExifIFD:DateTimeOriginal"_qs), u"2024:05:01 10:00:00"_qs);
    QCOMPARE(exiftoolValue(copy, u"ExifIFD:ExposureTime"_qs), u"0.01"_qs);
    QCOMPARE(exiftoolValue(copy, u"ExifIFD:ExifImageWidth"_qs), QString::number(result.copy->geometry.width));
    QCOMPARE(exiftoolValue(copy, u"ExifIFD:ExifImageHeight"_qs), QString::number(result.copy->geometry.height));
    QCOMPARE(exiftoolValue(copy, u"XMP-dc:Title"_qs), u"Prova"_qs);
    QCOMPARE(exiftoolValue(copy, u"XMP-tiff:Orientation"_qs), u"1"_qs);
    QCOMPARE(exiftool(copy, {u"Orientation"_qs}).value(u"Orientation"_qs, u"1"_qs), u"1"_qs);
    printsAt(copy, 13, 18);
}

void TestLabCopy::whiteEdges_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<double>("widthCm"); // the print as the image lies
    QTest::addColumn<double>("heightCm");

    QTest::newRow("landscape on 13x18") << u"600x400"_qs << 18.0 << 13.0;
    QTest::newRow("portrait on 13x18") << u"300x500"_qs << 13.0 << 18.0;
}

// The whole image on a white canvas of the format's proportions, no smaller
// than the image and printing at the format's size: exactly ImageMagick's
// image set on white, centred.
void TestLabCopy::whiteEdges()
{
    QFETCH(QString, size);
    QFETCH(double, widthCm);
    QFETCH(double, heightCm);
    const QString original = path(u"foto.png"_qs);
    QCOMPARE(run(u"convert"_qs, {u"-size"_qs, size, u"xc:"_qs, u"+noise"_qs, u"Random"_qs, original}).status, 0);
    LabCopyRequest asked = request(original, 13, 18, u"13×18"_qs);
    asked.shape = CopyShape::WhiteEdges;
    const LabCopyResult result = makeLabCopy(asked);
    QVERIFY(result.copy);
    const LabCopy &copy = *result.copy;
    const int width = size.section(u'x', 0, 0).toInt(), height = size.section(u'x', 1).toInt();
    const qint64 canvasWidth = copy.geometry.width, canvasHeight = copy.geometry.height;
    QVERIFY(canvasWidth >= width && canvasHeight >= height);
    QVERIFY(canvasWidth == width || canvasHeight == height || canvasWidth <= width * 1.06
            || canvasHeight <= height * 1.06);
    printsAt(copy.path, widthCm, heightCm);
    const QString expected = path(u"expected.png"_qs);
    QCOMPARE(run(u"convert"_qs, {u"-size"_qs, u"%1x%2"_qs.arg(canvasWidth).arg(canvasHeight), u"xc:white"_qs,
                                 original, u"-geometry"_qs,
                                 u"+%1+%2"_qs.arg((canvasWidth - width) / 2).arg((canvasHeight - height) / 2),
                                 u"-composite"_qs, expected})
                 .status,
             0);
    QCOMPARE(differingPixels(expected, copy.path), u"0"_qs);
}

// A JPEG that TurboJPEG cannot cut (luminance sampled 3 × 1, which it does
// not know) is
// refused unless re-encoding is allowed; one that cannot be decoded at all
// (12 bits a sample) cannot be re-encoded either.
void TestLabCopy::jpegThatNeedsReencoding()
{
    const QString original = path(u"foto.jpg"_qs);
    QVERIFY(makeJpeg(original, 640, 480, u"3x1,1x1,1x1"_qs, false, 1));
    LabCopyRequest asked = request(original, 10, 15, u"10×15"_qs);
    const LabCopyResult refused = makeLabCopy(asked);
    QVERIFY(!refused.copy);
    QCOMPARE(refused.refusal, Refusal::NeedsReencoding);
    QCOMPARE(entries(m_folder->path()), QStringList{u"foto.jpg"_qs});
    QCOMPARE(planLabCopy(asked).refusal, Refusal::NeedsReencoding);

    asked.reencodeJpeg = true;
    const LabCopyResult result = makeLabCopy(asked);
    QVERIFY(result.copy);
    QCOMPARE(result.copy->encoding, CopyEncoding::Reencoded);
    const PixelRect &f = result.copy->geometry.frame;
    QCOMPARE(identify(u"%wx%h %[jpeg:sampling-factor] %Q"_qs, result.copy->path),
             u"%1x%2 1x1,1x1,1x1 95"_qs.arg(f.width).arg(f.height));
    printsAt(result.copy->path, 15, 10);
    QVERIFY(!exiftool(result.copy->path, {u"ThumbnailImage"_qs}).contains(u"ThumbnailImage"_qs));
    QCOMPARE(exiftoolValue(result.copy->path, u"XMP-exif:ExifImageWidth"_qs), QString::number(f.width));
    QCOMPARE(exiftoolValue(result.copy->path, u"XMP-tiff:Orientation"_qs), u"1"_qs);
    QVERIFY(exiftool(result.copy->path, {u"ProfileDescription"_qs}).contains(u"ProfileDescription"_qs));

    // Its frame header made to say 12 bits a sample, as the reader's test
    // image is: TurboJPEG takes only 8.
    const QString twelve = path(u"dodici.jpg"_qs);
    QVERIFY(makeJpeg(twelve, 640, 480, u"2x2,1x1,1x1"_qs, false, 1));
    QByteArray bytes = contents(twelve);
    const qsizetype frame = bytes.lastIndexOf(QByteArray("\xff\xc0", 2)); // not the thumbnail's
    QVERIFY(frame > 0);
    bytes[frame + 4] = 12;
    QFile file(twelve);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    LabCopyRequest deep = request(twelve, 10, 15);
    QCOMPARE(makeLabCopy(deep).refusal, Refusal::NeedsReencoding);
    deep.reencodeJpeg = true;
    QCOMPARE(makeLabCopy(deep).refusal, Refusal::CannotDecode);
}

void TestLabCopy::otherTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<CopyType>("as");
    QTest::addColumn<QString>("copyName");

    QTest::newRow("WebP as JPEG") << u"foto.webp"_qs << CopyType::Jpeg << u"foto_10x15.jpg"_qs;
    QTest::newRow("WebP as PNG") << u"foto.webp"_qs << CopyType::Png << u"foto_10x15.png"_qs;
    QTest::newRow("GIF as PNG") << u"foto.gif"_qs << CopyType::Png << u"foto_10x15.png"_qs;
    QTest::newRow("Photoshop as PNG") << u"foto.psd"_qs << CopyType::Png << u"foto_10x15.png"_qs;
    QTest::newRow("Photoshop as JPEG") << u"foto.psd"_qs << CopyType::Jpeg << u"foto_10x15.jpg"_qs;
    QTest::newRow("HEIC as JPEG") << u"foto.heic"_qs << CopyType::Jpeg << u"foto_10x15.jpg"_qs;
    QTest::newRow("AVIF as PNG") << u"foto.avif"_qs << CopyType::Png << u"foto_10x15.png"_qs;
    QTest::newRow("JPEG XL as PNG") << u"foto.jxl"_qs << CopyType::Png << u"foto_10x15.png"_qs;
}

// Types a lab does not take become a JPEG or a PNG, as asked, upright, at
// the resolution that prints the format; a lossless WebP, a GIF or a
// Photoshop file cut into a PNG is exactly ImageMagick's cut of it.
void TestLabCopy::otherTypes()
{
    QFETCH(QString, name);
    QFETCH(CopyType, as);
    QFETCH(QString, copyName);
    const QString original = path(name);
    const QString source = path(u"source.png"_qs);
    QCOMPARE(run(u"convert"_qs, {u"-size"_qs, u"480x320"_qs, u"xc:"_qs, u"+noise"_qs, u"Random"_qs, u"-depth"_qs,
                                 u"8"_qs, source})
                 .status,
             0);
    if (name.endsWith(u".heic") || name.endsWith(u".avif")) {
        REQUIRE_TOOL(heifEncProgram);
        const QStringList avif = name.endsWith(u".avif") ? QStringList{u"-A"_qs} : QStringList();
        QCOMPARE(run(u"heif-enc"_qs, avif + QStringList{u"-q"_qs, u"90"_qs, u"-o"_qs, original, source}).status, 0);
    } else if (name.endsWith(u".jxl")) {
        REQUIRE_TOOL(cjxlProgram);
        QCOMPARE(run(u"cjxl"_qs, {source, original, u"-d"_qs, u"0"_qs}).status, 0);
    } else if (name.endsWith(u".psd")) {
        QCOMPARE(run(u"convert"_qs, {source, u"-compress"_qs, u"RLE"_qs, original}).status, 0);
    } else if (name.endsWith(u".gif")) {
        QCOMPARE(run(u"convert"_qs, {source, u"-colors"_qs, u"64"_qs, original}).status, 0);
    } else {
        QCOMPARE(run(u"convert"_qs, {source, u"-define"_qs, u"webp:lossless=true"_qs, original}).status, 0);
    }
    QFile::remove(source);
    LabCopyRequest asked = request(original, 10, 15, u"10×15"_qs);
    asked.otherTypesAs = as;
    const LabCopyResult result = makeLabCopy(asked);
    QVERIFY2(result.copy, result.refusal ? qPrintable(QString::number(int(*result.refusal))) : "no copy");
    QCOMPARE(QFileInfo(result.copy->path).fileName(), copyName);
    QCOMPARE(result.copy->encoding, CopyEncoding::Reencoded);
    const PixelRect &f = result.copy->geometry.frame;
    QCOMPARE(identify(u"%m %wx%h"_qs, result.copy->path),
             u"%1 %2x%3"_qs.arg(as == CopyType::Png ? u"PNG"_qs : u"JPEG"_qs).arg(f.width).arg(f.height));
    printsAt(result.copy->path, 15, 10);
    if (as == CopyType::Png && !name.endsWith(u".heic") && !name.endsWith(u".avif") && !name.endsWith(u".jxl")) {
        const QString expected = path(u"expected.png"_qs);
        // A Photoshop file's first image is its composite.
        QCOMPARE(run(u"convert"_qs, {original + u"[0]"_qs, u"-crop"_qs,
                                     u"%1x%2+%3+%4"_qs.arg(f.width).arg(f.height).arg(f.x).arg(f.y), u"+repage"_qs,
                                     expected})
                     .status,
                 0);
        QCOMPARE(differingPixels(expected, result.copy->path), u"0"_qs);
    }
}

// A name already taken gets " (2)", then " (3)": the file there stays as it was.
void TestLabCopy::nameTaken()
{
    const QString original = path(u"foto.jpg"_qs);
    QVERIFY(makeJpeg(original, 640, 480, u"2x2,1x1,1x1"_qs, false, 1));
    QFile taken(path(u"foto_20x30.jpg"_qs));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's");
    taken.close();
    const LabCopyRequest asked = request(original, 20, 30, u"20×30"_qs);
    QCOMPARE(makeLabCopy(asked).copy->path, path(u"foto_20x30 (2).jpg"_qs));
    QCOMPARE(makeLabCopy(asked).copy->path, path(u"foto_20x30 (3).jpg"_qs));
    QCOMPARE(contents(path(u"foto_20x30.jpg"_qs)), QByteArray("someone else's"));
    // Sides typed by hand name the copy in centimetres with a point.
    QCOMPARE(QFileInfo(makeLabCopy(request(original, 21, 29.7)).copy->path).fileName(), u"foto_21x29.7cm.jpg"_qs);
}

void TestLabCopy::refused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("missing") << u"missing"_qs << Refusal::Missing;
    QTest::newRow("not an image") << u"text"_qs << Refusal::NotAReadableImage;
    QTest::newRow("cut outside the image") << u"outside"_qs << Refusal::FrameOutsideImage;
    QTest::newRow("name of the original") << u"original"_qs << Refusal::CopyIsOriginal;
    QTest::newRow("no such folder") << u"folder"_qs << Refusal::FolderMissing;
    QTest::newRow("too few pixels") << u"tiny"_qs << Refusal::TooFewPixels;
    QTest::newRow("cut short") << u"short"_qs << Refusal::Damaged;
}

// Each refusal leaves the folder as it was.
void TestLabCopy::refused()
{
    QFETCH(QString, what);
    QFETCH(Refusal, refusal);
    const QString original = path(u"foto.jpg"_qs);
    QVERIFY(makeJpeg(original, 640, 480, u"2x2,1x1,1x1"_qs, false, 1));
    LabCopyRequest asked = request(original, 10, 15, u"10×15"_qs);
    if (what == u"missing") {
        asked.path = path(u"mancante.jpg"_qs);
    } else if (what == u"text") {
        QFile text(path(u"appunti.jpg"_qs));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("1920 x 1080\n");
        asked.path = text.fileName();
    } else if (what == u"outside") {
        asked.position = {FrameAnchor::At, 400, 0};
    } else if (what == u"original") {
        asked.name = u"foto.jpg"_qs;
    } else if (what == u"folder") {
        asked.folder = path(u"nessuna"_qs);
    } else if (what == u"short") {
        QVERIFY(QFile::resize(original, QFileInfo(original).size() / 2));
    } else if (what == u"tiny") {
        asked.format = {84.1, 118.9, u"A0"_qs};
        QVERIFY(makeJpeg(original, 40, 30, u"1x1,1x1,1x1"_qs, false, 1));
    }
    const QStringList before = entries(m_folder->path());
    const LabCopyResult planned = planLabCopy(asked);
    const LabCopyResult result = makeLabCopy(asked);
    QVERIFY(!result.copy);
    QCOMPARE(result.refusal, refusal);
    // A JPEG cut short in its image data may show so only when it is cut.
    if (what != u"short")
        QCOMPARE(planned.refusal, refusal);
    QCOMPARE(entries(m_folder->path()), before);
}

// A folder that cannot be written into: refused, and nothing in it.
void TestLabCopy::readOnlyFolder()
{
    const QString original = path(u"foto.jpg"_qs);
    QVERIFY(makeJpeg(original, 640, 480, u"2x2,1x1,1x1"_qs, false, 1));
    QVERIFY(QDir(m_folder->path()).mkdir(u"chiusa"_qs));
    const QString closed = path(u"chiusa"_qs);
    QVERIFY(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                        | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(original, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    LabCopyRequest asked = request(original, 10, 15, u"10×15"_qs);
    asked.folder = closed;
    // Permissions do not stop root: tried as the user nobody.
    const auto check = [&] {
        const LabCopyResult result = makeLabCopy(asked);
        return !result.copy && result.refusal == Refusal::ReadOnlyFolder;
    };
    if (geteuid() == 0)
        QCOMPARE(asNobody(check), 0);
    else
        QVERIFY(check());
    QVERIFY(entries(closed).isEmpty());
    QVERIFY(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestLabCopy::failureLeavesNothing_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("disk full") << Step::Write << ENOSPC << Refusal::DiskFull;
    QTest::newRow("flush fails") << Step::SyncFile << EIO << Refusal::WriteError;
    QTest::newRow("link fails") << Step::Link << EIO << Refusal::CannotCreateInFolder;
    QTest::newRow("no nameless file") << Step::CreateUnnamed << EOPNOTSUPP << Refusal::CheckFailed;
}

// A failure on the way leaves nothing beside the original; without
// nameless files the copy is made under a hidden name, which goes too
// (the check spoilt to make that one fail).
void TestLabCopy::failureLeavesNothing()
{
    QFETCH(Step, step);
    QFETCH(int, error);
    QFETCH(Refusal, refusal);
    const QString original = path(u"foto.jpg"_qs);
    QVERIFY(makeJpeg(original, 640, 480, u"2x2,1x1,1x1"_qs, false, 1));
    const QByteArray before = contents(original);
    imagewrite_testing::failAt(step, error);
    if (step == Step::CreateUnnamed) {
        imagewrite_testing::beforeCheck([](int descriptor) {
            const char junk = 'x';
            QCOMPARE(::pwrite(descriptor, &junk, 1, 1000), ssize_t(1));
        });
    }
    const LabCopyResult result = makeLabCopy(request(original, 10, 15, u"10×15"_qs));
    imagewrite_testing::beforeCheck({});
    QVERIFY(!result.copy);
    QCOMPARE(result.refusal, refusal);
    QCOMPARE(entries(m_folder->path()), QStringList{u"foto.jpg"_qs});
    QCOMPARE(contents(original), before);
}

QStringList TestLabCopy::makeFive()
{
    const QString first = path(u"foto0.jpg"_qs);
    if (!makeJpeg(first, 320, 240, u"2x2,1x1,1x1"_qs, false, 1))
        return {};
    QStringList files{first};
    for (int i = 1; i < 5; ++i) {
        files << path(u"foto%1.jpg"_qs.arg(i));
        if (!QFile::copy(first, files.back()))
            return {};
    }
    return files;
}

// Five copies in one run, three into one folder and two into another, as
// strace sees the system's calls: the new files flushed to the disk (one
// syncfs for the group, no fsync of a copy of its own) before the first is
// linked under its name, and each folder flushed after the last link into
// it.
void TestLabCopy::groupSystemCallOrder()
{
    // Under strace, this same test makes the copies it is told and ends.
    if (qEnvironmentVariableIsSet(tracedCopies)) {
        const QStringList told = qEnvironmentVariable(tracedCopies).split(u'\n');
        std::vector<LabCopyRequest> requests;
        for (qsizetype i = 0; i < told.size() / 2; ++i) {
            requests.push_back(request(told[i], 10, 15, u"10×15"_qs));
            requests.back().folder = told[told.size() / 2 + i];
        }
        int made = 0;
        LabCopyLimits oneGroup; // however slowly the copies are made under strace
        oneGroup.reportWithin = std::chrono::hours(1);
        QVERIFY(makeLabCopies(
            requests, {}, [&](int, const LabCopyResult &result) { made += bool(result.copy); }, oneGroup));
        QCOMPARE(made, int(requests.size()));
        return;
    }
    REQUIRE_TOOL(straceProgram);
    const QStringList files = makeFive();
    QVERIFY(!files.isEmpty());
    const QString uno = QDir(m_folder->path()).canonicalPath() + u"/uno"_qs;
    const QString due = QDir(m_folder->path()).canonicalPath() + u"/due"_qs;
    QVERIFY(QDir().mkdir(uno) && QDir().mkdir(due));
    const QStringList folders{uno, uno, uno, due, due};
    const QString log = path(u"strace.log"_qs);
    QProcess traced;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(tracedCopies), (files + folders).join(u'\n'));
    // LeakSanitizer cannot run under a tracer (tools/sanitize.sh).
    const QString sanitizer = environment.value(u"ASAN_OPTIONS"_qs);
    environment.insert(u"ASAN_OPTIONS"_qs, sanitizer + (sanitizer.isEmpty() ? u""_qs : u":"_qs) + u"detect_leaks=0"_qs);
    traced.setProcessEnvironment(environment);
    // -y: each descriptor with the path it is open at, so that a folder's
    // flush is told from a file's.
    traced.start(QStandardPaths::findExecutable(u"strace"_qs),
                 {u"-f"_qs, u"-qq"_qs, u"-y"_qs, u"-s"_qs, u"512"_qs, u"-o"_qs, log, u"-e"_qs,
                  u"trace=fsync,fdatasync,syncfs,sync,linkat"_qs, QCoreApplication::applicationFilePath(),
                  u"groupSystemCallOrder"_qs});
    QVERIFY(traced.waitForFinished(120000));
    QVERIFY2(traced.exitStatus() == QProcess::NormalExit && traced.exitCode() == 0,
             (traced.readAllStandardOutput() + traced.readAllStandardError()).constData());

    // The calls in order: "flush" for a new file's (or its file system's),
    // "folder <path>" for a folder's, "link <folder>" for a link.
    QStringList calls;
    const QRegularExpression call(u"^\\d+\\s+(\\w+)\\((.*)$"_qs);
    const QRegularExpression descriptor(u"^\\d+<([^>]*)>"_qs);
    const QRegularExpression linkInto(u"^[^,]+, \"[^\"]*\", \\d+<([^>]*)>"_qs);
    for (const QByteArray &line : contents(log).split('\n')) {
        const auto match = call.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1), arguments = match.captured(2);
        if (name == u"linkat") {
            calls << u"link "_qs + linkInto.match(arguments).captured(1);
        } else if (name == u"sync") {
            calls << u"sync"_qs;
        } else {
            const QString open = descriptor.match(arguments).captured(1);
            calls << (name == u"fsync" && (open == uno || open == due) ? u"folder "_qs + open : u"flush "_qs + name);
        }
    }
    const QString seen = calls.join(u" | "_qs);
    QCOMPARE(calls.filter(u"link "_qs).size(), 5);
    QCOMPARE(calls.count(u"flush syncfs"_qs), 1);
    QCOMPARE(calls.filter(u"flush "_qs).size(), 1); // no copy flushed alone
    QVERIFY2(!calls.contains(u"sync"_qs), qPrintable(seen));
    qsizetype firstLink = -1, lastFlush = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i].startsWith(u"link ") && firstLink < 0)
            firstLink = i;
        if (calls[i].startsWith(u"flush "))
            lastFlush = i;
    }
    QVERIFY2(lastFlush >= 0 && lastFlush < firstLink, qPrintable(seen));
    for (const QString &folder : {uno, due}) {
        const qsizetype lastLink = calls.lastIndexOf(u"link "_qs + folder);
        QVERIFY2(lastLink >= 0 && calls.indexOf(u"folder "_qs + folder, lastLink) > lastLink, qPrintable(seen));
    }
    QCOMPARE(entries(uno), (QStringList{u"foto0_10x15.jpg"_qs, u"foto1_10x15.jpg"_qs, u"foto2_10x15.jpg"_qs}));
    QCOMPARE(entries(due), (QStringList{u"foto3_10x15.jpg"_qs, u"foto4_10x15.jpg"_qs}));
}

// A group is closed once its first copy was made so long ago, so that a
// copy's report does not wait behind every copy after it; given time, the
// group takes them all.
void TestLabCopy::groupClosedInTime_data()
{
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<bool>("reportedBeforeLastBegun");
    QTest::newRow("at once") << 0 << true;
    QTest::newRow("within an hour") << 3600000 << false;
}

void TestLabCopy::groupClosedInTime()
{
    QFETCH(int, withinMs);
    QFETCH(bool, reportedBeforeLastBegun);
    const QStringList files = makeFive();
    QVERIFY(!files.isEmpty());
    std::vector<LabCopyRequest> requests;
    for (const QString &file : files.mid(0, 3))
        requests.push_back(request(file, 10, 15, u"10×15"_qs));
    LabCopyLimits limits;
    limits.atOnce = 1;
    limits.reportWithin = std::chrono::milliseconds(withinMs);
    QStringList events;
    int made = 0;
    QVERIFY(makeLabCopies(
        requests,
        [&] {
            events << u"begun"_qs;
            return false;
        },
        [&](int index, const LabCopyResult &result) {
            made += bool(result.copy);
            events << u"done %1"_qs.arg(index);
        },
        limits));
    QCOMPARE(made, 3);
    QCOMPARE(events.count(u"begun"_qs), 3);
    QCOMPARE(events.indexOf(u"done 0"_qs) < events.lastIndexOf(u"begun"_qs), reportedBeforeLastBegun);
}

void TestLabCopy::groupFailures_data()
{
    QTest::addColumn<QString>("fault"); // what goes wrong
    QTest::addColumn<int>("at");        // for whom, or when
    QTest::addColumn<int>("groupFiles");
    QTest::addColumn<QList<int>>("made"); // the copies made; the others refused, or not tried
    QTest::addColumn<int>("reports");
    QTest::addColumn<Refusal>("refusal"); // of a copy not made

    QTest::newRow("a file that is no image, in the middle")
        << u"no image"_qs << 2 << 16 << QList{0, 1, 3, 4} << 5 << Refusal::NotAReadableImage;
    QTest::newRow("a copy spoilt before its check, in the middle")
        << u"spoilt"_qs << 2 << 16 << QList{0, 1, 3, 4} << 5 << Refusal::CheckFailed;
    QTest::newRow("the group's flush fails")
        << u"flush"_qs << 0 << 16 << QList<int>{} << 5 << Refusal::WriteError;
    QTest::newRow("the second group's flush fails")
        << u"flush"_qs << 2 << 2 << QList{0, 1, 4} << 5 << Refusal::WriteError;
    // A cancel as the third copy would be begun: the first, and the second
    // begun beside it, are in hand.
    QTest::newRow("a cancel before the third copy")
        << u"cancel"_qs << 3 << 16 << QList{0, 1} << 2 << Refusal::WriteError;
    // In groups of two, the third copy is begun while the first group is
    // flushed: in hand when the cancel comes, it is made in a group of its
    // own.
    QTest::newRow("a cancel after the first group")
        << u"cancel"_qs << 4 << 2 << QList{0, 1, 2} << 3 << Refusal::WriteError;
}

// A run of five copies of which some fail: the others are made whole (the
// pixels of jpegtran's cut of the same part), each reported in order, and
// nothing but the copies made is left in the folder.
void TestLabCopy::groupFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(int, groupFiles);
    QFETCH(QList<int>, made);
    QFETCH(int, reports);
    QFETCH(Refusal, refusal);
    const QStringList files = makeFive();
    QVERIFY(!files.isEmpty());
    if (fault == u"no image") {
        QFile text(files[at]);
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("1920 x 1080\n");
    }
    std::map<QString, QByteArray> before;
    for (const QString &file : files)
        before[file] = contents(file);

    LabCopyLimits limits;
    limits.group.files = groupFiles;
    limits.reportWithin = std::chrono::hours(1);
    std::atomic_int checks = 0;
    if (fault == u"spoilt") {
        // One at a time, so that the copies are checked in order.
        limits.atOnce = 1;
        imagewrite_testing::beforeCheck([&](int descriptor) {
            if (checks++ == at) {
                const char junk = 'x';
                QCOMPARE(::pwrite(descriptor, &junk, 1, 1000), ssize_t(1));
            }
        });
    }
    if (fault == u"flush" && at == 0)
        imagewrite_testing::failAt(Step::SyncFile, EIO);
    std::vector<LabCopyRequest> requests;
    for (const QString &file : files) {
        requests.push_back(request(file, 10, 15, u"10×15"_qs));
        requests.back().position = {FrameAnchor::At, 0, 0};
    }
    int asks = 0;
    QList<int> reported;
    QList<LabCopyResult> results;
    makeLabCopies(
        requests, [&] { return fault == u"cancel" && ++asks >= at; },
        [&](int index, const LabCopyResult &result) {
            reported << index;
            results << result;
            if (fault == u"flush" && at > 0 && reported.size() == at)
                imagewrite_testing::failAt(Step::SyncFile, EIO);
        },
        limits);

    QCOMPARE(reported.size(), reports);
    QStringList expected;
    for (const QString &file : files)
        expected << QFileInfo(file).fileName();
    for (int i = 0; i < reported.size(); ++i) {
        QCOMPARE(reported[i], i);
        if (!made.contains(i)) {
            QVERIFY(!results[i].copy);
            QCOMPARE(results[i].refusal, refusal);
            continue;
        }
        QVERIFY2(results[i].copy, results[i].refusal ? qPrintable(QString::number(int(*results[i].refusal))) : "");
        const QString copy = results[i].copy->path;
        QCOMPARE(copy, path(u"foto%1_10x15.jpg"_qs.arg(i)));
        expected << QFileInfo(copy).fileName();
        // The cut at the corner, as jpegtran makes it from the original.
        const QString cut = path(u"jpegtran.jpg"_qs);
        QCOMPARE(run(u"jpegtran"_qs, {u"-crop"_qs, identify(u"%wx%h+0+0"_qs, copy), u"-copy"_qs, u"all"_qs,
                                      u"-outfile"_qs, cut, files[i]})
                     .status,
                 0);
        QCOMPARE(differingPixels(cut, copy), u"0"_qs);
        QVERIFY(QFile::remove(cut));
    }
    expected.sort();
    QCOMPARE(entries(m_folder->path()), expected);
    for (const QString &file : files)
        QCOMPARE(contents(file), before[file]);
}

QTEST_GUILESS_MAIN(TestLabCopy)
#include "tst_labcopy.moc"
