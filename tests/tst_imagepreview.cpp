// The preview of an image file: as it is seen, within the room asked for,
// for each type and way of storing pixels that it decodes differently, and
// the mean of each block of pixels when rows are added one at a time.
#include "externaltools.h"
#include "preview.h"
#include "rowscaler.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace dimvaro;

namespace {

// The picture as it is seen: 240 × 160, red at the top left, green at the
// top right, blue at the bottom left, yellow at the bottom right.
const QStringList seenPicture{u"-size"_qs, u"240x160"_qs, u"xc:yellow"_qs, u"-fill"_qs, u"red"_qs, u"-draw"_qs,
                              u"rectangle 0,0 119,79"_qs, u"-fill"_qs, u"lime"_qs, u"-draw"_qs,
                              u"rectangle 120,0 239,79"_qs, u"-fill"_qs, u"blue"_qs, u"-draw"_qs,
                              u"rectangle 0,80 119,159"_qs};

// ImageMagick's way of storing the picture so that the EXIF orientation
// shows it as seen: the inverse of what each orientation does.
QStringList storedAs(int orientation)
{
    switch (orientation) {
    case 2:
        return {u"-flop"_qs};
    case 3:
        return {u"-rotate"_qs, u"180"_qs};
    case 4:
        return {u"-flip"_qs};
    case 5:
        return {u"-transpose"_qs};
    case 6:
        return {u"-rotate"_qs, u"-90"_qs};
    case 7:
        return {u"-transverse"_qs};
    case 8:
        return {u"-rotate"_qs, u"90"_qs};
    default:
        return {};
    }
}

bool near(QRgb colour, QRgb expected)
{
    return std::abs(qRed(colour) - qRed(expected)) < 40 && std::abs(qGreen(colour) - qGreen(expected)) < 40
           && std::abs(qBlue(colour) - qBlue(expected)) < 40;
}

} // namespace

class TestImagePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void asSeen_data();
    void asSeen();
    void noPreview();
    void meanOfEachBlock_data();
    void meanOfEachBlock();

private:
    QTemporaryDir m_folder;
};

void TestImagePreview::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void TestImagePreview::asSeen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options"); // ImageMagick's, before the file's name
    QTest::addColumn<int>("orientation");     // written by exiftool; 0: none
    QTest::addColumn<QString>("heifOptions"); // for heif-enc, from a PNG; empty: no HEIF
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("thumbnail");

    QTest::newRow("JPEG, scaled as decoded") << "a.jpg" << QStringList{} << 0 << "" << QSize(120, 80) << false;
    QTest::newRow("JPEG turned a quarter") << "b.jpg" << QStringList{} << 6 << "" << QSize(120, 80) << false;
    QTest::newRow("JPEG mirrored") << "c.jpg" << QStringList{} << 2 << "" << QSize(120, 80) << false;
    QTest::newRow("JPEG rows and columns swapped") << "d.jpg" << QStringList{} << 5 << "" << QSize(120, 80) << false;
    QTest::newRow("PNG, a row at a time") << "a.png" << QStringList{} << 0 << "" << QSize(120, 80) << false;
    QTest::newRow("PNG of 16 bits") << "b.png" << QStringList{u"-depth"_qs, u"16"_qs} << 0 << "" << QSize(120, 80)
                                    << false;
    QTest::newRow("PNG with a palette") << "PNG8:c.png" << QStringList{} << 0 << "" << QSize(120, 80) << false;
    QTest::newRow("PNG turned three quarters") << "d.png" << QStringList{} << 8 << "" << QSize(120, 80) << false;
    QTest::newRow("PNG interlaced") << "e.png" << QStringList{u"-interlace"_qs, u"PNG"_qs} << 0 << ""
                                    << QSize(120, 80) << false;
    QTest::newRow("TIFF in strips") << "a.tif" << QStringList{u"-define"_qs, u"tiff:rows-per-strip=7"_qs} << 0 << ""
                                    << QSize(120, 80) << false;
    QTest::newRow("TIFF in tiles, compressed")
        << "b.tif" << QStringList{u"-compress"_qs, u"lzw"_qs, u"-define"_qs, u"tiff:tile-geometry=64x64"_qs} << 0
        << "" << QSize(120, 80) << false;
    QTest::newRow("TIFF turned half round") << "c.tif" << QStringList{} << 3 << "" << QSize(120, 80) << false;
    QTest::newRow("TIFF with alpha") << "d.tif" << QStringList{u"-alpha"_qs, u"set"_qs} << 0 << ""
                                     << QSize(120, 80) << false;
    QTest::newRow("WebP") << "a.webp" << QStringList{} << 0 << "" << QSize(120, 80) << false;
    // heif-enc reads a PNG of a palette wrong: it is given one of RGB. It
    // makes the thumbnail 64 wide and, rounding, 42 or 43 high.
    QTest::newRow("HEIC from its thumbnail") << "PNG24:h.png" << QStringList{} << 0 << "-t 64" << QSize(64, 43) << true;
    QTest::newRow("HEIC without one") << "PNG24:i.png" << QStringList{} << 0 << "-q 90" << QSize(120, 80) << false;
}

