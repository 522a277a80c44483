// Reading an image file's size and resolution from its header: files that Qt
// writes at test time, small committed files for what Qt cannot write
// (tools/make-test-images.sh made them), sizes as the image is seen checked
// against other readers, and files that give no header.
#include "asnobody.h"
#include "heif.h"
#include "containerfixtures.h"
#include "containers/bytesource.h"
#include "cutfiles.h"
#include "externaltools.h"
#include "formatfields.h"
#include "imageheader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <libheif/heif.h>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace dimvaro;
using namespace fixtures;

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

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline constexpr ExternalTool jpegXlDecoder{"djxl", "djxl", "libjxl-tools"};

// Who tells, apart from the reader, how large an image is as it is seen.
enum class Oracle {
    ExifTool,    // the stored size and the EXIF or TIFF orientation, by exiftool
    ImageMagick, // the size of the pixels decoded and turned, by ImageMagick
    JpegXl,      // the size of the pixels djxl decodes, by ImageMagick
};

// A program's standard output, simplified; empty when it fails.
QString outputOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// The columns of a table of files in tests/images: the name, the size as
// seen and the resolution the header declares.
void fileColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<qint64>("hundredths"); // of a dot per inch; 0 for none
}

QTestData &fileRow(const char *name, qint64 width, qint64 height, qint64 hundredths)
{
    return QTest::newRow(name) << QString::fromLatin1(name) << width << height << hundredths;
}

} // namespace

Q_DECLARE_METATYPE(Oracle)
Q_DECLARE_METATYPE(dimvaro::ReadFailure)

class TestImageHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writtenByQt_data();
    void writtenByQt();
    void committedFiles_data();
    void committedFiles();
    void sizeAsSeen_data();
    void sizeAsSeen();
    void heifBoxes_data();
    void heifBoxes();
    void heifCutShort_data();
    void heifCutShort();
    void noHeader_data();
    void noHeader();
    void incomplete_data();
    void incomplete();
    void pngFields_data();
    void pngFields();
    void jpegFields_data();
    void jpegFields();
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
    fileColumns();
    const auto row = fileRow;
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
    // A TIFF's XMP packet declares the resolution only where its own tags
    // declare none.
    row("tags-over-xmp.tif", 5, 3, 30000);
    row("unit-none-then-xmp.tif", 5, 3, 60000);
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

// Width and height as the image is seen: turned by a quarter by an EXIF or
// TIFF orientation of 5 to 8, or by a HEIF's own rotation, and cropped by
// its clean aperture; and the resolution of HEIF, AVIF and JPEG XL files.
// Another reader says the same of each file.
void TestImageHeader::sizeAsSeen_data()
{
    fileColumns();
    QTest::addColumn<Oracle>("oracle");

    auto row = [&](const char *name, qint64 width, qint64 height, qint64 hundredths, Oracle oracle) {
        fileRow(name, width, height, hundredths) << oracle;
    };
    // Stored 5 x 3, JFIF 300 dpi: 1 to 4 keep the sides, 5 to 8 swap
    // them; 9 is no orientation. Sides that differ still declare none.
    row("orientation-1.jpg", 5, 3, 30000, Oracle::ImageMagick);
    row("orientation-2.jpg", 5, 3, 30000, Oracle::ImageMagick);
    row("orientation-3.jpg", 5, 3, 30000, Oracle::ImageMagick);
    row("orientation-4.jpg", 5, 3, 30000, Oracle::ImageMagick);
    row("orientation-5.jpg", 3, 5, 30000, Oracle::ImageMagick);
    row("orientation-6.jpg", 3, 5, 30000, Oracle::ImageMagick);
    row("orientation-7.jpg", 3, 5, 30000, Oracle::ImageMagick);
    row("orientation-8.jpg", 3, 5, 30000, Oracle::ImageMagick);
    row("orientation-9.jpg", 5, 3, 30000, Oracle::ExifTool);
    row("orientation-6-differing.jpg", 3, 5, 0, Oracle::ImageMagick);
    row("orientation-6.png", 3, 5, 30000, Oracle::ExifTool);
    row("orientation-5.webp", 3, 5, 30000, Oracle::ExifTool);
    row("orientation-8.tif", 3, 5, 30000, Oracle::ImageMagick);
    row("orientation-7.psd", 3, 5, 30000, Oracle::ExifTool);
    // HEIF: a grid of one tile cut to 5 x 3, turned and mirrored by its
    // own boxes, cropped by a clean aperture of 4 x 2; a grid of 2 x 2.
    row("plain.heic", 5, 3, 0, Oracle::ImageMagick);
    row("heif-rotated-90.heic", 3, 5, 0, Oracle::ImageMagick);
    row("heif-rotated-180.heic", 5, 3, 0, Oracle::ImageMagick);
    row("heif-mirrored.heic", 5, 3, 0, Oracle::ImageMagick);
    row("heif-mirrored-rotated-270.heic", 3, 5, 0, Oracle::ImageMagick);
    row("heif-clean-aperture.heic", 4, 2, 0, Oracle::ImageMagick);
    row("heif-clean-aperture-rotated.heic", 2, 4, 0, Oracle::ImageMagick);
    row("heif-grid-2x2.heic", 100, 120, 0, Oracle::ImageMagick);
    // EXIF's orientation 6 inside a HEIF turns nothing a second time.
    row("heif-exif-orientation-6.heic", 6, 4, 30000, Oracle::ImageMagick);
    row("heif-rotated-exif-orientation-6.heic", 4, 6, 30000, Oracle::ImageMagick);
    row("heif-xmp-150.heic", 5, 3, 15000, Oracle::ImageMagick);
    row("plain.avif", 5, 3, 0, Oracle::ImageMagick);
    row("avif-exif-300.avif", 5, 3, 30000, Oracle::ImageMagick);
    row("avif-rotated-270.avif", 3, 5, 0, Oracle::ImageMagick);
    // JPEG XL: a bare codestream; a JPEG turned into one, its orientation
    // made the codestream's and its Exif box compressed; a plain Exif box,
    // whose orientation turns nothing, before and after the codestream.
    row("plain.jxl", 5, 3, 0, Oracle::JpegXl);
    row("jpeg-orientation-6.jxl", 4, 6, 30000, Oracle::JpegXl);
    row("jxl-exif-first.jxl", 5, 3, 30000, Oracle::JpegXl);
    row("jxl-exif-last.jxl", 5, 3, 30000, Oracle::JpegXl);
}

