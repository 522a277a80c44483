// The walks over image containers: JPEG segments, PNG chunks, Photoshop
// sections and image resource blocks, BMP headers, WebP chunks, the
// directories of TIFF structures, the boxes and items of HEIF and JPEG XL
// files, and the file source they
// read through. Small byte strings made here show each walk's offsets and
// where it stops on damaged or hostile input.
#include "containers/bmpheader.h"
#include "containers/bytesource.h"
#include "containers/isobmff.h"
#include "containers/jpegsegments.h"
#include "containers/photoshop.h"
#include "containers/pngchunks.h"
#include "containers/tiffdirectory.h"
#include "containers/psdsections.h"
#include "containers/webpchunks.h"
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

// Shows a JPEG walk as "marker@offset+data length" per segment, the marker in two hex digits and
// the APP signature after a colon, then "extra N" when bytes outside any segment were skipped;
// "none" when the walk refused the input.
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
    // Only a nonzero count is shown, so most rows end with their last segment.
    if (walk->extraneousBytes > 0)
        parts << QStringLiteral("extra %1").arg(walk->extraneousBytes);
    return parts.join(u' ');
}

// ---- PNG ----

const QByteArray signature = fixtures::pngSignature;
// chunk() puts a 4-byte length and the type before the data and a 4-byte CRC after it, 12 bytes in
// all: IHDR's 13 bytes of data (width 5, height 3, depth 8, colour type 2, three zeros) take 25.
const QByteArray ihdr = chunk("IHDR", be32(5) + be32(3) + QByteArray("\x08\x02\0\0\0", 5));
// The unit byte 1 means pixels per metre, as PNG defines it.
const QByteArray phys = chunk("pHYs", be32(11811) + be32(11811) + '\x01');
const QByteArray idat = chunk("IDAT", "abcde");
const QByteArray iend = chunk("IEND", {});

// Shows chunks as "type@offset+length": the offset of the chunk's length field, the length of its
// data alone.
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
    // A 26-byte header (signature, version, six reserved zeros, 3 channels, height 3, width 5,
    // depth 8, colour mode 3), then the colour mode data and the image resources, each after its
    // 4-byte length, and a layer and mask section of length 0; with no colour mode data the
    // resources' length field sits at 30.
    return "8BPS" + be16(version) + QByteArray(6, '\0') + be16(3) + be32(3) + be32(5) + be16(8) + be16(3)
           + be32(quint32(colourModeData.size())) + colourModeData + be32(quint32(resources.size())) + resources
           + be32(0);
}

// ---- TIFF ----

// A TIFF entry whose value field holds `value` as a LONG would: a LONG, or
// the offset of a value that does not fit.
QByteArray entryBytes(bool big, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    // Twelve bytes: tag, type, count and the 4-byte value field, in the chosen byte order.
    return big ? be16(tag) + be16(type) + be32(count) + be32(value)
               : le16(tag) + le16(type) + le32(count) + le32(value);
}

// A directory: its count and entries, then its next-directory link, if any.
QByteArray directoryBytes(bool big, const QList<QByteArray> &entries, std::optional<quint32> next)
{
    // A 2-byte count and twelve bytes per entry, plus 4 for a link: one entry and a link make 2 +
    // 12 + 4 = 18 bytes.
    QByteArray bytes = big ? be16(quint16(entries.size())) : le16(quint16(entries.size()));
    for (const QByteArray &e : entries)
        bytes += e;
    // nullopt leaves out the link, for directories reached by a pointer rather than through IFD0's
    // chain.
    if (next)
        bytes += big ? be32(*next) : le32(*next);
    return bytes;
}

QByteArray tiffStart(bool big)
{
    // Byte order mark, 42 and the first directory's offset, 8: the first directory starts right
    // after these 8 bytes.
    return big ? QByteArray("MM\0*\0\0\0\x08", 8) : QByteArray("II*\0\x08\0\0\0", 8);
}

// "loops, " when a directory was reached twice, then the reach; "none" when the walk gave up.
QString describe(const std::optional<TiffLayout> &layout)
{
    if (!layout)
        return QStringLiteral("none");
    return (layout->loops ? u"loops, "_qs : QString()) + QStringLiteral("reach %1").arg(layout->reach);
}

// ---- ISO boxes: HEIF and JPEG XL ----

const QByteArray ftyp = box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));

// An infe box of version 2: the item id, a protection index of 0, the 4-byte item type and an
// empty name; a content type, when given, follows with its own zero byte.
QByteArray infe(quint16 id, const char *type, const QByteArray &contentType = {})
{
    QByteArray data = be16(id) + be16(0) + QByteArray(type, 4) + QByteArray(1, '\0');
    if (!contentType.isEmpty())
        data += contentType + QByteArray(1, '\0');
    return fullBox("infe", 2, data);
}

// An item location in iloc version 1 (4-byte offsets and lengths, no base offset).
QByteArray location(quint16 id, quint16 method, const QList<std::pair<quint32, quint32>> &extents)
{
    // id, construction method, data reference index 0, the extent count, then each extent's 4-byte
    // offset and length: 16 bytes for one extent.
    QByteArray data = be16(id) + be16(method) + be16(0) + be16(quint16(extents.size()));
    for (const auto &[offset, length] : extents)
        data += be32(offset) + be32(length);
    return data;
}

// A HEIF file: ftyp, a meta box with an Exif and an XMP item (and an idat
// box of 8 bytes when asked), then `tail` (an mdat box, say).
QByteArray heif(const QList<QByteArray> &locations, bool idat, const QByteArray &tail, quint16 sizes = 0x4400)
{
    // The item table always names item 1 as Exif and item 2 as XMP of type mime, whatever
    // locations holds, so an item without a location still appears, with no extents.
    const QByteArray iinf = fullBox("iinf", 0, be16(2) + infe(1, "Exif") + infe(2, "mime", "application/rdf+xml"));
    // sizes packs the offset, length and base offset sizes into nibbles: 0x4400 means 4-byte
    // offsets and lengths and no base offset, as location() writes them; 0x3400 asks for 3-byte
    // offsets.
    QByteArray iloc = be16(sizes) + be16(quint16(locations.size()));
    for (const QByteArray &l : locations)
        iloc += l;
    // The hdlr box: 4 zero bytes, the handler type "pict", then 13 zero bytes.
    QByteArray meta = fullBox("hdlr", 0, QByteArray(4, '\0') + "pict" + QByteArray(13, '\0')) + iinf
                      + fullBox("iloc", 1, iloc);
    // The idat box holds "abcdefgh", for items with construction method 1.
    if (idat)
        meta += box("idat", "abcdefgh");
    return ftyp + fullBox("meta", 0, meta) + tail;
}

