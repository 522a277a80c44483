// The walks over image containers: JPEG segments, PNG chunks, Photoshop
// sections and image resource blocks, BMP headers, and the file source they
// read through. Small byte strings made here show each walk's offsets and
// where it stops on damaged or hostile input.
#include "containers/bmpheader.h"
#include "containers/bytesource.h"
#include "containers/jpegsegments.h"
#include "containers/photoshop.h"
#include "containers/pngchunks.h"
#include "containers/psdsections.h"
#include "containerfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dimvaro::containers;
using namespace fixtures;

namespace {

// ---- JPEG ----

const QByteArray jfif = QByteArray("JFIF\0\x01\x02\x01\0\x48\0\x48\0\0", 14);
// 8 bits, 3 by 5 pixels, 3 components.
const QByteArray frame = QByteArray("\x08\0\x03\0\x05\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 15);
// 3 components and their tables, then the spectral selection.
const QByteArray scan = QByteArray("\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 10);

QString describe(const std::optional<JpegSegments> &walk)
{
    if (!walk)
        return QStringLiteral("none");
    QStringList parts;
    for (const JpegSegment &s : walk->segments) {
        QString part = QStringLiteral("%1@%2+%3").arg(s.marker, 2, 16, QChar(u'0')).arg(s.offset).arg(s.dataLength);
        switch (s.signature) {
        case AppSignature::None:
            break;
        case AppSignature::Jfif:
            part += u":jfif";
            break;
        case AppSignature::Exif:
            part += u":exif";
            break;
        case AppSignature::Xmp:
            part += u":xmp";
            break;
        case AppSignature::Photoshop:
            part += u":photoshop";
            break;
        }
        parts << part;
    }
    if (walk->extraneousBytes > 0)
        parts << QStringLiteral("extra %1").arg(walk->extraneousBytes);
    return parts.join(u' ');
}

// ---- PNG ----

const QByteArray signature = fixtures::pngSignature;
const QByteArray ihdr = chunk("IHDR", be32(5) + be32(3) + QByteArray("\x08\x02\0\0\0", 5));
const QByteArray phys = chunk("pHYs", be32(11811) + be32(11811) + '\x01');
const QByteArray idat = chunk("IDAT", "abcde");
const QByteArray iend = chunk("IEND", {});

QString describe(const std::optional<std::vector<PngChunk>> &chunks)
{
    if (!chunks)
        return QStringLiteral("none");
    QStringList parts;
    for (const PngChunk &c : *chunks)
        parts << QStringLiteral("%1@%2+%3").arg(QLatin1String(c.type.data(), 4)).arg(c.offset).arg(c.length);
    return parts.join(u' ');
}

// ---- Photoshop ----

QByteArray psd(quint16 version, const QByteArray &colourModeData, const QByteArray &resources)
{
    return "8BPS" + be16(version) + QByteArray(6, '\0') + be16(3) + be32(3) + be32(5) + be16(8) + be16(3)
           + be32(quint32(colourModeData.size())) + colourModeData + be32(quint32(resources.size())) + resources
           + be32(0);
}

} // namespace

class TestContainers : public QObject
{
    Q_OBJECT

private slots:
    void jpegWalk_data();
    void jpegWalk();
    void jpegFrameHeader_data();
    void jpegFrameHeader();
    void pngWalk_data();
    void pngWalk();
    void pngCrc_data();
    void pngCrc();
    void psdWalk_data();
    void psdWalk();
    void resourceBlocks_data();
    void resourceBlocks();
    void photoshopRecord_data();
    void photoshopRecord();
    void bmp_data();
    void bmp();
    void fileSourceReadsAhead();
};

void TestContainers::jpegWalk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("segments"); // marker@offset+data length[:signature]

    const QByteArray end = "pixels\xff\xd9";
    QTest::newRow("JFIF, a table, the frame and the scan")
        << soi + segment(0xE0, jfif) + segment(0xDB, "ab") + segment(0xC0, frame) + segment(0xDA, scan) + end
        << u"e0@2+14:jfif db@20+2 c0@26+15 da@45+10"_qs;
    QTest::newRow("fill bytes before a marker")
        << soi + "\xff\xff" + segment(0xE1, QByteArray("Exif\0\0II*\0", 10)) + segment(0xDA, scan) + end
        << u"e1@4+10:exif da@18+10"_qs;
    QTest::newRow("bytes that are no marker")
        << soi + "xy" + segment(0xDB, "ab") + segment(0xDA, scan) + end << u"db@4+2 da@10+10 extra 2"_qs;
    QTest::newRow("a stuffed zero between segments")
        << soi + segment(0xDB, "ab") + QByteArray("\xff\0", 2) + segment(0xDA, scan) + end
        << u"db@2+2 da@10+10 extra 2"_qs;
    QTest::newRow("a restart marker, which has no length")
        << soi + "\xff\xd0" + segment(0xDA, scan) + end << u"da@4+10"_qs;
    QTest::newRow("XMP, Photoshop, and a signature cut short")
        << soi + segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33))
               + segment(0xED, QByteArray("Photoshop 3.0\0" "8BIM", 18)) + segment(0xE1, "Exi")
               + segment(0xDA, scan) + end
        << u"e1@2+33:xmp ed@39+18:photoshop e1@61+3 da@68+10"_qs;
    QTest::newRow("a signature in the wrong segment")
        << soi + segment(0xE1, jfif) + segment(0xDA, scan) + end << u"e1@2+14 da@20+10"_qs;
    // A file ending in its pixels still has all of its header.
    QTest::newRow("cut short in the pixels") << soi + segment(0xDA, scan) + "pix" << u"da@2+10"_qs;

    QTest::newRow("a segment longer than the file")
        << soi + QByteArray("\xff\xe0\0\x20", 4) + "JFIF" << u"none"_qs;
    QTest::newRow("a length of 0xFFFF near the end")
        << soi + QByteArray("\xff\xe1\xff\xff", 4) + "Exif" << u"none"_qs;
    QTest::newRow("a length under 2") << soi + QByteArray("\xff\xe0\0\x01", 4) + segment(0xDA, scan) << u"none"_qs;
    QTest::newRow("the end of image before the scan") << soi + segment(0xDB, "ab") + "\xff\xd9" << u"none"_qs;
    QTest::newRow("a second start of image") << soi + soi + segment(0xDA, scan) << u"none"_qs;
    QTest::newRow("the file ends before the scan") << soi + segment(0xDB, "ab") << u"none"_qs;
    QTest::newRow("the file ends in fill bytes") << soi + "\xff\xff\xff" << u"none"_qs;
    QTest::newRow("the scan header cut short") << soi + QByteArray("\xff\xda\0\x0c\x03", 5) << u"none"_qs;
    QTest::newRow("no start of image") << segment(0xDA, scan) << u"none"_qs;
    QTest::newRow("empty") << QByteArray() << u"none"_qs;
}