void TestImageHeader::sizeAsSeen()
{
    QFETCH(QString, name);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, hundredths);
    QFETCH(Oracle, oracle);

    const QString path = committed(name);
    const auto header = readImageHeader(path);
    QVERIFY(header);
    QCOMPARE(header->width, width);
    QCOMPARE(header->height, height);
    QCOMPARE(::hundredths(*header), hundredths);

    // What another reader says.
    const QString expected = QStringLiteral("%1 %2").arg(width).arg(height);
    switch (oracle) {
    case Oracle::ExifTool: {
        REQUIRE_TOOL(exiftoolProgram);
        const QStringList stored = outputOf(u"exiftool"_qs, {u"-n"_qs, u"-s3"_qs, u"-ImageWidth"_qs,
                                                             u"-ImageHeight"_qs, u"-Orientation"_qs, path})
                                       .split(u' ');
        QCOMPARE(stored.size(), 3);
        const int orientation = stored[2].toInt();
        const bool quarterTurn = orientation >= 5 && orientation <= 8;
        QCOMPARE(quarterTurn ? stored[1] + u' ' + stored[0] : stored[0] + u' ' + stored[1], expected);
        break;
    }
    case Oracle::ImageMagick:
        REQUIRE_TOOL(imageMagickProgram);
        QCOMPARE(outputOf(u"convert"_qs, {path + u"[0]"_qs, u"-auto-orient"_qs, u"-format"_qs, u"%w %h"_qs,
                                          u"info:"_qs}),
                 expected);
        break;
    case Oracle::JpegXl: {
        REQUIRE_TOOL(jpegXlDecoder);
        REQUIRE_TOOL(imageMagickProgram);
        const QString decoded = m_dir.filePath(u"decoded.png"_qs);
        QFile::remove(decoded);
        outputOf(u"djxl"_qs, {path, decoded});
        QVERIFY(QFile::exists(decoded));
        QCOMPARE(outputOf(u"convert"_qs, {decoded, u"-format"_qs, u"%w %h"_qs, u"info:"_qs}), expected);
        break;
    }
    }
}