void TestImagePreview::asSeen()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(int, orientation);
    QFETCH(QString, heifOptions);
    QFETCH(QSize, size);
    QFETCH(bool, thumbnail);
    REQUIRE_TOOL(imageMagickProgram);
    REQUIRE_TOOL(exiftoolProgram);

    // "PNG8:c.png": ImageMagick's type before the file's path.
    const QDir folder(m_folder.path());
    const QString path = folder.filePath(name.section(u':', -1));
    const QString target = name.contains(u':') ? name.section(u':', 0, 0) + u':' + path : path;
    QVERIFY(runTool("convert", seenPicture + storedAs(orientation) + options + QStringList{target}));
    if (orientation != 0)
        QVERIFY(runTool("exiftool", {u"-q"_qs, u"-overwrite_original"_qs, u"-n"_qs,
                                 u"-Orientation=%1"_qs.arg(orientation), path}));
    QString file = path;
    if (!heifOptions.isEmpty()) {
        file = path + u".heic"_qs;
        QVERIFY(runTool("heif-enc", heifOptions.split(u' ') + QStringList{u"-o"_qs, file, path}));
    }

    const ImagePreview preview = previewImage(file, QSize(120, 120));
    QCOMPARE(preview.image.width(), size.width());
    QVERIFY2(std::abs(preview.image.height() - size.height()) <= (thumbnail ? 1 : 0),
             qPrintable(QString::number(preview.image.height())));
    QCOMPARE(preview.thumbnail, thumbnail);
    const QImage shown = preview.image.convertToFormat(QImage::Format_ARGB32);
    const int w = shown.width(), h = shown.height();
    QVERIFY2(near(shown.pixel(w / 4, h / 4), qRgb(255, 0, 0)), "red at the top left");
    QVERIFY2(near(shown.pixel(w * 3 / 4, h / 4), qRgb(0, 255, 0)), "green at the top right");
    QVERIFY2(near(shown.pixel(w / 4, h * 3 / 4), qRgb(0, 0, 255)), "blue at the bottom left");
    QVERIFY2(near(shown.pixel(w * 3 / 4, h * 3 / 4), qRgb(255, 255, 0)), "yellow at the bottom right");
}

void TestImagePreview::noPreview()
{
    // Photoshop files, which no reader here decodes, and files that are no
    // image: no picture, nothing else.
    const QString psd = QDir(m_folder.path()).filePath(u"a.psd"_qs);
    if (whyNotInstalled(imageMagickProgram).isEmpty()) {
        QVERIFY(runTool("convert", seenPicture + QStringList{psd}));
        QVERIFY(previewImage(psd, QSize(120, 120)).image.isNull());
    }
    const QString text = QDir(m_folder.path()).filePath(u"a.txt"_qs);
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    QVERIFY(previewImage(text, QSize(120, 120)).image.isNull());
    QVERIFY(previewImage(QDir(m_folder.path()).filePath(u"missing.jpg"_qs), QSize(120, 120)).image.isNull());
}

// Four pixels across, two down, into two by one: each is the mean of a two
// by two block, the colours weighed by their alpha.
void TestImagePreview::meanOfEachBlock_data()
{
    QTest::addColumn<bool>("premultiplied");
    QTest::addColumn<QList<quint32>>("top");    // RGBA, red in the highest byte
    QTest::addColumn<QList<quint32>>("bottom");
    QTest::addColumn<QList<quint32>>("result"); // premultiplied

    QTest::newRow("opaque") << false << QList<quint32>{0xff0000ff, 0x000000ff, 0x0000ffff, 0x0000ffff}
                            << QList<quint32>{0xff0000ff, 0x000000ff, 0x0000ffff, 0x0000ffff}
                            << QList<quint32>{0x800000ff, 0x0000ffff};
    // A transparent pixel does not darken its block: three opaque blues of
    // four are blue at three quarters alpha (191 premultiplied).
    QTest::newRow("straight alpha") << false << QList<quint32>{0xff0000ff, 0xff0000ff, 0x0000ffff, 0xffffff00}
                                    << QList<quint32>{0xff0000ff, 0xff0000ff, 0x0000ffff, 0x0000ffff}
                                    << QList<quint32>{0xff0000ff, 0x0000bfbf};
    QTest::newRow("premultiplied alpha") << true << QList<quint32>{0xff0000ff, 0xff0000ff, 0x0000ffff, 0x00000000}
                                         << QList<quint32>{0xff0000ff, 0xff0000ff, 0x00008080, 0x0000ffff}
                                         << QList<quint32>{0xff0000ff, 0x0000a0a0};
}

void TestImagePreview::meanOfEachBlock()
{
    QFETCH(bool, premultiplied);
    QFETCH(QList<quint32>, top);
    QFETCH(QList<quint32>, bottom);
    QFETCH(QList<quint32>, result);

    RowScaler scaler(4, 2, QSize(2, 1), premultiplied ? RowScaler::Alpha::Premultiplied : RowScaler::Alpha::Straight);
    for (const QList<quint32> &pixels : {top, bottom}) {
        QVERIFY(!scaler.complete());
        QByteArray row;
        for (quint32 pixel : pixels)
            row += char(pixel >> 24), row += char(pixel >> 16), row += char(pixel >> 8), row += char(pixel);
        scaler.addRow(reinterpret_cast<const uchar *>(row.constData()));
    }
    QVERIFY(scaler.complete());
    const QImage &image = scaler.image();
    QCOMPARE(image.format(), QImage::Format_RGBA8888_Premultiplied);
    for (int x = 0; x < 2; ++x) {
        const uchar *pixel = image.constScanLine(0) + x * 4;
        const quint32 rgba = quint32(pixel[0]) << 24 | quint32(pixel[1]) << 16 | quint32(pixel[2]) << 8 | pixel[3];
        QCOMPARE(QString::number(rgba, 16), QString::number(result[x], 16));
    }
}

QTEST_MAIN(TestImagePreview)
#include "tst_imagepreview.moc"