// Shows each item as id:type, its content type in brackets if any, "/method", then each extent as
// " @offset+length".
QString describe(const std::optional<std::vector<HeifItem>> &items)
{
    if (!items)
        return QStringLiteral("none");
    QStringList parts;
    for (const HeifItem &item : *items) {
        QString part = QStringLiteral("%1:%2").arg(item.id).arg(QLatin1String(item.type.data(), 4));
        if (!item.contentType.isEmpty())
            part += u'(' + QString::fromLatin1(item.contentType) + u')';
        part += QStringLiteral("/%1").arg(item.constructionMethod);
        for (const HeifItem::Extent &e : item.extents)
            part += QStringLiteral(" @%1+%2").arg(e.offset).arg(e.length);
        parts << part;
    }
    return parts.join(u", "_qs);
}

// An image file's meta box as the reader walks it, given its parts: the
// handler, the primary item, items (each with its iinf entry and its iloc
// location), references, properties and associations.
struct MetaParts
{
    // Defaults: the "pict" handler and item 1 as the primary one; everything else is empty until a
    // row fills it.
    QByteArray handler = "pict";
    QByteArray pitm = fullBox("pitm", 0, be16(1));
    QList<QByteArray> entries;   // infe boxes
    QList<QByteArray> locations; // iloc version 1 entries
    QByteArray iref;             // its boxes, version 0
    QByteArray ipco;             // its boxes
    QByteArray ipma;             // version, flags, then the entries
};

QByteArray heifFile(const MetaParts &parts, const QByteArray &tail)
{
    // The same iloc sizes as heif(): 4-byte offsets and lengths and no base offset.
    QByteArray iloc = be16(0x4400) + be16(quint16(parts.locations.size()));
    for (const QByteArray &l : parts.locations)
        iloc += l;
    QByteArray meta = fullBox("hdlr", 0, QByteArray(4, '\0') + parts.handler + QByteArray(13, '\0')) + parts.pitm
                      + fullBox("iinf", 0, be16(quint16(parts.entries.size())) + parts.entries.join())
                      + fullBox("iloc", 1, iloc);
    // Empty parts are left out of the meta box, so a row without references has no iref box and
    // one without properties no iprp box.
    if (!parts.iref.isEmpty())
        meta += fullBox("iref", 0, parts.iref);
    if (!parts.ipco.isEmpty())
        meta += box("iprp", box("ipco", parts.ipco) + box("ipma", parts.ipma));
    return ftyp + fullBox("meta", 0, meta) + tail;
}

// Shows the handler and primary item; each item with " hidden", its extents and " past the end"
// when they run beyond the file; each reference as "type from>to,..."; each associated item's
// properties in order, with the values read from them; and "cut short" when the file ends inside
// the data.
QString describe(const std::optional<HeifMeta> &meta)
{
    if (!meta)
        return QStringLiteral("none");
    QStringList parts{QStringLiteral("%1 primary %2").arg(QString::fromLatin1(meta->handler)).arg(meta->primary)};
    for (const HeifItem &item : meta->items) {
        QString part = QStringLiteral("%1:%2").arg(item.id).arg(QLatin1String(item.type.data(), 4));
        if (item.hidden)
            part += u" hidden"_qs;
        for (const HeifItem::Extent &e : item.extents)
            part += QStringLiteral(" @%1+%2").arg(e.offset).arg(e.length);
        if (item.pastEnd)
            part += u" past the end"_qs;
        parts << part;
    }
    for (const HeifReference &r : meta->references) {
        QStringList to;
        for (const std::uint32_t id : r.to)
            to << QString::number(id);
        parts << QStringLiteral("%1 %2>%3").arg(QLatin1String(r.type.data(), 4)).arg(r.from).arg(to.join(u','));
    }
    for (const HeifMeta::Association &a : meta->associations) {
        QStringList properties;
        // propertiesOf resolves an item's associations to the property boxes of ipco, in the order
        // ipma lists them.
        for (const HeifProperty *p : meta->propertiesOf(a.item)) {
            QString shown = QLatin1String(p->type.data(), 4);
            // ispe shows its size, irot its quarter turns, imir its axis, and clap its eight
            // values as signed 32-bit numbers, so a stored -3 prints as -3.
            if (p->is("ispe"))
                shown += QStringLiteral(" %1x%2").arg(p->width).arg(p->height);
            else if (p->is("irot"))
                shown += QStringLiteral(" %1").arg(p->quarterTurns);
            else if (p->is("imir"))
                shown += QStringLiteral(" %1").arg(p->mirrorAxis);
            else if (p->is("clap"))
                for (const std::uint32_t n : p->cleanAperture)
                    shown += u' ' + QString::number(qint32(n));
            properties << shown;
        }
        parts << QStringLiteral("%1: %2").arg(a.item).arg(properties.join(u", "_qs));
    }
    if (meta->cutShort)
        parts << u"cut short"_qs;
    return parts.join(u"; "_qs);
}

// Shows boxes as "type@offset+size", the size covering the whole box, header included.
QString describe(const std::optional<std::vector<IsoBox>> &boxes)
{
    if (!boxes)
        return QStringLiteral("none");
    QStringList parts;
    for (const IsoBox &b : *boxes)
        parts << QStringLiteral("%1@%2+%3").arg(QLatin1String(b.type.data(), 4)).arg(b.offset).arg(b.size);
    return parts.join(u' ');
}

} // namespace

// Each walk has a _data table of byte strings and the text describe() or the test function makes
// of the result, "none" standing for a walk that refused the input; fileSourceReadsAhead reads a
// real file instead.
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
    void webpWalk_data();
    void webpWalk();
    void tiffWalk_data();
    void tiffWalk();
    void tiffLayoutWalk_data();
    void tiffLayoutWalk();
    void heifItems_data();
    void heifItems();
    void heifMeta_data();
    void heifMeta();
    void jxlBoxes_data();
    void jxlBoxes();
    void fileSourceReadsAhead();
};