// HEIF and AVIF files read from their boxes, never from the coded image:
// the size libheif and ImageMagick give, and the EXIF and XMP items that
// libheif attaches to the primary image, byte for byte; the resolution they
// declare, which exiftool reads from the EXIF, or else from the XMP.
void TestImageHeader::heifBoxes_data()
{
    fileColumns();
    const auto row = fileRow;
    // A grid of one tile cut to 5 x 3 (ImageMagick's), turned, mirrored and
    // cropped by its own boxes; the clean aperture of 3.5 x 2.5 rounded half
    // up; a grid of 2 x 2 tiles.
    row("plain.heic", 5, 3, 0);
    row("heif-rotated-90.heic", 3, 5, 0);
    row("heif-rotated-180.heic", 5, 3, 0);
    row("heif-mirrored.heic", 5, 3, 0);
    row("heif-mirrored-rotated-270.heic", 3, 5, 0);
    row("heif-clean-aperture.heic", 4, 2, 0);
    row("heif-clean-aperture-rotated.heic", 2, 4, 0);
    row("heif-clean-aperture-halves.heic", 4, 3, 0);
    row("heif-grid-2x2.heic", 100, 120, 0);
    row("heif-exif-orientation-6.heic", 6, 4, 30000);
    row("heif-rotated-exif-orientation-6.heic", 4, 6, 30000);
    row("heif-xmp-150.heic", 5, 3, 15000);
    row("plain.avif", 5, 3, 0);
    row("avif-exif-300.avif", 5, 3, 30000);
    row("avif-rotated-270.avif", 3, 5, 0);
    // heif-enc's: coded whole with a thumbnail, EXIF at 300 dpi over XMP at
    // 150; a grid in the idat box with XMP alone.
    row("heifenc-thumbnail.heic", 128, 96, 30000);
    row("heifenc-thumbnail.avif", 128, 96, 30000);
    row("heifenc-grid-xmp-150.heic", 64, 48, 15000);
    // Major brand "mif1", as cameras write it: with "heic" among the others,
    // or with no coding's brand at all, HEVC and AV1.
    row("heifenc-mif1.heic", 128, 96, 30000);
    row("mif1-only.heic", 128, 96, 30000);
    row("mif1-only.avif", 128, 96, 30000);
}

namespace {

// A metadata block that libheif attaches to the primary image: the first of
// the type (and content type), whole.
QByteArray libheifMetadata(const heif_image_handle *image, const char *type, const char *contentType = nullptr)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(image, type);
    std::vector<heif_item_id> ids(std::size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(image, type, ids.data(), count);
    for (const heif_item_id id : ids) {
        if (contentType && qstrcmp(heif_image_handle_get_metadata_content_type(image, id), contentType) != 0)
            continue;
        QByteArray data(qsizetype(heif_image_handle_get_metadata_size(image, id)), '\0');
        if (heif_image_handle_get_metadata(image, id, data.data()).code != heif_error_Ok)
            return "libheif failed";
        return data;
    }
    return {};
}

} // namespace

void TestImageHeader::heifBoxes()
{
    QFETCH(QString, name);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, hundredths);
    const QString path = committed(name);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    containers::FileSource source(file.handle());
    const boxedimage::BoxReading boxes = boxedimage::readHeifBoxes(source);
    QCOMPARE(boxes.outcome, boxedimage::BoxReading::Outcome::Read);
    QCOMPARE(boxes.primary.width, width);
    QCOMPARE(boxes.primary.height, height);
    QVERIFY(!boxes.primary.incomplete);

    // libheif's reading: the size, and the metadata items, the EXIF one
    // after the count of bytes before its TIFF structure.
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    QCOMPARE(heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code,
             heif_error_Ok);
    heif_image_handle *handle = nullptr;
    QCOMPARE(heif_context_get_primary_image_handle(context.get(), &handle).code, heif_error_Ok);
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> image(handle,
                                                                                       &heif_image_handle_release);
    QCOMPARE(qint64(heif_image_handle_get_width(image.get())), width);
    QCOMPARE(qint64(heif_image_handle_get_height(image.get())), height);
    const QByteArray exif = libheifMetadata(image.get(), "Exif");
    const QByteArray exifStructure = exif.isEmpty() ? QByteArray() : exif.mid(4 + qFromBigEndian<quint32>(exif.data()));
    QCOMPARE(boxes.primary.exif, exifStructure);
    QCOMPARE(boxes.primary.xmp, libheifMetadata(image.get(), "mime", "application/rdf+xml"));

    const HeaderRead read = readImageHeaderOrFailure(path);
    QVERIFY(read.header);
    QCOMPARE(read.header->width, width);
    QCOMPARE(read.header->height, height);
    QCOMPARE(::hundredths(*read.header), hundredths);
    QVERIFY(!read.header->incomplete);

    REQUIRE_TOOL(imageMagickProgram);
    QCOMPARE(outputOf(u"identify"_qs, {u"-format"_qs, u"%w %h"_qs, path + u"[0]"_qs}),
             QStringLiteral("%1 %2").arg(width).arg(height));
    REQUIRE_TOOL(exiftoolProgram);
    // EXIF's two values first when it has them, else XMP's.
    const QStringList asked = {u"-s3"_qs, u"-EXIF:XResolution"_qs, u"-EXIF:YResolution"_qs, u"-XMP-tiff:XResolution"_qs,
                               u"-XMP-tiff:YResolution"_qs, path};
    const QStringList declared = outputOf(u"exiftool"_qs, asked).split(u' ', Qt::SkipEmptyParts);
    const QString dpi = QString::number(hundredths / 100);
    QCOMPARE(declared.mid(0, 2), hundredths ? QStringList({dpi, dpi}) : QStringList());
}