void TestContainers::jpegWalk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, segments);
    BytesSource source(bytes);
    QCOMPARE(describe(jpegSegments(source)), segments);
}

void TestContainers::jpegFrameHeader_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("frame"); // precision width x height, components

    QTest::newRow("8 bits, 3 components") << frame << u"8 5x3 3"_qs;
    QTest::newRow("12 bits, 1 component")
        << QByteArray("\x0c\x01\x00\x02\x00\x01\x01\x11\0", 9) << u"12 512x256 1"_qs;
    QTest::newRow("more components than its length holds") << frame.left(12) << u"none"_qs;
    QTest::newRow("too short for a size") << QByteArray("\x08\0\x03", 3) << u"none"_qs;
}

void TestContainers::jpegFrameHeader()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, frame);
    BytesSource source(soi + segment(0xC0, data) + segment(0xDA, scan));
    const auto walk = jpegSegments(source);
    QVERIFY(walk);
    const auto read = jpegFrame(source, walk->segments.front());
    QCOMPARE(read ? QStringLiteral("%1 %2x%3 %4").arg(read->precision).arg(read->width).arg(read->height)
                        .arg(read->components)
                  : u"none"_qs,
             frame);
}

void TestContainers::pngWalk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("toTheEnd"); // PngWalkEnd::End, else FirstImageData
    QTest::addColumn<QString>("chunks");  // type@offset+length

    const QByteArray whole = signature + ihdr + phys + idat + idat + iend;
    QTest::newRow("to the end") << whole << true << u"IHDR@8+13 pHYs@33+9 IDAT@54+5 IDAT@71+5 IEND@88+0"_qs;
    QTest::newRow("to the image data") << whole << false << u"IHDR@8+13 pHYs@33+9 IDAT@54+5"_qs;
    const QByteArray cut = signature + ihdr + idat.left(10);
    QTest::newRow("cut short in the image data, to it") << cut << false << u"IHDR@8+13 IDAT@33+5"_qs;
    QTest::newRow("cut short in the image data, to the end") << cut << true << u"none"_qs;
    QTest::newRow("no end chunk") << signature + ihdr + idat << true << u"none"_qs;
    QTest::newRow("no image data") << signature + ihdr + iend << false << u"none"_qs;

    const QByteArray text = chunk("tEXt", "Title\0x");
    for (bool toTheEnd : {false, true}) {
        const char *to = toTheEnd ? "to the end" : "to the image data";
        QTest::addRow("a length of 0xFFFFFFFF, %s", to)
            << signature + ihdr + QByteArray(text).replace(0, 4, be32(0xffffffff)) + idat + iend << toTheEnd
            << u"none"_qs;
        QTest::addRow("a length of 2^31, %s", to)
            << signature + ihdr + QByteArray(text).replace(0, 4, be32(0x80000000)) + idat + iend << toTheEnd
            << u"none"_qs;
        QTest::addRow("a length past the end, %s", to)
            << signature + ihdr + QByteArray(text).replace(0, 4, be32(100)) + idat + iend << toTheEnd << u"none"_qs;
        QTest::addRow("the first chunk not the header, %s", to)
            << signature + phys + ihdr + idat + iend << toTheEnd << u"none"_qs;
        QTest::addRow("a type that is not four letters, %s", to)
            << signature + ihdr + QByteArray(phys).replace(6, 1, "1") + idat + iend << toTheEnd << u"none"_qs;
        QTest::addRow("no signature, %s", to) << ihdr + idat + iend << toTheEnd << u"none"_qs;
    }
}