void TestContainers::jpegWalk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("segments"); // marker@offset+data length[:signature]

    // The walk stops once the scan header is read, so the pixels and end-of-image marker after it
    // are never listed.
    const QByteArray end = "pixels\xff\xd9";
    // Each segment takes 4 bytes more than its data, the marker and the 2-byte length: e0 at 2
    // with 14 bytes ends at 20, db at 20 with 2 at 26, c0 at 26 with 15 at 45.
    QTest::newRow("JFIF, a table, the frame and the scan")
        << soi + segment(0xE0, jfif) + segment(0xDB, "ab") + segment(0xC0, frame) + segment(0xDA, scan) + end
        << u"e0@2+14:jfif db@20+2 c0@26+15 da@45+10"_qs;
    // The two 0xFF fill bytes at 2 are skipped without counting as extra, and the segment is
    // placed at 4, on its own marker.
    QTest::newRow("fill bytes before a marker")
        << soi + "\xff\xff" + segment(0xE1, QByteArray("Exif\0\0II*\0", 10)) + segment(0xDA, scan) + end
        << u"e1@4+10:exif da@18+10"_qs;
    // "xy" at 2 is no marker: it is skipped and counted as "extra 2", and the walk carries on at
    // 4.
    QTest::newRow("bytes that are no marker")
        << soi + "xy" + segment(0xDB, "ab") + segment(0xDA, scan) + end << u"db@4+2 da@10+10 extra 2"_qs;
    // A 0xFF followed by a zero between segments is two extra bytes, not a marker.
    QTest::newRow("a stuffed zero between segments")
        << soi + segment(0xDB, "ab") + QByteArray("\xff\0", 2) + segment(0xDA, scan) + end
        << u"db@2+2 da@10+10 extra 2"_qs;
    // The RST0 marker at 2 has no length, so the scan follows at 4 and nothing counts as extra.
    QTest::newRow("a restart marker, which has no length")
        << soi + "\xff\xd0" + segment(0xDA, scan) + end << u"da@4+10"_qs;
    // XMP's 33 bytes are the namespace, its zero and "<x/>"; the Photoshop segment at 2 + 4 + 33 =
    // 39 starts with its signature; "Exi" is too short to be the Exif signature, so that APP1
    // shows none.
    QTest::newRow("XMP, Photoshop, and a signature cut short")
        << soi + segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33))
               + segment(0xED, QByteArray("Photoshop 3.0\0" "8BIM", 18)) + segment(0xE1, "Exi")
               + segment(0xDA, scan) + end
        << u"e1@2+33:xmp ed@39+18:photoshop e1@61+3 da@68+10"_qs;
    // A signature counts only in its own segment: JFIF text inside APP1 is not recognised.
    QTest::newRow("a signature in the wrong segment")
        << soi + segment(0xE1, jfif) + segment(0xDA, scan) + end << u"e1@2+14 da@20+10"_qs;
    // A file ending in its pixels still has all of its header.
    QTest::newRow("cut short in the pixels") << soi + segment(0xDA, scan) + "pix" << u"da@2+10"_qs;

    // A length of 0x20 reaches past the four bytes left, so the whole walk fails rather than
    // stopping early.
    QTest::newRow("a segment longer than the file")
        << soi + QByteArray("\xff\xe0\0\x20", 4) + "JFIF" << u"none"_qs;
    // 0xFFFF is refused for the same reason, near the end of the file.
    QTest::newRow("a length of 0xFFFF near the end")
        << soi + QByteArray("\xff\xe1\xff\xff", 4) + "Exif" << u"none"_qs;
    // A length of 1 is shorter than the length field itself.
    QTest::newRow("a length under 2") << soi + QByteArray("\xff\xe0\0\x01", 4) + segment(0xDA, scan) << u"none"_qs;
    // End of image before any scan leaves no scan header, so the walk fails.
    QTest::newRow("the end of image before the scan") << soi + segment(0xDB, "ab") + "\xff\xd9" << u"none"_qs;
    // A second SOI anywhere refuses the file.
    QTest::newRow("a second start of image") << soi + soi + segment(0xDA, scan) << u"none"_qs;
    QTest::newRow("the file ends before the scan") << soi + segment(0xDB, "ab") << u"none"_qs;
    // Fill bytes to the end of the file never reach a marker.
    QTest::newRow("the file ends in fill bytes") << soi + "\xff\xff\xff" << u"none"_qs;
    // The scan header claims 12 bytes but the file holds only one.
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
    // Precision 12, height 0x0100 = 256, width 0x0200 = 512, then one component of 3 bytes: 9
    // bytes in all.
    QTest::newRow("12 bits, 1 component")
        << QByteArray("\x0c\x01\x00\x02\x00\x01\x01\x11\0", 9) << u"12 512x256 1"_qs;
    // Three components need 6 + 3 × 3 = 15 bytes; 12 leave the last ones short.
    QTest::newRow("more components than its length holds") << frame.left(12) << u"none"_qs;
    QTest::newRow("too short for a size") << QByteArray("\x08\0\x03", 3) << u"none"_qs;
}