// A HEIF file cut short after its boxes still gives its size, and says it
// is incomplete when the coded data of its image runs past the end of the
// file; a whole file, one with a box after its image data, or one cut in a
// thumbnail after the image, is complete.
void TestImageHeader::heifCutShort_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<qint64>("hundredths"); // of a dot per inch; 0 for none
    QTest::addColumn<bool>("incomplete");

    // heif-enc puts the image's data first in the mdat box, then the EXIF
    // and XMP items, then the thumbnail's.
    const QByteArray heic = bytesOf(committed(u"heifenc-thumbnail.heic"_qs));
    const QByteArray avif = bytesOf(committed(u"heifenc-thumbnail.avif"_qs));
    const QByteArray grid = bytesOf(committed(u"heifenc-grid-xmp-150.heic"_qs));
    const auto imageData = [](const QByteArray &file) { return file.indexOf("mdat") + 4; };
    QTest::newRow("HEIC whole") << heic << qint64(128) << qint64(96) << qint64(30000) << false;
    QTest::newRow("HEIC with a box after its data")
        << heic + box("free", QByteArray(100, '\0')) << qint64(128) << qint64(96) << qint64(30000) << false;
    QTest::newRow("HEIC cut in its thumbnail") << heic.left(heic.size() - 10) << qint64(128) << qint64(96)
                                               << qint64(30000) << false;
    QTest::newRow("HEIC cut in its image data")
        << heic.left(imageData(heic) + 16) << qint64(128) << qint64(96) << qint64(0) << true;
    QTest::newRow("HEIC cut after its boxes") << heic.left(imageData(heic)) << qint64(128) << qint64(96) << qint64(0)
                                              << true;
    QTest::newRow("HEIC cut in the mdat box's header")
        << heic.left(imageData(heic) - 2) << qint64(128) << qint64(96) << qint64(0) << true;
    QTest::newRow("AVIF cut in its image data")
        << avif.left(imageData(avif) + 16) << qint64(128) << qint64(96) << qint64(0) << true;
    QTest::newRow("grid cut in its tile")
        << grid.left(imageData(grid) + 16) << qint64(64) << qint64(48) << qint64(0) << true;
}

void TestImageHeader::heifCutShort()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, hundredths);
    QFETCH(bool, incomplete);

    const QString path = m_dir.filePath(u"cut.heic"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    const HeaderRead read = readImageHeaderOrFailure(path);
    QVERIFY(read.header);
    QCOMPARE(read.header->width, width);
    QCOMPARE(read.header->height, height);
    QCOMPARE(::hundredths(*read.header), hundredths);
    QCOMPARE(read.header->incomplete, incomplete);
}