void TestContainers::pngWalk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, toTheEnd);
    QFETCH(QString, chunks);
    BytesSource source(bytes);
    QCOMPARE(describe(pngChunks(source, toTheEnd ? PngWalkEnd::End : PngWalkEnd::FirstImageData)), chunks);
}

void TestContainers::pngCrc_data()
{
    QTest::addColumn<QByteArray>("bytes"); // a file whose second chunk is checked
    QTest::addColumn<bool>("matches");

    QTest::newRow("as written") << signature + ihdr + phys + idat << true;
    QTest::newRow("a byte of the data changed")
        << signature + ihdr + QByteArray(phys).replace(10, 1, "\x2f") + idat << false;
    QTest::newRow("a letter of the type changed")
        << signature + ihdr + QByteArray(phys).replace(4, 1, "P") + idat << false;
    QTest::newRow("an empty chunk") << signature + ihdr + iend + idat << true;
}

void TestContainers::pngCrc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, matches);
    BytesSource source(bytes);
    const auto chunks = pngChunks(source, PngWalkEnd::FirstImageData);
    QVERIFY(chunks && chunks->size() >= 2);
    QCOMPARE(pngCrcMatches(source, (*chunks)[1]), matches);
}

void TestContainers::psdWalk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("sections"); // version, width x height, resources at+length, layers at

    const QByteArray resources = block("8BIM", 0x03ED, {}, QByteArray(16, '\x01'));
    QTest::newRow("no colour mode data") << psd(1, {}, resources) << u"1 5x3 30+28 62"_qs;
    QTest::newRow("a colour table") << psd(1, QByteArray(768, '\x07'), resources) << u"1 5x3 798+28 830"_qs;
    QTest::newRow("a large document") << psd(2, {}, resources) << u"2 5x3 30+28 62"_qs;
    QTest::newRow("no image resources") << psd(1, {}, {}) << u"1 5x3 30+0 34"_qs;
    QTest::newRow("version 3") << psd(3, {}, resources) << u"none"_qs;
    QTest::newRow("colour mode data of 0xFFFFFFFF bytes")
        << QByteArray(psd(1, {}, resources)).replace(26, 4, be32(0xffffffff)) << u"none"_qs;
    QTest::newRow("image resources past the end")
        << QByteArray(psd(1, {}, resources)).replace(30, 4, be32(29 + 4)) << u"none"_qs;
    QTest::newRow("cut short in the header") << psd(1, {}, resources).left(20) << u"none"_qs;
    QTest::newRow("not Photoshop") << QByteArray(psd(1, {}, resources)).replace(0, 4, "8BPX") << u"none"_qs;
}