void TestContainers::jpegFrameHeader()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, frame);
    // The walk does not read the frame's fields, so even the damaged frames pass it and fail only
    // in jpegFrame; the C0 segment is the first after SOI, hence front().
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

    // IHDR at 8 after the signature, each chunk 12 bytes more than its data: pHYs at 8 + 25 = 33,
    // IDAT at 33 + 21 = 54, the second IDAT at 54 + 17 = 71, IEND at 71 + 17 = 88.
    const QByteArray whole = signature + ihdr + phys + idat + idat + iend;
    QTest::newRow("to the end") << whole << true << u"IHDR@8+13 pHYs@33+9 IDAT@54+5 IDAT@71+5 IEND@88+0"_qs;
    // FirstImageData stops at the first IDAT and lists it last.
    QTest::newRow("to the image data") << whole << false << u"IHDR@8+13 pHYs@33+9 IDAT@54+5"_qs;
    // The cut file holds IDAT's length, its type and 2 of its remaining 9 bytes: enough to stop
    // at, not enough to walk past.
    const QByteArray cut = signature + ihdr + idat.left(10);
    QTest::newRow("cut short in the image data, to it") << cut << false << u"IHDR@8+13 IDAT@33+5"_qs;
    QTest::newRow("cut short in the image data, to the end") << cut << true << u"none"_qs;
    // End needs IEND and FirstImageData needs an IDAT; each mode fails without the chunk it stops
    // at.
    QTest::newRow("no end chunk") << signature + ihdr + idat << true << u"none"_qs;
    QTest::newRow("no image data") << signature + ihdr + iend << false << u"none"_qs;

    const QByteArray text = chunk("tEXt", "Title\0x");
    for (bool toTheEnd : {false, true}) {
        const char *to = toTheEnd ? "to the end" : "to the image data";
        // Each damaged length goes into the tEXt chunk's 4-byte length field, and every one,
        // 0xFFFFFFFF, 2^31 or 100, is refused in both modes.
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
        // Byte 6 is the third letter of "pHYs", turned into the digit '1'.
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
    // The second chunk, the one after IHDR, is the one pngCrcMatches checks.
    QTest::addColumn<QByteArray>("bytes"); // a file whose second chunk is checked
    QTest::addColumn<bool>("matches");

    QTest::newRow("as written") << signature + ihdr + phys + idat << true;
    // Byte 10 is the third byte of the data, after 4 of length and 4 of type.
    QTest::newRow("a byte of the data changed")
        << signature + ihdr + QByteArray(phys).replace(10, 1, "\x2f") + idat << false;
    // The CRC covers the type as well as the data, so turning 'p' into 'P' breaks it.
    QTest::newRow("a letter of the type changed")
        << signature + ihdr + QByteArray(phys).replace(4, 1, "P") + idat << false;
    // The second chunk is IEND, with no data; the walk goes on past it to the IDAT that
    // FirstImageData needs.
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

    // An 0x03ED block with an empty name and 16 bytes of data: 4 + 2 + 2 + 4 + 16 = 28 bytes.
    const QByteArray resources = block("8BIM", 0x03ED, {}, QByteArray(16, '\x01'));
    // The resources' offset is their length field at 30; their 28 bytes start at 34, so the layer
    // section follows at 34 + 28 = 62.
    QTest::newRow("no colour mode data") << psd(1, {}, resources) << u"1 5x3 30+28 62"_qs;
    // A 768-byte colour table moves everything: 26 + 4 + 768 = 798, then 798 + 4 + 28 = 830.
    QTest::newRow("a colour table") << psd(1, QByteArray(768, '\x07'), resources) << u"1 5x3 798+28 830"_qs;
    // Version 2 is read like version 1; version 3 below is refused.
    QTest::newRow("a large document") << psd(2, {}, resources) << u"2 5x3 30+28 62"_qs;
    QTest::newRow("no image resources") << psd(1, {}, {}) << u"1 5x3 30+0 34"_qs;
    QTest::newRow("version 3") << psd(3, {}, resources) << u"none"_qs;
    // Bytes 26 to 29 are the colour mode data's length.
    QTest::newRow("colour mode data of 0xFFFFFFFF bytes")
        << QByteArray(psd(1, {}, resources)).replace(26, 4, be32(0xffffffff)) << u"none"_qs;
    // 33 is one more than the 32 bytes after the length field: the 28 of resources and the layer
    // section's 4-byte length.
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

    // A block is its signature, a 2-byte id, a name as a length byte and letters padded to an even
    // total, a 4-byte data length, then data padded to even: "odd" takes 4, so its data is at 4 +
    // 2 + 4 + 4 = 14 and its 3 bytes, padded, end at 18, where the MeSa block's empty name takes 2
    // and its data starts at 30.
    QTest::newRow("an odd name, odd data")
        << block("8BIM", 0x0425, "odd", "abc") + block("MeSa", 0x0404, {}, "abcd")
        << u"0425@0 \"odd\" 14+3 18, 0404@18 \"\" 30+4 34"_qs;
    // "ab" and its length byte make 3, padded to 4, so the data again starts at 14.
    QTest::newRow("an even name, padded")
        << block("8BIM", 0x03ED, "ab", "wxyz") << u"03ed@0 \"ab\" 14+4 18"_qs;
    // 255 letters and the length byte make 256, already even, so the data is at 4 + 2 + 256 + 4 =
    // 266.
    QTest::newRow("a name of 255 characters")
        << block("AgHg", 0x0001, QByteArray(255, 'n'), {}) << u"0001@0 \"%1\" 266+0 266"_qs.arg(QString(255, u'n'));
    // Without its padding byte the block ends where its data does: 15, not 16.
    QTest::newRow("the last block without its padding")
        << block("8BIM", 0x0425, {}, "abc").chopped(1) << u"0425@0 \"\" 12+3 15"_qs;
    // "8BIX" is no signature, so the walk ends there and keeps the block before it; DCSR is one,
    // as are 8BIM, MeSa, AgHg and PHUT in these rows.
    QTest::newRow("stops at a block that is not one")
        << block("DCSR", 0x0425, {}, "ab") + block("8BIX", 0x0404, {}, "ab") << u"0425@0 \"\" 12+2 14"_qs;
    // Byte 8 of the second block starts its data length, here set to 0xFFFFFFFF.
    QTest::newRow("stops at data past the end")
        << block("PHUT", 0x0425, {}, "ab") + block("8BIM", 0x0404, {}, "ab").replace(8, 4, be32(0xffffffff))
        << u"0425@0 \"\" 12+2 14"_qs;
    // A name of 255 letters with three left leaves no block at all.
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

    // The record's data follows the 12 bytes before it in a block with an empty name.
    QTest::newRow("alone") << info << 12;
    // The named block ends at 18, and the record's data is 12 bytes into the block after it.
    QTest::newRow("after a named block") << block("8BIM", 0x0425, "odd", "abc") + info << 18 + 12;
    QTest::newRow("after a block with a name of even length")
        << block("8BIM", 0x0425, "ab", "abcd") + info << 18 + 12;
    QTest::newRow("older signature") << block("PHUT", 0x03ED, {}, record) << 12;
    QTest::newRow("ImageReady's signature") << block("MeSa", 0x03ED, {}, record) << 12;
    QTest::newRow("longer record") << block("8BIM", 0x03ED, {}, record + "more") << 12;
    QTest::newRow("none") << block("8BIM", 0x0425, {}, "abcd") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    // Fifteen bytes are too few for the record, which needs 16.
    QTest::newRow("record too short") << block("8BIM", 0x03ED, {}, record.left(15)) << -1;
    // A short record is passed over: its block, with padding, takes 28 bytes, and the whole record
    // after it is found at 28 + 12.
    QTest::newRow("a short record, then a whole one")
        << block("8BIM", 0x03ED, {}, record.left(15)) + info << 28 + 12;
    QTest::newRow("record cut short") << info.left(info.size() - 1) << -1;
    QTest::newRow("not a signature") << QByteArray("8BIX") + info.mid(4) << -1;
    // Byte 11 is the low byte of the first block's data length: 4 becomes 255, running past the
    // end, so the walk stops before the record.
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

    // The 14-byte file header ("BM", file size, reserved, pixel data at 54), then the info
    // header's size.
    const auto start = [](quint32 infoSize) { return "BM" + le32(1000) + le32(0) + le32(54) + le32(infoSize); };
    // Width 5, height -3 (rows top-down), 1 plane, 24 bits, compression 3, image size 0,
    // resolutions 11811 and 11812, two colour counts of 0: the 36 bytes after the size field of a
    // 40-byte header.
    const QByteArray info = le32(5) + le32(quint32(-3)) + le16(1) + le16(24) + le32(3) + le32(0) + le32(11811)
                            + le32(11812) + le32(0) + le32(0);
    QTest::newRow("40 bytes, top-down") << start(40) + info << u"5x3 top-down 24 3 11811/11812 54"_qs;
    // A 124-byte V5 header is read for the same first fields.
    QTest::newRow("V5, 124 bytes") << start(124) + info + QByteArray(84, '\0') << u"5x3 top-down 24 3 11811/11812 54"_qs;
    // Byte 20 of info is the horizontal resolution; a negative one shows as 0 while the vertical
    // one is kept.
    QTest::newRow("40 bytes, negative resolution")
        << start(40) + QByteArray(info).replace(20, 4, le32(quint32(-2835))) << u"5x3 top-down 24 3 0/11812 54"_qs;
    // A 16-byte OS/2 2.x header holds only width, height, planes and bits, so compression and
    // resolution come out 0.
    QTest::newRow("OS/2 2.x, 16 bytes") << start(16) + info.left(12) << u"5x3 top-down 24 0 0/0 54"_qs;
    // The 12-byte OS/2 1.x header has 16-bit sides; a positive height means bottom-up rows, so no
    // " top-down".
    QTest::newRow("OS/2 1.x, 12 bytes")
        << start(12) + le16(127) + le16(64) + le16(1) + le16(8) << u"127x64 8 0 0/0 54"_qs;
    QTest::newRow("40 bytes cut before the resolution") << start(40) + info.left(20) << u"none"_qs;
    // 13 is no header size the reader accepts.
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
        // The height prints 3 for the stored -3: height is the row count and topDown holds the
        // direction.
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

// A TIFF structure in either byte order: the first directory's entries,
// each value from inside its entry or from its offset, and the next link.
void TestContainers::webpWalk_data()
{
    // riffEnd is the RIFF header's size plus 8; each chunk shows its type, offset and unpadded
    // data size.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("chunks"); // the RIFF size's end: type@offset+size, ...

    // Type, little-endian data size, data, then a zero byte when the size is odd; the size field
    // counts only the data.
    const auto chunk = [](const char *type, const QByteArray &data) {
        return QByteArray(type, 4) + le32(quint32(data.size())) + data + QByteArray(data.size() % 2, '\0');
    };
    // The RIFF size counts "WEBP" and the chunks, so riffEnd is 8 + 4 + the chunks' bytes.
    const auto webp = [](const QByteArray &chunks) { return "RIFF" + le32(quint32(chunks.size() + 4)) + "WEBP" + chunks; };
    // VP8X takes 18 bytes at 12; VP8 with 31 bytes takes 8 + 31 + 1 = 40 at 30; EXIF at 70 ends at
    // 82.
    const QByteArray extended = chunk("VP8X", QByteArray(10, '\0')) + chunk("VP8 ", QByteArray(31, 'p'))
                                + chunk("EXIF", "Exif");
    QTest::newRow("whole, an odd chunk padded") << webp(extended) << u"82: VP8X@12+10, VP8 @30+31, EXIF@70+4"_qs;
    // Bytes after the RIFF size are not walked.
    QTest::newRow("bytes after the RIFF size") << webp(extended) + "more" << u"82: VP8X@12+10, VP8 @30+31, EXIF@70+4"_qs;
    // Cut short: the chunk it is cut in, last; none whose header is cut.
    QTest::newRow("cut in a chunk's data") << webp(extended).left(40) << u"82: VP8X@12+10, VP8 @30+31"_qs;
    // riffEnd still comes from the header, 82, when the file is shorter; here VP8's header at 30
    // needs bytes to 38, so only VP8X is listed.
    QTest::newRow("cut in a chunk's header") << webp(extended).left(34) << u"82: VP8X@12+10"_qs;
    // 69 is where VP8's data ends, before its padding byte, which is not needed to keep it.
    QTest::newRow("cut before the padding") << webp(extended).left(69) << u"82: VP8X@12+10, VP8 @30+31"_qs;
    // With a RIFF size of 60, riffEnd is 68, and the VP8 chunk ending at 70 runs past it.
    QTest::newRow("a chunk past the RIFF size")
        << QByteArray(webp(extended)).replace(4, 4, le32(60)) << u"none"_qs;
    QTest::newRow("not a WebP") << QByteArray(webp(extended)).replace(8, 4, "WAVE") << u"none"_qs;
    QTest::newRow("cut in the RIFF header") << webp(extended).left(10) << u"none"_qs;
}

void TestContainers::webpWalk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, chunks);
    BytesSource source(bytes);
    const auto walk = webpChunks(source);
    QStringList listed;
    if (walk) {
        for (const WebpChunk &c : walk->chunks)
            listed << u"%1@%2+%3"_qs.arg(QString::fromLatin1(c.type.data(), 4)).arg(c.offset).arg(c.size);
    }
    QCOMPARE(walk ? u"%1: %2"_qs.arg(walk->riffEnd).arg(listed.join(u", "_qs)) : u"none"_qs, chunks);
}