void TestImageHeader::noHeader_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ReadFailure>("failure");

    const auto committedRows = [](ReadFailure failure, std::initializer_list<const char *> names) {
        for (const char *name : names)
            QTest::newRow(name) << committed(QString::fromLatin1(name)) << failure;
    };
    committedRows(ReadFailure::Damaged,
                  {"truncated.png", "truncated.jpg", "truncated.tif", "truncated.webp", "truncated.bmp",
                   "truncated.gif", "truncated.psd", "zero-width.gif",
                   // no JPEG has 9 bits a sample; no BMP header is 13 bytes
                   "nine-bit.jpg", "bmp-header-13.bmp",
                   // cut short in the header, of each type that libheif and libjxl read
                   "truncated.heic", "truncated.avif", "truncated.jxl", "truncated-container.jxl",
                   // an image of 300000 x 300000 pixels
                   "heif-huge.heic"});
    committedRows(ReadFailure::UnsupportedKind,
                  {// camera raw files, whose first image is a preview
                   "canon.cr2", "dng-version.tif", "reduced-resolution.tif", "phase-one.tif",
                   // HEIF's form, brand "crx ": Canon's CR3, also one that names HEIF
                   // brands, which libheif would read
                   "camera.cr3", "crx-with-heif-brands.cr3"});
    committedRows(ReadFailure::NotAnImage, {"not-an-image.png"});

    QTest::newRow("missing") << m_dir.filePath(u"missing.png"_qs) << ReadFailure::Missing;
    const QString folder = m_dir.filePath(u"folder.png"_qs);
    QVERIFY(QDir().mkpath(folder));
    QTest::newRow("folder") << folder << ReadFailure::Folder;
    const QString dangling = m_dir.filePath(u"dangling.png"_qs);
    QVERIFY(QFile::link(m_dir.filePath(u"nowhere.png"_qs), dangling));
    QTest::newRow("dangling symlink") << dangling << ReadFailure::Missing;
    // Never opened: opening a FIFO would wait for a writer.
    const QString fifo = m_dir.filePath(u"fifo.png"_qs);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("FIFO") << fifo << ReadFailure::NotAFile;

    // Files made of a few bytes: by their first bytes, no image, or an image
    // of a kind that is not read.
    const auto made = [this](const char *name, const QByteArray &bytes, ReadFailure failure) {
        const QString path = m_dir.filePath(QString::fromLatin1(name).replace(u' ', u'-'));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        QTest::newRow(name) << path << failure;
    };
    made("empty file", {}, ReadFailure::NotAnImage);
    made("zeros", QByteArray(4096, '\0'), ReadFailure::NotAnImage);
    made("a movie", be32(20) + "ftypisom" + be32(0) + "isom" + QByteArray(64, '\0'), ReadFailure::NotAnImage);
    made("JPEG 2000", QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12) + be32(20) + "ftypjp2 " + QByteArray(64, '\0'),
         ReadFailure::UnsupportedKind);
    made("BigTIFF", QByteArray("II+\0\x08\0\0\0", 8) + QByteArray(64, '\0'), ReadFailure::UnsupportedKind);
    made("an icon", QByteArray("\0\0\1\0\1\0", 6) + QByteArray(64, '\0'), ReadFailure::UnsupportedKind);

    // Brand "mif1" alone says only that the file is HEIF: no primary item
    // makes it no image, one of another coding an image not read. Naming
    // "heic" besides, it is one, damaged when cut short in its boxes.
    made("mif1 without items", be32(16) + "ftypmif1" + be32(0) + box("mdat", QByteArray(64, 'x')),
         ReadFailure::NotAnImage);
    const QByteArray mif1Only = bytesOf(committed(u"mif1-only.heic"_qs));
    made("mif1 with a JPEG primary item", QByteArray(mif1Only).replace("hvc1", "jpeg"), ReadFailure::UnsupportedKind);
    made("mif1 naming heic, cut in its boxes", bytesOf(committed(u"heifenc-mif1.heic"_qs)).left(120),
         ReadFailure::Damaged);
}

void TestImageHeader::noHeader()
{
    QFETCH(QString, path);
    QFETCH(ReadFailure, failure);
    QVERIFY(!readImageHeader(path));
    const HeaderRead read = readImageHeaderOrFailure(path);
    QVERIFY(!read.header);
    QCOMPARE(read.failure, failure);
}

namespace {

// `length` bytes as xorshift makes them: as random as a compressed movie's.
QByteArray randomBytes(qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    std::uint64_t state = 0x2545f4914f6cdd1d;
    for (char &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = char(state >> 56);
    }
    return bytes;
}

// A table of `count` 32-bit big-endian numbers under 60000, as a movie's
// index of sample sizes holds: compressed data it is not.
QByteArray numberTable(int count)
{
    const QByteArray random = randomBytes(qsizetype(count) * 2);
    QByteArray table;
    for (int i = 0; i < count; ++i)
        table += be32(qFromBigEndian<quint16>(random.constData() + 2 * i) % 60000);
    return table;
}

} // namespace