void TestContainers::psdWalk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, sections);
    BytesSource source(bytes);
    const auto read = psdSections(source);
    QCOMPARE(read ? QStringLiteral("%1 %2x%3 %4+%5 %6")
                        .arg(read->header.version)
                        .arg(read->header.width)
                        .arg(read->header.height)
                        .arg(read->imageResourcesOffset)
                        .arg(read->imageResourcesLength)
                        .arg(read->layerAndMaskOffset())
                  : u"none"_qs,
             sections);
}

void TestContainers::resourceBlocks_data()
{
    QTest::addColumn<QByteArray>("run");
    QTest::addColumn<QString>("blocks"); // id@offset "name" data at+length, end

    QTest::newRow("an odd name, odd data")
        << block("8BIM", 0x0425, "odd", "abc") + block("MeSa", 0x0404, {}, "abcd")
        << u"0425@0 \"odd\" 14+3 18, 0404@18 \"\" 30+4 34"_qs;
    QTest::newRow("an even name, padded")
        << block("8BIM", 0x03ED, "ab", "wxyz") << u"03ed@0 \"ab\" 14+4 18"_qs;
    QTest::newRow("a name of 255 characters")
        << block("AgHg", 0x0001, QByteArray(255, 'n'), {}) << u"0001@0 \"%1\" 266+0 266"_qs.arg(QString(255, u'n'));
    QTest::newRow("the last block without its padding")
        << block("8BIM", 0x0425, {}, "abc").chopped(1) << u"0425@0 \"\" 12+3 15"_qs;
    QTest::newRow("stops at a block that is not one")
        << block("DCSR", 0x0425, {}, "ab") + block("8BIX", 0x0404, {}, "ab") << u"0425@0 \"\" 12+2 14"_qs;
    QTest::newRow("stops at data past the end")
        << block("PHUT", 0x0425, {}, "ab") + block("8BIM", 0x0404, {}, "ab").replace(8, 4, be32(0xffffffff))
        << u"0425@0 \"\" 12+2 14"_qs;
    QTest::newRow("stops at a name past the end") << QByteArray("8BIM\x04\x25\xff" "abc", 10) << u""_qs;
    QTest::newRow("empty") << QByteArray() << u""_qs;
}

void TestContainers::resourceBlocks()
{
    QFETCH(QByteArray, run);
    QFETCH(QString, blocks);
    QStringList found;
    for (const ImageResource &r : imageResources(run)) {
        found << QStringLiteral("%1@%2 \"%3\" %4+%5 %6")
                     .arg(r.id, 4, 16, QChar(u'0'))
                     .arg(r.offset)
                     .arg(QString::fromLatin1(r.name))
                     .arg(r.dataOffset)
                     .arg(r.dataLength)
                     .arg(r.end);
    }
    QCOMPARE(found.join(u", "), blocks);
}

void TestContainers::photoshopRecord_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<int>("offset"); // of the record's data; -1 for none

    const QByteArray record(16, '\x01');
    const QByteArray info = block("8BIM", 0x03ED, {}, record);

    QTest::newRow("alone") << info << 12;
    QTest::newRow("after a named block") << block("8BIM", 0x0425, "odd", "abc") + info << 18 + 12;
    QTest::newRow("after a block with a name of even length")
        << block("8BIM", 0x0425, "ab", "abcd") + info << 18 + 12;
    QTest::newRow("older signature") << block("PHUT", 0x03ED, {}, record) << 12;
    QTest::newRow("ImageReady's signature") << block("MeSa", 0x03ED, {}, record) << 12;
    QTest::newRow("longer record") << block("8BIM", 0x03ED, {}, record + "more") << 12;
    QTest::newRow("none") << block("8BIM", 0x0425, {}, "abcd") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("record too short") << block("8BIM", 0x03ED, {}, record.left(15)) << -1;
    QTest::newRow("a short record, then a whole one")
        << block("8BIM", 0x03ED, {}, record.left(15)) + info << 28 + 12;
    QTest::newRow("record cut short") << info.left(info.size() - 1) << -1;
    QTest::newRow("not a signature") << QByteArray("8BIX") + info.mid(4) << -1;
    QTest::newRow("after a block that runs past the end")
        << block("8BIM", 0x0425, {}, "abcd").replace(11, 1, "\xff") + info << -1;
    QTest::newRow("after a name that runs past the end") << QByteArray("8BIM\x04\x25\xff") + info << -1;
    // The last block may leave out the padding of odd-sized data.
    QTest::newRow("unpadded last block") << QByteArray(info).replace(11, 1, "\x11") + '\x01' << 12;
}