void TestContainers::tiffWalk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("walk"); // tag:type*count=value bytes in hex ... -> next

    // Width 5 (SHORT, inside the entry), XResolution 300/1 (RATIONAL, after
    // the directory at 8 + 2 + 2 * 12 + 4 = 38), next directory at 0.
    const auto structure = [](bool big) {
        const auto u16 = [big](quint16 v) { return big ? be16(v) : le16(v); };
        const auto u32 = [big](quint32 v) { return big ? be32(v) : le32(v); };
        return QByteArray(big ? "MM\0*" : "II*\0", 4) + u32(8) + u16(2) + u16(256) + u16(3) + u32(1) + u16(5)
               + u16(0) + u16(282) + u16(5) + u32(1) + u32(38) + u32(0) + u32(300) + u32(1);
    };
    // Values come back as raw bytes in the file's order: the SHORT from inside its entry is 2
    // bytes, the RATIONAL 8 bytes read at 38.
    QTest::newRow("little-endian") << structure(false)
                                   << u"256:3*1=0500 282:5*1=2c01000001000000 -> 0"_qs;
    QTest::newRow("big-endian") << structure(true) << u"256:3*1=0005 282:5*1=0000012c00000001 -> 0"_qs;
    // Only the value past the end is lost; the entry and the link are still read.
    QTest::newRow("value past the end") << structure(false).chopped(1) << u"256:3*1=0500 282:5*1=none -> 0"_qs;
    // 8 + 2 + 12 holds the count and the first entry, not the second or the link.
    QTest::newRow("directory cut short") << structure(false).left(8 + 2 + 12) << u"none"_qs;
    // Offset 4 puts the directory inside the 8-byte header.
    QTest::newRow("directory inside the header")
        << QByteArray(structure(false)).replace(4, 4, le32(4)) << u"none"_qs;
    // Byte 12 is the first entry's type; an unknown one yields no value, but the entry stays.
    QTest::newRow("unknown type") << QByteArray(structure(false)).replace(12, 2, le16(99))
                                  << u"256:99*1=none 282:5*1=2c01000001000000 -> 0"_qs;
    // Byte 24 is the second entry's type; type 16 with one value needs 8 bytes, too many for the
    // field, so it is read at offset 38 like the rational.
    QTest::newRow("64-bit type") << QByteArray(structure(false)).replace(24, 2, le16(16))
                                 << u"256:3*1=0500 282:16*1=2c01000001000000 -> 0"_qs;
    // '+' at byte 2 makes 43 instead of 42, the BigTIFF header, which is refused.
    QTest::newRow("BigTIFF") << QByteArray(structure(false)).replace(2, 1, "+") << u"none"_qs;
}

void TestContainers::tiffWalk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, walk);
    BytesSource source(bytes);
    QString found = u"none"_qs;
    // tiffHeader reads the byte array itself; the source serves the directory and the values.
    const auto header = tiffHeader(bytes);
    if (const auto directory = header ? tiffDirectory(source, header->firstDirectory, header->order) : std::nullopt) {
        QStringList entries;
        for (const TiffEntry &entry : directory->entries) {
            const auto value = tiffValue(source, entry, header->order);
            entries << QStringLiteral("%1:%2*%3=%4")
                           .arg(entry.tag)
                           .arg(entry.type)
                           .arg(entry.count)
                           .arg(value ? QString::fromLatin1(value->toHex()) : u"none"_qs);
        }
        found = entries.join(u' ') + u" -> "_qs + QString::number(directory->next);
    }
    QCOMPARE(found, walk);
}