// Files cut short in their image data give their size, and say they are
// incomplete; whole files with something after their image data (a
// camera's padding, a phone's trailer, more images) do not. ImageMagick
// decodes every whole one without a warning, and none of the others.
void TestImageHeader::incomplete_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("incomplete");

    const QSize picture = cutfiles::pictureSize;
    const auto row = [](const QString &name, const QByteArray &bytes, bool incomplete, QSize size) {
        QTest::newRow(qPrintable(name)) << bytes << size << incomplete;
    };
    for (const QString &suffix : cutfiles::cutSuffixes) {
        row(suffix + u", whole"_qs, cutfiles::wholeFile(suffix), false, picture);
        row(suffix + u", cut in its image data"_qs, cutfiles::cutFile(suffix), true, picture);
    }

    const QImage noise = cutfiles::noise(picture);
    const QByteArray jpeg = cutfiles::encoded(noise, "jpeg");
    const QByteArray zeros(4096, '\0');
    row(u"jpg without its end marker"_qs, jpeg.chopped(2), true, picture);
    row(u"jpg cut, then filled out with zeros"_qs, cutfiles::cutFile(u"jpg"_qs).leftJustified(jpeg.size(), '\0'),
        true, picture);
    const QByteArray progressive = cutfiles::encoded(noise, "jpeg", true);
    row(u"jpg progressive, cut in its scans"_qs, progressive.left(progressive.size() / 2), true, picture);
    // A scan of more than the MiB looked through for the end marker, cut.
    const QSize large(1600, 1200);
    const QByteArray largeJpeg = cutfiles::encoded(cutfiles::noise(large), "jpeg", false, 95);
    QVERIFY(largeJpeg.size() > 2 << 20);
    row(u"jpg, cut after more than a MiB of its scan"_qs, largeJpeg.left(largeJpeg.size() - (1 << 20)), true, large);

    row(u"jpg, zeros after its end marker"_qs, jpeg + zeros, false, picture);
    row(u"jpg, AFCP trailer"_qs, jpeg + QByteArray("AXS!\0\x01\0\0\0\0\0\0AXS!", 16) + be32(quint32(jpeg.size())) + be32(0),
        false, picture);
    row(u"jpg, Samsung's trailer"_qs, jpeg + QByteArray("SEFH\x65\0\0\0\0\0\0\0\x0c\0\0\0SEFT", 20), false, picture);
    row(u"jpg, a phone's words after it"_qs, jpeg + "HUAWEI P30 trailer", false, picture);
    // As MPF holds them: the other images after the first.
    row(u"jpg, another image after it"_qs, jpeg + cutfiles::encoded(cutfiles::noise({160, 120}), "jpeg"), false,
        picture);
    row(u"jpg, an image of more than a MiB after it, then zeros"_qs, jpeg + largeJpeg + zeros, false, picture);
    // A phone's motion photo: a movie of more than a MiB after it, ending
    // with its compressed data, or with an index of more than a MiB; and
    // compressed data that by chance holds no end marker in its last MiB.
    const QByteArray movie = randomBytes(3 << 19);
    row(u"jpg, a movie after it"_qs, jpeg + movie, false, picture);
    row(u"jpg, a movie and its long index after it"_qs, jpeg + movie + numberTable(400000), false, picture);
    row(u"jpg, compressed data without a marker after it"_qs, jpeg + QByteArray(movie).replace("\xff\xd9", "\xff\xd8"),
        false, picture);

    const QByteArray png = cutfiles::wholeFile(u"png"_qs);
    row(u"png without its end chunk"_qs, png.chopped(12), true, picture);
    row(u"png, bytes after its end chunk"_qs, png + "left over", false, picture);

    const QByteArray tiles = cutfiles::tiffWithPixelsLast(picture, true);
    row(u"tif in tiles, whole"_qs, tiles, false, picture);
    row(u"tif in tiles, cut in them"_qs, tiles.left(tiles.size() * 6 / 10), true, picture);
    row(u"tif as Qt writes it, its directory last"_qs, cutfiles::encoded(noise, "tiff"), false, picture);

    // A document with layers is whole for the readers that put it together
    // from them, whatever became of its image data.
    QFile layered(committed(u"photoshop.psd"_qs));
    QVERIFY(layered.open(QIODevice::ReadOnly));
    row(u"psd with layers, its image data cut"_qs, layered.readAll().chopped(2), false, QSize(5, 3));
}

void TestImageHeader::incomplete()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, incomplete);
    const QString path = m_dir.filePath(u"incomplete"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const auto header = readImageHeader(path);
    QVERIFY(header);
    QCOMPARE(QSize(int(header->width), int(header->height)), size);
    QCOMPARE(header->incomplete, incomplete);

    REQUIRE_TOOL(imageMagickProgram);
    QProcess convert;
    convert.start(u"convert"_qs, {path, u"-regard-warnings"_qs, u"null:"_qs});
    QVERIFY(convert.waitForFinished(60000));
    QCOMPARE(convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0, !incomplete);
}

namespace {

// The fields read, as "width x height, unit horizontal/vertical", or "none".
QString describe(const std::optional<formatfields::Fields> &fields)
{
    if (!fields)
        return QStringLiteral("none");
    return QStringLiteral("%1x%2, %3 %4/%5")
        .arg(fields->width)
        .arg(fields->height)
        .arg(fields->unit)
        .arg(fields->horizontal)
        .arg(fields->vertical);
}

QByteArray ihdr(quint32 width, quint32 height, const char depthTypeAndMethods[5])
{
    return chunk("IHDR", be32(width) + be32(height) + QByteArray(depthTypeAndMethods, 5));
}

} // namespace