// The record the reader reads and the writer rewrites.
void TestContainers::photoshopRecord()
{
    QFETCH(QByteArray, resources);
    QFETCH(int, offset);
    const auto found = resolutionInfoOffset(resources);
    QCOMPARE(found ? int(*found) : -1, offset);
}

void TestContainers::bmp_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("header"); // width x height, bits, compression, resolution, pixels at

    const auto start = [](quint32 infoSize) { return "BM" + le32(1000) + le32(0) + le32(54) + le32(infoSize); };
    const QByteArray info = le32(5) + le32(quint32(-3)) + le16(1) + le16(24) + le32(3) + le32(0) + le32(11811)
                            + le32(11812) + le32(0) + le32(0);
    QTest::newRow("40 bytes, top-down") << start(40) + info << u"5x3 top-down 24 3 11811/11812 54"_qs;
    QTest::newRow("V5, 124 bytes") << start(124) + info + QByteArray(84, '\0') << u"5x3 top-down 24 3 11811/11812 54"_qs;
    QTest::newRow("40 bytes, negative resolution")
        << start(40) + QByteArray(info).replace(20, 4, le32(quint32(-2835))) << u"5x3 top-down 24 3 0/11812 54"_qs;
    QTest::newRow("OS/2 2.x, 16 bytes") << start(16) + info.left(12) << u"5x3 top-down 24 0 0/0 54"_qs;
    QTest::newRow("OS/2 1.x, 12 bytes")
        << start(12) + le16(127) + le16(64) + le16(1) + le16(8) << u"127x64 8 0 0/0 54"_qs;
    QTest::newRow("40 bytes cut before the resolution") << start(40) + info.left(20) << u"none"_qs;
    QTest::newRow("13 bytes") << start(13) + info << u"none"_qs;
    QTest::newRow("no width") << start(40) + QByteArray(info).replace(0, 4, le32(0)) << u"none"_qs;
    QTest::newRow("not a BMP") << QByteArray(start(40) + info).replace(0, 2, "MB") << u"none"_qs;
}

void TestContainers::bmp()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, header);
    BytesSource source(bytes);
    const auto read = bmpHeader(source);
    QString found = u"none"_qs;
    if (read) {
        found = QStringLiteral("%1x%2%3 %4 %5 %6/%7 %8")
                    .arg(read->width)
                    .arg(read->height)
                    .arg(read->topDown ? u" top-down"_qs : QString())
                    .arg(read->bitsPerPixel)
                    .arg(read->compression)
                    .arg(read->horizontal)
                    .arg(read->vertical)
                    .arg(read->pixelsOffset);
    }
    QCOMPARE(found, header);
}

// Reads of every size, forwards, backwards, across the read-ahead window's
// edge and past the end, give what the file holds there.
void TestContainers::fileSourceReadsAhead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes(200'000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    QFile file(dir.filePath(u"bytes"_qs));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush());

    FileSource source(file.handle());
    QCOMPARE(source.size(), bytes.size());
    const std::pair<qint64, qint64> reads[] = {
        {0, 8},        {8, 256},      {65530, 12},    {65536, 4},      {100, 4},     {70000, 257},
        {70000, 3000}, {131070, 256}, {199990, 10},   {199995, 10},    {200000, 0},  {200000, 1},
        {-1, 4},       {5, -1},       {0, 200'000},   {150000, 100000}, {12, 4},
    };
    for (const auto &[offset, length] : reads) {
        const auto got = source.read(offset, length);
        const bool within = offset >= 0 && length >= 0 && offset + length <= bytes.size();
        QVERIFY2(got.has_value() == within, qPrintable(QStringLiteral("%1+%2").arg(offset).arg(length)));
        if (got)
            QVERIFY2(*got == bytes.mid(offset, length), qPrintable(QStringLiteral("%1+%2").arg(offset).arg(length)));
    }
}

QTEST_GUILESS_MAIN(TestContainers)
#include "tst_containers.moc"