// The walk over every directory: the chain from IFD0 and the directories
// pointed to, each once; a second visit is a loop, and the reach is the end
// of the furthest byte any offset points at, past the size when an offset
// points out of the structure.
void TestContainers::tiffLayoutWalk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("layout");

    constexpr quint16 width = 256, xResolution = 282, subIfds = 330, thumbnail = 513, thumbnailLength = 514,
                      exifIfd = 34665;
    // A LONG width of 5, which fits inside its entry and points nowhere.
    const auto widthEntry = [](bool big) { return entryBytes(big, width, 4, 1, 5); };
    // IFD0 at 8 (18 bytes) links to IFD1 at 26 (18 bytes), the last.
    const auto twoPages = [&](bool big, quint32 secondNext) {
        return tiffStart(big) + directoryBytes(big, {widthEntry(big)}, 26) + directoryBytes(big, {widthEntry(big)}, secondNext);
    };
    // The reach is IFD1's end, 26 + 18 = 44.
    QTest::newRow("two pages") << twoPages(false, 0) << u"reach 44"_qs;
    QTest::newRow("two pages, big-endian") << twoPages(true, 0) << u"reach 44"_qs;
    // A link back to IFD0 marks the loop, while the reach stays that of the two directories.
    QTest::newRow("IFD1 links back to IFD0") << twoPages(false, 8) << u"loops, reach 44"_qs;
    QTest::newRow("IFD1 links to itself") << twoPages(true, 26) << u"loops, reach 44"_qs;
    // IFD0 at 8 with two entries ends at 38.
    QTest::newRow("EXIF pointer at IFD0")
        << tiffStart(false) + directoryBytes(false, {widthEntry(false), entryBytes(false, exifIfd, 4, 1, 8)}, 0)
        << u"loops, reach 38"_qs;
    // Two SubIFD offsets, an array after IFD0 (ends at 26), both the directory at 34.
    QTest::newRow("SubIFDs twice the same directory")
        << tiffStart(false) + directoryBytes(false, {entryBytes(false, subIfds, 4, 2, 26)}, 0) + le32(34) + le32(34)
               + directoryBytes(false, {widthEntry(false)}, std::nullopt)
        << u"loops, reach 48"_qs;
    // IFD0 ends at 26, the file with it.
    QTest::newRow("rational past the end")
        << tiffStart(false) + directoryBytes(false, {entryBytes(false, xResolution, 5, 1, 100)}, 0) << u"reach 108"_qs;
    // Type 16 at offset 26 needs 8 bytes: 26 + 8 = 34.
    QTest::newRow("64-bit value past the end")
        << tiffStart(false) + directoryBytes(false, {entryBytes(false, 65000, 16, 1, 26)}, 0) << u"reach 34"_qs;
    // Tags 513 and 514 are read as a pair, offset 1000 and length 50, for a reach of 1050.
    QTest::newRow("thumbnail past the end")
        << tiffStart(false)
               + directoryBytes(false, {entryBytes(false, thumbnail, 4, 1, 1000), entryBytes(false, thumbnailLength, 4, 1, 50)},
                         0)
        << u"reach 1050"_qs;
    // The EXIF directory at 26 is its count and entry, ending the file at
    // 40: no link after it, which only IFD0's chain needs. Its entry is
    // still walked.
    QTest::newRow("EXIF directory without a link")
        << tiffStart(false) + directoryBytes(false, {entryBytes(false, exifIfd, 4, 1, 26)}, 0)
               + directoryBytes(false, {entryBytes(false, xResolution, 5, 1, 60)}, std::nullopt)
        << u"reach 68"_qs;
    // IFD0 cut at 20 still counts to its full end at 26 instead of making the walk fail.
    QTest::newRow("IFD0 cut short") << twoPages(false, 0).left(20) << u"reach 26"_qs;
    // A SubIFD count of 65537 makes the whole walk give up.
    QTest::newRow("more SubIFDs than any file has")
        << tiffStart(false) + directoryBytes(false, {entryBytes(false, subIfds, 4, 65537, 26)}, 0) << u"none"_qs;
    QTest::newRow("BigTIFF") << QByteArray(twoPages(false, 0)).replace(2, 1, "+") << u"none"_qs;
}

void TestContainers::tiffLayoutWalk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, layout);
    BytesSource source(bytes);
    QCOMPARE(describe(tiffLayout(source)), layout);
}