// What a PNG's own chunks say, and the headers a decoder refuses.
void TestImageHeader::pngFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fields");

    const QByteArray rgb = ihdr(5, 3, "\x08\x02\0\0\0");
    const QByteArray phys = chunk("pHYs", be32(11811) + be32(11812) + '\x01');
    const QByteArray idat = chunk("IDAT", "pixels");
    const auto png = [&](const QByteArray &chunks) { return pngSignature + chunks + idat + chunk("IEND", {}); };
    QTest::newRow("pHYs") << png(rgb + phys) << u"5x3, 1 11811/11812"_qs;
    QTest::newRow("no pHYs") << png(rgb) << u"5x3, 0 0/0"_qs;
    QTest::newRow("pHYs after the image data") << pngSignature + rgb + idat + phys << u"5x3, 0 0/0"_qs;
    QTest::newRow("pHYs with a broken CRC") << png(rgb + QByteArray(phys).replace(9, 1, "\x01")) << u"5x3, 0 0/0"_qs;
    QTest::newRow("a broken pHYs, then a sound one")
        << png(rgb + QByteArray(phys).replace(9, 1, "\x01") + chunk("pHYs", be32(2835) + be32(2835) + '\0'))
        << u"5x3, 0 2835/2835"_qs;
    QTest::newRow("two pHYs, the first counts")
        << png(rgb + phys + chunk("pHYs", be32(2835) + be32(2835) + '\x01')) << u"5x3, 1 11811/11812"_qs;
    QTest::newRow("pHYs of 8 bytes") << png(rgb + chunk("pHYs", be32(11811) + be32(11811))) << u"5x3, 0 0/0"_qs;
    QTest::newRow("a palette image with its palette")
        << png(ihdr(5, 3, "\x04\x03\0\0\0") + chunk("PLTE", "abc")) << u"5x3, 0 0/0"_qs;
    QTest::newRow("cut short in the image data")
        << pngSignature + rgb + phys + idat.left(10) << u"5x3, 1 11811/11812"_qs;
    QTest::newRow("the largest size") << png(ihdr(0x7fffffff, 1, "\x10\x06\0\0\x01")) << u"2147483647x1, 0 0/0"_qs;

    QTest::newRow("a palette image without its palette") << png(ihdr(5, 3, "\x08\x03\0\0\0")) << u"none"_qs;
    QTest::newRow("two palettes")
        << png(ihdr(5, 3, "\x08\x03\0\0\0") + chunk("PLTE", "abc") + chunk("PLTE", "abc")) << u"none"_qs;
    QTest::newRow("a palette with a broken CRC")
        << png(ihdr(5, 3, "\x08\x03\0\0\0") + QByteArray(chunk("PLTE", "abc")).replace(8, 1, "x")) << u"none"_qs;
    QTest::newRow("IHDR with a broken CRC") << png(QByteArray(rgb).replace(9, 1, "\x01")) << u"none"_qs;
    QTest::newRow("IHDR of 12 bytes") << png(chunk("IHDR", be32(5) + be32(3) + "\x08\x02\0\0")) << u"none"_qs;
    QTest::newRow("no width") << png(ihdr(0, 3, "\x08\x02\0\0\0")) << u"none"_qs;
    QTest::newRow("a width of 2^31") << png(ihdr(0x80000000, 3, "\x08\x02\0\0\0")) << u"none"_qs;
    QTest::newRow("truecolour of 4 bits") << png(ihdr(5, 3, "\x04\x02\0\0\0")) << u"none"_qs;
    QTest::newRow("an unknown colour type") << png(ihdr(5, 3, "\x08\x05\0\0\0")) << u"none"_qs;
    QTest::newRow("an unknown interlace method") << png(ihdr(5, 3, "\x08\x02\0\0\x02")) << u"none"_qs;
    QTest::newRow("an unknown critical chunk") << png(rgb + chunk("ABCD", "x")) << u"none"_qs;
    QTest::newRow("no image data") << pngSignature + rgb + phys + chunk("IEND", {}) << u"none"_qs;
}

void TestImageHeader::pngFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fields);
    containers::BytesSource source(bytes);
    QCOMPARE(describe(formatfields::readPng(source)), fields);
}

