// Reading an image file's header: an A0 poster at 300 dpi (9933 x 14043
// pixels, 139 megapixels) and a 1-megapixel picture, as TIFF, PNG and JPEG,
// a smooth 48-megapixel picture and a 12-megapixel photo with grain (as large
// as a phone's) as HEIC and AVIF; then the same files opened in the window,
// from the call to the filled boxes of the page "Da pixel a cm" (the reader
// module loaded beforehand).
// The time should not grow with the pixels, which are never decoded. The
// files are made once, in a temporary folder, and stay in the page cache, so
// what is timed is the reading, not the disk. Qt Test's benchmark options
// apply, e.g. "-median 9" or "-o results.csv,csv".
#include "heiffiles.h"
#include "imageheader.h"
#include "imagemodule.h"
#include "mainwindow.h"
#include "posterfiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace dimvaro;
using namespace dimvaro::bench;

class BenchImageHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readImageHeader_data();
    void readImageHeader();
    void openInWindow_data();
    void openInWindow();

private:
    QTemporaryDir m_dir;
};

void BenchImageHeader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QElapsedTimer made;
    made.start();
    for (auto [name, size] : {std::pair{"a0", a0}, std::pair{"1mp", megapixel}}) {
        const QString base = m_dir.filePath(QString::fromLatin1(name));
        QVERIFY(writeTiff(base + u".tif"_qs, size));
        QVERIFY(writePng(base + u".png"_qs, size));
        QVERIFY(writeJpeg(base + u".jpg"_qs, size));
    }
    QVERIFY(writeHeif(m_dir.filePath(u"48mp.heic"_qs), heif_compression_HEVC));
    QVERIFY(writeHeif(m_dir.filePath(u"48mp.avif"_qs), heif_compression_AV1));
    QVERIFY(writeHeif(m_dir.filePath(u"12mp.heic"_qs), heif_compression_HEVC, photoPicture));
    QVERIFY(writeHeif(m_dir.filePath(u"12mp.avif"_qs), heif_compression_AV1, photoPicture));
    qInfo("files made in %.1f s", made.elapsed() / 1000.0);
}

void BenchImageHeader::readImageHeader_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (auto [name, label, size] : {std::tuple{"a0", "A0 at 300 dpi, 139 megapixels", a0},
                                     std::tuple{"1mp", "1 megapixel", megapixel}}) {
        for (auto [suffix, format] : {std::pair{"tif", "TIFF"}, std::pair{"png", "PNG"}, std::pair{"jpg", "JPEG"}}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name) + u'.' + QString::fromLatin1(suffix));
            QTest::addRow("%s, %s (%.1f MB)", format, label, QFileInfo(path).size() / 1e6)
                << path << size.width << size.height;
        }
    }
    for (auto [suffix, format] : {std::pair{"heic", "HEIC"}, std::pair{"avif", "AVIF"}}) {
        const QString path = m_dir.filePath(u"48mp."_qs + QString::fromLatin1(suffix));
        QTest::addRow("%s, 48 megapixels, smooth (%.2f MB)", format, QFileInfo(path).size() / 1e6)
            << path << heifWidth << heifHeight;
    }
    for (auto [suffix, format] : {std::pair{"heic", "HEIC"}, std::pair{"avif", "AVIF"}}) {
        const QString path = m_dir.filePath(u"12mp."_qs + QString::fromLatin1(suffix));
        QTest::addRow("%s, 12-megapixel photo (%.1f MB)", format, QFileInfo(path).size() / 1e6)
            << path << photoPicture.width << photoPicture.height;
    }
}

void BenchImageHeader::readImageHeader()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, height);
    std::optional<ImageHeader> header;
    QBENCHMARK {
        header = dimvaro::readImageHeader(path);
    }
    QVERIFY(header);
    QCOMPARE(header->width, qint64(width));
    QCOMPARE(header->height, qint64(height));
    QCOMPARE(header->resolution ? qint64(header->resolution->hundredths) : 0, qint64(30000)); // 300 dpi
}

void BenchImageHeader::openInWindow_data()
{
    readImageHeader_data();
}

void BenchImageHeader::openInWindow()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    MainWindow window(pointSeparators);
    window.setImageModule(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    window.setErrorReporter([](QWidget *, const QString &message) { qFatal("%s", qPrintable(message)); });
    window.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openImage(path); // loads the module, once
    auto *widthBox = window.findChild<QLineEdit *>(u"Text7"_qs);
    auto *widthResult = window.findChild<QLineEdit *>(u"Text9"_qs);
    QBENCHMARK {
        widthBox->clear();
        window.openImage(path);
    }
    QCOMPARE(widthBox->text(), QString::number(width));
    QVERIFY(!widthResult->text().isEmpty());
}

QTEST_MAIN(BenchImageHeader)
#include "bench_imageheader.moc"