// Reads of every size, forwards, backwards, across the read-ahead window's
// edge and past the end, give what the file holds there.
void TestContainers::heifItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("items"); // id:type(content type)/construction method @offset+length...

    // The 40-byte mdat comes last in each file built with it, so its data is the file's last 40
    // bytes.
    const QByteArray mdat = box("mdat", QByteArray(40, 'x'));
    // Items in the file, their offsets counted from the mdat box's data (its
    // last 40 bytes, wherever the tables before it put it).
    using Extents = QList<std::pair<quint32, quint32>>;
    // The file is built twice: once with base 0 to learn its size, then with every extent moved by
    // where the mdat data starts; the size stays the same since each offset takes 4 bytes whatever
    // its value.
    const auto inMdat = [&](const QList<std::pair<quint16, Extents>> &items, quint16 method = 0) {
        const auto build = [&](quint32 base) {
            QList<QByteArray> locations;
            for (const auto &[id, extents] : items) {
                Extents moved = extents;
                for (auto &extent : moved)
                    extent.first += base;
                locations << location(id, method, moved);
            }
            return heif(locations, false, mdat);
        };
        return build(quint32(build(0).size() - 40));
    };
    // Turns an offset into the mdat data into one in the file.
    const auto dataAt = [&](const QByteArray &file, int offset) { return file.size() - 40 + offset; };
    const QString xmp = u"2:mime(application/rdf+xml)"_qs;

    const QByteArray two = inMdat({{1, {{0, 10}}}, {2, {{10, 30}}}});
    QTest::newRow("two items in the file")
        << two << u"1:Exif/0 @%1+10, %2/0 @%3+30"_qs.arg(dataAt(two, 0)).arg(xmp).arg(dataAt(two, 10));
    const QByteArray pieces = inMdat({{1, {{0, 4}, {20, 4}}}});
    // Item 2, the XMP, has no location, so it shows method 0 and no extents.
    QTest::newRow("an item in several extents")
        << pieces << u"1:Exif/0 @%1+4 @%2+4, %3/0"_qs.arg(dataAt(pieces, 0)).arg(dataAt(pieces, 20)).arg(xmp);
    const QByteArray withIdat = heif({location(1, 1, {{2, 6}})}, true, mdat);
    const qsizetype idatData = withIdat.indexOf("abcdefgh");
    // Method 1 offsets count from the idat box's data, and the walk reports them as file offsets:
    // idatData + 2.
    QTest::newRow("an item in the idat box") << withIdat << u"1:Exif/1 @%1+6, %2/0"_qs.arg(idatData + 2).arg(xmp);
    // Method 2 builds an item from others, so no extent is shown.
    QTest::newRow("an item made of other items") << inMdat({{1, {{0, 0}}}}, 2) << u"1:Exif/2, %1/0"_qs.arg(xmp);
    const QByteArray toTheEnd = inMdat({{1, {{4, 0}}}});
    // A length of 0 runs to the end of the file: from 4 into the 40 bytes of data, 36 bytes.
    QTest::newRow("a length of 0: to the end of the file")
        << toTheEnd << u"1:Exif/0 @%1+36, %2/0"_qs.arg(dataAt(toTheEnd, 4)).arg(xmp);
    // mdat with a 64-bit size, and as the last box, with a size of 0.
    const QByteArray large = be32(1) + "mdat" + QByteArray(4, '\0') + be32(56) + QByteArray(40, 'x');
    QTest::newRow("a box with a 64-bit size") << heif({}, false, large) << u"1:Exif/0, %1/0"_qs.arg(xmp);
    QTest::newRow("a last box up to the end") << heif({}, false, be32(0) + "mdat" + QByteArray(40, 'x'))
                                              << u"1:Exif/0, %1/0"_qs.arg(xmp);

    const QByteArray inFile = two;
    // 41 bytes from the start of the 40 bytes of data reach one past the end.
    QTest::newRow("an extent past the end of the file")
        << inMdat({{1, {{0, 41}}}}) << u"none"_qs;
    // Offset 4 plus 5 is 9, one past the idat box's 8 bytes.
    QTest::newRow("an extent past the idat box") << heif({location(1, 1, {{4, 5}})}, true, mdat) << u"none"_qs;
    QTest::newRow("an idat item without the box") << heif({location(1, 1, {{0, 4}})}, false, mdat) << u"none"_qs;
    // 0x3400 asks for 3-byte offsets, which are refused.
    QTest::newRow("offsets of 3 bytes") << heif({}, false, mdat, 0x3400) << u"none"_qs;
    QTest::newRow("a box past the end") << inFile.left(inFile.size() - 1) << u"none"_qs;
    // A size of 4 is less than the 8-byte header it would need.
    QTest::newRow("a box shorter than its header") << ftyp + be32(4) + "meta" << u"none"_qs;
    QTest::newRow("no meta box") << ftyp + mdat << u"none"_qs;
    QTest::newRow("no ftyp box first") << mdat + inFile << u"none"_qs;
    // iinf promises two entries and holds one, and iloc stops after its sizes.
    QTest::newRow("an item table cut short")
        << ftyp + fullBox("meta", 0, fullBox("iinf", 0, be16(2) + infe(1, "Exif")) + fullBox("iloc", 1, be16(0x4400)))
        << u"none"_qs;
}

void TestContainers::heifItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, items);
    BytesSource source(bytes);
    QCOMPARE(describe(dimvaro::containers::heifItems(source)), items);
}

// What the reader needs of the meta box: the handler, the primary item, the
// items with their extents (which may run past the end of a file cut short),
// the references between them, each item's properties in order.
void TestContainers::heifMeta_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("meta");

    // A full box of width 64 and height 48.
    const QByteArray ispe = fullBox("ispe", 0, be32(64) + be32(48));
    const QByteArray irot = box("irot", QByteArray(1, '\x03'));
    const QByteArray imir = box("imir", QByteArray(1, '\x01'));
    // Eight 32-bit values, the -3 stored as its unsigned 32-bit pattern.
    const QByteArray clap = box("clap", be32(7) + be32(2) + be32(5) + be32(2) + be32(quint32(-3)) + be32(2) + be32(0)
                                            + be32(1));
    const QByteArray hvcC = box("hvcC", QByteArray(23, '\0'));
    // Item 1 the image, 2 its EXIF (hidden), 3 its thumbnail; the image's
    // properties hvcC, ispe, clap, irot, imir (the top bit of each index
    // marks it essential), the thumbnail's ispe only.
    MetaParts parts;
    // Item 2's infe has flags 1, which the reader reports as hidden.
    parts.entries = {infe(1, "hvc1"), fullBox("infe", 2, be16(2) + be16(0) + "Exif" + '\0', 1), infe(3, "hvc1")};
    // cdsc: from item 2, one reference, to item 1; thmb: from 3 to 1.
    parts.iref = box("cdsc", be16(2) + be16(1) + be16(1)) + box("thmb", be16(3) + be16(1) + be16(1));
    // Property indices count from 1 in this order: hvcC 1, ispe 2, clap 3, irot 4, imir 5, the
    // small ispe 6.
    parts.ipco = hvcC + ispe + clap + irot + imir + fullBox("ispe", 0, be32(16) + be32(12));
    // Version and flags 0, two entries: item 1 with five associations 0x81, 0x82, 0x03, 0x84,
    // 0x05, indices 1 to 5 with bit 7 set on the essential ones, and item 3 with one, index 6.
    parts.ipma = be32(0) + be32(2) + be16(1) + '\x05' + "\x81\x82\x03\x84\x05" + be16(3) + '\x01' + '\x06';
    const QByteArray mdat = box("mdat", QByteArray(40, 'x'));
    const auto located = [&](const MetaParts &p) {
        // The image's data is the mdat box's first 30 bytes, the EXIF's its last 10.
        MetaParts withLocations = p;
        // Where the mdat data starts: the file without locations, plus 16 bytes for each of the
        // three iloc entries, plus mdat's 8-byte header.
        const qint64 data = heifFile(p, {}).size() + 3 * 16 + 8;
        // The thumbnail's 4 bytes share the start of the image's 30.
        withLocations.locations = {location(1, 0, {{quint32(data), 30}}), location(2, 0, {{quint32(data + 30), 10}}),
                                   location(3, 0, {{quint32(data), 4}})};
        return withLocations;
    };
    const QByteArray whole = heifFile(located(parts), mdat);
    // The same start as located() computed, counted back from the end.
    const qint64 data = whole.size() - 40;
    const QString items = u"pict primary 1; 1:hvc1 @%1+30; 2:Exif hidden @%2+10; 3:hvc1 @%1+4; cdsc 2>1; thmb 3>1; "
                          "1: hvcC, ispe 64x48, clap 7 2 5 2 -3 2 0 1, irot 3, imir 1; 3: ispe 16x12"_qs
                              .arg(data)
                              .arg(data + 30);
    QTest::newRow("items, references and properties") << whole << items;
    // Cut short in the image data: the file holds 20 of its 30 bytes; the
    // EXIF, all past the end, is still located.
    QTest::newRow("cut short in the image data")
        << whole.left(data + 20)
        << u"pict primary 1; 1:hvc1 @%1+30 past the end; 2:Exif hidden @%2+10 past the end; 3:hvc1 @%1+4; "
           "cdsc 2>1; thmb 3>1; 1: hvcC, ispe 64x48, clap 7 2 5 2 -3 2 0 1, irot 3, imir 1; 3: ispe 16x12; "
           "cut short"_qs.arg(data)
               .arg(data + 30);

    // 32-bit item ids (pitm, iref and ipma version 1) and 15-bit property
    // indices (ipma flag 1).
    MetaParts wide;
    // pitm version 1 takes a 32-bit id; 70000 needs more than 16 bits.
    wide.pitm = fullBox("pitm", 1, be32(70000));
    // infe version 3 gives a 32-bit item id.
    wide.entries = {fullBox("infe", 3, be32(70000) + be16(0) + "av01" + '\0')};
    wide.iref = QByteArray();
    wide.ipco = ispe;
    // ipma version 1 with flags 1: 32-bit item ids and 16-bit associations; 0x8001 is index 1,
    // essential.
    wide.ipma = be32(0x01000001) + be32(1) + be32(70000) + '\x01' + be16(0x8001);
    QTest::newRow("32-bit ids, 15-bit indices")
        << heifFile(wide, mdat) << u"pict primary 70000; 70000:av01; 70000: ispe 64x48"_qs;
    MetaParts noPrimary = wide;
    // Without a pitm box the primary item reads as 0.
    noPrimary.pitm.clear();
    noPrimary.handler = "mdir";
    QTest::newRow("no primary item, another handler")
        << heifFile(noPrimary, mdat) << u"mdir primary 0; 70000:av01; 70000: ispe 64x48"_qs;

    MetaParts pastIpco = parts;
    // Index 7 is one past the six properties in ipco.
    pastIpco.ipma = be32(0) + be32(1) + be16(1) + '\x01' + '\x07';
    QTest::newRow("a property that ipco does not hold") << heifFile(pastIpco, mdat) << u"none"_qs;
    MetaParts shortIspe = parts;
    // An ispe holding only its width fails the whole read.
    shortIspe.ipco = hvcC + fullBox("ispe", 0, be32(64));
    shortIspe.ipma = be32(0) + be32(1) + be16(1) + '\x01' + '\x02';
    QTest::newRow("an ispe cut short") << heifFile(shortIspe, mdat) << u"none"_qs;
    MetaParts shortReference = parts;
    // dimg promises two references from item 1 and holds one.
    shortReference.iref = box("dimg", be16(1) + be16(2) + be16(2));
    QTest::newRow("a reference cut short") << heifFile(shortReference, mdat) << u"none"_qs;
    // Unlike a file cut in its mdat data, one cut inside the meta box gives nothing.
    QTest::newRow("cut short in the meta box") << whole.left(100) << u"none"_qs;
}