// What a JPEG's own segments say, and the headers libjpeg refuses.
void TestImageHeader::jpegFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QByteArray>("photoshop"); // the resources joined

    const auto jfif = [](char unit, quint16 x, quint16 y) {
        return segment(0xE0, QByteArray("JFIF\0\x01\x02", 7) + unit + be16(x) + be16(y) + QByteArray(2, '\0'));
    };
    // precision, height, width, then one component: id, sampling, table
    const auto frame = [](uchar marker, char precision, quint16 height, quint16 width, char sampling = '\x11') {
        return segment(marker, precision + be16(height) + be16(width) + QByteArray("\x01\x01", 2) + sampling + '\0');
    };
    const QByteArray scan = segment(0xDA, QByteArray("\x01\x01\0\0\x3f\0", 6));
    const auto jpeg = [&](const QByteArray &segments) { return soi + segments + scan + "pixels\xff\xd9"; };
    const QByteArray baseline = frame(0xC0, 8, 3, 5);
    const QByteArray photoshop("Photoshop 3.0\0", 14);

    QTest::newRow("JFIF in dots per inch") << jpeg(jfif(1, 72, 72) + baseline) << u"5x3, 1 72/72"_qs << QByteArray();
    QTest::newRow("JFIF in dots per cm") << jpeg(jfif(2, 118, 118) + baseline) << u"5x3, 2 118/118"_qs << QByteArray();
    QTest::newRow("no JFIF") << jpeg(baseline) << u"5x3, 0 0/0"_qs << QByteArray();
    QTest::newRow("JFIF of 13 bytes")
        << jpeg(segment(0xE0, QByteArray("JFIF\0\x01\x02\x01\0\x48\0\x48\0", 13)) + baseline) << u"5x3, 0 0/0"_qs
        << QByteArray();
    QTest::newRow("progressive") << jpeg(frame(0xC2, 8, 3, 5)) << u"5x3, 0 0/0"_qs << QByteArray();
    QTest::newRow("arithmetic coding") << jpeg(frame(0xC9, 8, 3, 5)) << u"5x3, 0 0/0"_qs << QByteArray();
    QTest::newRow("12 bits a sample") << jpeg(frame(0xC1, 12, 3, 5)) << u"5x3, 0 0/0"_qs << QByteArray();
    QTest::newRow("the largest size") << jpeg(frame(0xC0, 8, 65500, 65500)) << u"65500x65500, 0 0/0"_qs
                                      << QByteArray();
    QTest::newRow("Photoshop resources over two segments")
        << jpeg(segment(0xED, photoshop + "8BIM\x03") + segment(0xED, photoshop + "\xed") + segment(0xED, "Other")
                + baseline)
        << u"5x3, 0 0/0"_qs << QByteArray("8BIM\x03\xed");

    QTest::newRow("lossless") << jpeg(frame(0xC3, 8, 3, 5)) << u"none"_qs << QByteArray();
    QTest::newRow("hierarchical") << jpeg(frame(0xC5, 8, 3, 5)) << u"none"_qs << QByteArray();
    QTest::newRow("9 bits a sample") << jpeg(frame(0xC0, 9, 3, 5)) << u"none"_qs << QByteArray();
    QTest::newRow("two frames") << jpeg(baseline + baseline) << u"none"_qs << QByteArray();
    QTest::newRow("no frame") << jpeg(jfif(1, 72, 72)) << u"none"_qs << QByteArray();
    QTest::newRow("no height") << jpeg(frame(0xC0, 8, 0, 5)) << u"none"_qs << QByteArray();
    QTest::newRow("wider than 65500") << jpeg(frame(0xC0, 8, 3, 65501)) << u"none"_qs << QByteArray();
    QTest::newRow("a sampling factor of 0") << jpeg(frame(0xC0, 8, 3, 5, '\x10')) << u"none"_qs << QByteArray();
    QTest::newRow("a sampling factor of 5") << jpeg(frame(0xC0, 8, 3, 5, '\x51')) << u"none"_qs << QByteArray();
    QTest::newRow("a scan of no component")
        << soi + baseline + segment(0xDA, QByteArray("\0\0\x3f\0", 4)) + "pixels" << u"none"_qs << QByteArray();
    QTest::newRow("a frame cut short") << soi + baseline.left(8) << u"none"_qs << QByteArray();
}

void TestImageHeader::jpegFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fields);
    QFETCH(QByteArray, photoshop);
    containers::BytesSource source(bytes);
    const auto read = formatfields::readJpeg(source);
    QCOMPARE(describe(read), fields);
    QCOMPARE(read ? read->photoshopResources : QByteArray(), photoshop);
}

void TestImageHeader::unreadableFile()
{
    const QString path = m_dir.filePath(u"unreadable.png"_qs);
    QVERIFY(QFile::copy(committed(u"phys-over-exif.png"_qs), path));
    QVERIFY(QFile::setPermissions(path, {}));
    const auto refused = [&] {
        const HeaderRead read = readImageHeaderOrFailure(path);
        return !readImageHeader(path) && !read.header && read.failure == ReadFailure::NoPermission;
    };
    if (geteuid() != 0) {
        QVERIFY(refused());
        return;
    }
    // Permissions do not stop root: read as nobody, in a child process, from
    // a folder that nobody may enter.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadOther | QFile::ExeOther));
    QCOMPARE(asNobody(refused), 0); // 1: a header came back, or another reason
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
                             "top-down.bmp", "size.gif", "photoshop.psd", "plain.heic", "plain.avif", "plain.jxl"})
        QTest::newRow(name) << QString::fromLatin1(name);
    // The long spellings, which no committed file has.
    for (const char *name : {"photo.jpeg", "photo.jpe", "scan.tiff", "photo.heif", "photo.hif"})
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