void TestContainers::heifMeta()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, meta);
    BytesSource source(bytes);
    QCOMPARE(describe(dimvaro::containers::heifMeta(source)), meta);
}

void TestContainers::jxlBoxes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("boxes"); // type@offset+size

    // The 12-byte signature box, listed under its type "JXL ".
    const QByteArray signatureBox = jxlContainerSignature.toByteArray();
    // 8 bytes of header and 12 of data: 20 bytes at 12.
    const QByteArray jxlFtyp = box("ftyp", QByteArray("jxl \0\0\0\0jxl ", 12));
    // A 4-byte offset of 0, then a TIFF header: 20 bytes at 32.
    const QByteArray exif = box("Exif", be32(0) + QByteArray("MM\0*", 4) + be32(8));
    const QByteArray codestream = QByteArray("\xff\x0a", 2) + QByteArray(10, 'c');
    // A size of 0 makes jxlc run to the end, and the walk reports its size as 8 + 12 = 20.
    QTest::newRow("EXIF, then the codestream to the end")
        << signatureBox + jxlFtyp + exif + be32(0) + "jxlc" + codestream
        << u"JXL @0+12 ftyp@12+20 Exif@32+20 jxlc@52+20"_qs;
    // Each jxlp is 8 + 4 + 12 = 24 bytes; brob is 8 + 4 + 6 = 18.
    QTest::newRow("codestream in parts, then compressed XMP")
        << signatureBox + jxlFtyp + box("jxlp", be32(0) + codestream) + box("jxlp", be32(0x80000001) + codestream)
               + box("brob", "xml " + QByteArray(6, 'z'))
        << u"JXL @0+12 ftyp@12+20 jxlp@32+24 jxlp@56+24 brob@80+18"_qs;
    // Without the signature box the bytes are no container.
    QTest::newRow("a bare codestream") << codestream << u"none"_qs;
    QTest::newRow("a box past the end") << signatureBox + jxlFtyp + exif.left(exif.size() - 1) << u"none"_qs;
    // Size field 1, then a 64-bit size of 2^32, far past the file.
    QTest::newRow("a 64-bit size past the end")
        << signatureBox + jxlFtyp + be32(1) + "jxlc" + be32(1) + be32(0) + codestream << u"none"_qs;
}

void TestContainers::jxlBoxes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, boxes);
    BytesSource source(bytes);
    QCOMPARE(describe(dimvaro::containers::jxlBoxes(source)), boxes);
}

void TestContainers::fileSourceReadsAhead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // i * 7 + i / 251 makes the bytes vary with position, so a read from the wrong offset shows up
    // as a mismatch.
    QByteArray bytes(200'000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    QFile file(dir.filePath(u"bytes"_qs));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(bytes), bytes.size());
    // The bytes pass through QFile's buffer; flushing hands them to the file before FileSource
    // reads through its handle.
    QVERIFY(file.flush());

    FileSource source(file.handle());
    QCOMPARE(source.size(), bytes.size());
    // Reads straddle multiples of 65536, go back to earlier offsets, end exactly at the file's end
    // and go past it; {12, 4} comes after a read of the whole file.
    const std::pair<qint64, qint64> reads[] = {
        {0, 8},        {8, 256},      {300, 5000},    {65530, 12},    {65536, 4},      {100, 4},     {70000, 257},
        {70000, 3000}, {131070, 256}, {199990, 10},   {199995, 10},    {200000, 0},  {200000, 1},
        {-1, 4},       {5, -1},       {0, 200'000},   {150000, 100000}, {12, 4},
    };
    for (const auto &[offset, length] : reads) {
        const auto got = source.read(offset, length);
        // A read succeeds exactly when it lies inside the file: the empty read at 200000 does, one
        // byte there does not.
        const bool within = offset >= 0 && length >= 0 && offset + length <= bytes.size();
        QVERIFY2(got.has_value() == within, qPrintable(QStringLiteral("%1+%2").arg(offset).arg(length)));
        if (got)
            QVERIFY2(*got == bytes.mid(offset, length), qPrintable(QStringLiteral("%1+%2").arg(offset).arg(length)));
    }
}

// Only a QCoreApplication: these walks need no GUI.
QTEST_GUILESS_MAIN(TestContainers)
#include "tst_containers.moc"
