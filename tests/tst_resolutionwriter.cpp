// Writing a resolution into image files made here with Qt, exiftool and
// ImageMagick: every field that declares one says the new value, as read by
// the program's reader and by exiftool; the pixels, the image data and every
// other piece of metadata are as they were; and whatever fails leaves the
// original's bytes as they were and nothing else in its folder.
#include "asnobody.h"
#include "externaltools.h"
#include "imageheader.h"
#include "resolutionwriter.h"
#include "plan.h"
#include "writebatch.h"
#include "writertesting.h"

#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace dimvaro;
using Outcome = WriteResult::Outcome;
using imagewrite_testing::Step;

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(std::optional<Refusal>)

namespace {

// A resolution read back, written as the rows give it: with a point, no
// trailing zeros ("300", "300.5"); empty for none.
QString pointText(const std::optional<DotsPerInch> &resolution)
{
    if (!resolution)
        return {};
    QString text = QString::number(resolution->wholeDots());
    if (!resolution->whole()) {
        text += u'.' + QString::number(resolution->hundredths % 100).rightJustified(2, u'0');
        if (text.endsWith(u'0'))
            text.chop(1);
    }
    return text;
}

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

// A small picture with some detail, so that the image data is more than a flat colour.
QImage picture()
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, (x * y) % 256));
    return image;
}

// exiftool's reading of a file: "[group] Tag: value" lines, every instance.
QStringList exiftoolLines(const QString &path)
{
    QByteArray output;
    if (!runTool("exiftool", {u"-a"_qs, u"-G1"_qs, u"-s"_qs, u"-n"_qs, u"-m"_qs, path}, &output))
        return {};
    QStringList lines;
    for (const QByteArray &line : output.split('\n')) {
        const QString text = QString::fromUtf8(line).simplified();
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

struct ToolField
{
    QString group;
    QString tag;
    QString value;
};

std::optional<ToolField> parsed(const QString &line)
{
    const qsizetype close = line.indexOf(u']');
    const qsizetype colon = line.indexOf(u" : "_qs);
    if (!line.startsWith(u'[') || close < 0 || colon < close)
        return std::nullopt;
    return ToolField{line.mid(1, close - 1), line.mid(close + 1, colon - close - 1).trimmed(), line.mid(colon + 3)};
}

const QStringList resolutionTags = {u"XResolution"_qs, u"YResolution"_qs, u"ResolutionUnit"_qs,
                                    u"PixelsPerUnitX"_qs, u"PixelsPerUnitY"_qs, u"PixelUnits"_qs,
                                    u"PixelsPerMeterX"_qs, u"PixelsPerMeterY"_qs};
// Photoshop's DisplayedUnitsX and Y only say how it shows the resolution,
// which is per inch either way: they stay as they were, with the rest.

// The fields, as exiftool groups and names them, that declare the main
// image's resolution: what writing one is meant to change. A thumbnail's own
// (in IFD1) are not among them, nor Photoshop's units shown.
const QStringList resolutionFields = {
    u"IFD0:XResolution"_qs, u"IFD0:YResolution"_qs, u"IFD0:ResolutionUnit"_qs,
    u"JFIF:XResolution"_qs, u"JFIF:YResolution"_qs, u"JFIF:ResolutionUnit"_qs,
    u"XMP-tiff:XResolution"_qs, u"XMP-tiff:YResolution"_qs, u"XMP-tiff:ResolutionUnit"_qs,
    u"Photoshop:XResolution"_qs, u"Photoshop:YResolution"_qs,
    u"PNG-pHYs:PixelsPerUnitX"_qs, u"PNG-pHYs:PixelsPerUnitY"_qs, u"PNG-pHYs:PixelUnits"_qs,
    u"File:PixelsPerMeterX"_qs, u"File:PixelsPerMeterY"_qs, // BMP
};

// What a JFIF segment, an EXIF structure or an XMP packet brings along when
// one is added to hold the resolution.
const QStringList broughtAlong = {u"JFIFVersion"_qs, u"ExifByteOrder"_qs, u"XMPToolkit"_qs};

// What exiftool reads, its warnings included, beyond the resolution's own
// fields, the file system's data and its own version: a reading apart from
// the program's of the metadata that must come through unchanged. Sorted,
// since Exiv2 may list an XMP packet's properties in another order. With
// `before`, the reading of the file before the write: the fields brought
// along by what was added are left out.
QStringList otherMetadata(const QString &path, const QStringList &before = {})
{
    const auto keyOf = [](const QString &line) { return line.left(line.indexOf(u" : "_qs)); };
    QStringList keysBefore;
    for (const QString &line : before)
        keysBefore << keyOf(line);
    QStringList kept;
    for (const QString &line : exiftoolLines(path)) {
        const auto field = parsed(line);
        if (!field || field->group == u"System"_qs || field->tag == u"ExifToolVersion"_qs
            || resolutionFields.contains(field->group + u':' + field->tag)
            || (!before.isEmpty() && broughtAlong.contains(field->tag) && !keysBefore.contains(keyOf(line))))
            continue;
        kept << line;
    }
    kept.sort();
    return kept;
}

// Checks, by exiftool, that every resolution field of the main image says
// `dpi` (the thumbnail's own, in IFD1, is left as it is), and returns the
// groups that declare one.
QStringList groupsSaying(const QString &path, double dpi, QString *wrong)
{
    QStringList groups;
    const long perMetre = std::lround(dpi / 0.0254);
    for (const QString &line : exiftoolLines(path)) {
        const auto f = parsed(line);
        if (!f || f->group == u"IFD1"_qs || !resolutionTags.contains(f->tag))
            continue;
        const double value = f->value.toDouble();
        bool right = true;
        if (f->tag == u"XResolution"_qs || f->tag == u"YResolution"_qs) {
            right = std::abs(value - dpi) < 0.005;
            if (!groups.contains(f->group))
                groups << f->group;
        } else if (f->tag.startsWith(u"PixelsPer"_qs)) {
            right = value == perMetre;
            if (!groups.contains(f->group))
                groups << f->group;
        } else if (f->tag == u"ResolutionUnit"_qs) {
            right = value == (f->group == u"JFIF"_qs ? 1 : 2);
        } else { // PixelUnits: 1 is per metre
            right = value == 1;
        }
        if (!right)
            *wrong += line + u'\n';
    }
    groups.sort();
    return groups;
}

// The strips or tiles of every image in a TIFF structure's chain of IFDs,
// in order.
QByteArray tiffImageData(const QByteArray &file)
{
    const bool little = file.startsWith("II");
    const auto number = [&](qsizetype at, int size) -> quint32 {
        if (at < 0 || at + size > file.size())
            return 0;
        const char *p = file.constData() + at;
        if (size == 2)
            return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    QByteArray data;
    QList<quint32> seen;
    for (quint32 ifd = number(4, 4); ifd != 0 && !seen.contains(ifd); ifd = number(ifd + 2 + 12 * number(ifd, 2), 4)) {
        seen << ifd;
        QList<quint32> offsets, lengths;
        for (quint32 i = 0; i < number(ifd, 2); ++i) {
            const qsizetype entry = ifd + 2 + 12 * i;
            const quint32 tag = number(entry, 2);
            if (tag != 273 && tag != 279 && tag != 324 && tag != 325) // strip or tile offsets and lengths
                continue;
            const int size = number(entry + 2, 2) == 3 ? 2 : 4; // SHORT or LONG
            const quint32 count = number(entry + 4, 4);
            const qsizetype values = qint64(count) * size <= 4 ? entry + 8 : number(entry + 8, 4);
            QList<quint32> &list = tag == 273 || tag == 324 ? offsets : lengths;
            for (quint32 n = 0; n < count && values + n * size < file.size(); ++n)
                list << number(values + n * size, size);
        }
        for (qsizetype n = 0; n < std::min(offsets.size(), lengths.size()); ++n)
            data += file.mid(offsets[n], lengths[n]);
    }
    return data;
}

// The image data, found by walking the file's structure apart from the
// program's reader and writer: what writing a resolution must leave byte for
// byte as it was. A JPEG's bytes from its first scan on; a PNG's chunks
// (IDAT among them) but the ones that may declare a resolution (pHYs, EXIF,
// XMP); a TIFF's strips or tiles; a BMP's pixel array; a PSD's layers and
// merged image; a WebP's compressed image and alpha. Empty when there is none.
QByteArray imageDataOf(const QByteArray &file)
{
    if (file.startsWith("\xff\xd8")) {
        qsizetype at = 2;
        while (at + 4 <= file.size() && uchar(file[at]) == 0xff) {
            const uchar marker = uchar(file[at + 1]);
            if (marker == 0xda)
                return file.mid(at);
            at += 2 + (uchar(file[at + 2]) << 8 | uchar(file[at + 3]));
        }
        return {};
    }
    if (file.startsWith("\x89PNG")) {
        QByteArray kept;
        qsizetype at = 8;
        while (at + 12 <= file.size()) {
            const qsizetype length = qFromBigEndian<quint32>(file.constData() + at);
            const QByteArray type = file.mid(at + 4, 4);
            const QByteArray chunk = file.mid(at, 12 + length);
            const bool metadata = type == "pHYs" || type == "eXIf"
                                  || (type == "iTXt" && chunk.mid(8).startsWith("XML:com.adobe.xmp"))
                                  || chunk.mid(8).startsWith("Raw profile type ");
            if (!metadata)
                kept += chunk;
            at += 12 + length;
        }
        return kept.contains("IDAT") ? kept : QByteArray();
    }
    if (file.startsWith("II*\0") || file.startsWith("MM\0*"))
        return tiffImageData(file);
    if (file.startsWith("BM") && file.size() >= 14)
        return file.mid(qFromLittleEndian<quint32>(file.constData() + 10));
    if (file.startsWith("8BPS")) {
        qsizetype at = 26; // past the header, then its colour mode data and its image resources
        for (int section = 0; section < 2 && at + 4 <= file.size(); ++section)
            at += 4 + qFromBigEndian<quint32>(file.constData() + at);
        return file.mid(at);
    }
    if (file.startsWith("RIFF") && file.mid(8, 4) == "WEBP") {
        QByteArray kept;
        qsizetype at = 12;
        while (at + 8 <= file.size()) {
            const qsizetype length = qFromLittleEndian<quint32>(file.constData() + at + 4);
            const QByteArray type = file.mid(at, 4);
            if (type == "VP8 " || type == "VP8L" || type == "ALPH")
                kept += file.mid(at, 8 + length);
            at += 8 + length + (length & 1);
        }
        return kept;
    }
    return {};
}

// The pixels as ImageMagick decodes them, a decoder apart from Qt's and the
// program's: a signature of each image's pixels alone (a PSD's layers
// besides its merged image), which metadata does not enter.
QStringList pixelSignatures(const QString &path)
{
    QByteArray output;
    if (!runTool("convert", {path, u"-format"_qs, u"%#\\n"_qs, u"info:"_qs}, &output))
        return {};
    return QString::fromLatin1(output).split(u'\n', Qt::SkipEmptyParts);
}

// How many bytes two files of (nearly) the same layout differ in, over the
// length of the shorter.
int bytesDiffering(const QByteArray &a, const QByteArray &b)
{
    int differing = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        differing += a[i] != b[i];
    return differing;
}

// JPEG XL files are decoded by libjxl's own tool, which ImageMagick lacks.
inline constexpr ExternalTool jpegXlDecoder{"djxl", "djxl", "libjxl-tools"};

// exiftool does not add Photoshop's resolution record to a JPEG, so the
// tests do: an APP13 segment with the record alone, at `dpi` per inch.
const QString photoshopRecord = u"+photoshop-record"_qs;

QByteArray photoshopSegment(int dpi)
{
    QByteArray record("Photoshop 3.0\0" "8BIM\x03\xed\0\0\0\0\0\x10", 14 + 12);
    for (int side = 0; side < 2; ++side) {
        record += char(dpi >> 8);
        record += char(dpi & 0xff);
        record += QByteArray("\0\0\0\x01\0\x01", 6); // fraction, per inch, width shown in inches
    }
    QByteArray segment("\xff\xed");
    segment += char((record.size() + 2) >> 8);
    segment += char((record.size() + 2) & 0xff);
    return segment + record;
}

// The XMP packet of a file, from "<?xpacket begin" to the end of
// "<?xpacket end=...?>" (the packets here are stored uncompressed).
QByteArray xmpPacketOf(const QByteArray &file)
{
    const qsizetype begin = file.indexOf("<?xpacket begin");
    const qsizetype end = file.indexOf("?>", file.indexOf("<?xpacket end", begin));
    return begin < 0 || end < 0 ? QByteArray() : file.mid(begin, end + 2 - begin);
}

// The bytes in which two files of the same length differ, but for those
// inside an XMP packet of the first (found by its opening and closing
// processing instructions): the few bytes of EXIF values changed in place.
int bytesDifferingOutsideXmp(const QByteArray &a, const QByteArray &b)
{
    const QByteArray packet = xmpPacketOf(a);
    const qsizetype begin = packet.isEmpty() ? -1 : a.indexOf(packet);
    int differing = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        differing += a[i] != b[i] && (begin < 0 || i < begin || i >= begin + packet.size());
    return differing;
}

// A packet without the resolution's three properties (under whatever prefix),
// the tiff namespace, a description they leave empty and the padding: what
// writing a resolution must leave as it was.
QString withoutResolution(QString text)
{
    text.remove(QRegularExpression(u"\\s*[\\w.-]+:(XResolution|YResolution|ResolutionUnit)\\s*=\\s*(['\"])[^'\"]*\\2"_qs));
    text.remove(QRegularExpression(u"\\s*<([\\w.-]+:(XResolution|YResolution|ResolutionUnit))>[^<]*</\\1>"_qs));
    text.remove(QRegularExpression(u"\\s*xmlns:[\\w.-]+=(['\"])http://ns.adobe.com/tiff/1.0/\\1"_qs));
    text.remove(QRegularExpression(u"<rdf:Description rdf:about=\"\"\\s*/>"_qs));
    text.remove(QRegularExpression(u"\\s*(?=<\\?xpacket end)"_qs));
    return text;
}

// How an XMP packet is encoded.
enum class XmpEncoding { Utf8, Utf16BigEndian, Utf16LittleEndian };

QStringConverter::Encoding converterOf(XmpEncoding encoding)
{
    return encoding == XmpEncoding::Utf8             ? QStringConverter::Utf8
           : encoding == XmpEncoding::Utf16BigEndian ? QStringConverter::Utf16BE
                                                     : QStringConverter::Utf16LE;
}

// An XMP packet around `rdf`, its rdf:RDF element, laid out as Adobe's
// toolkit lays one out: the opening processing instruction, x:xmpmeta, then
// `padding` blanks and the closing instruction; without padding it follows
// x:xmpmeta at once and says end='r', as such a packet does. In UTF-8, or in
// UTF-16 with no byte-order mark at its start (the one in begin="..." tells
// readers the byte order).
QByteArray xmpPacket(const QString &rdf, XmpEncoding encoding = XmpEncoding::Utf8, int padding = 200)
{
    QString text = u"<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"_qs
                   + rdf + u"\n</x:xmpmeta>"_qs;
    text += padding > 0 ? u'\n' + QString(padding, u' ') + u"\n<?xpacket end=\"w\"?>"_qs : u"<?xpacket end='r'?>"_qs;
    QStringEncoder encoder(converterOf(encoding));
    return encoder.encode(text);
}

// A packet as text; empty where its bytes are not text in that encoding.
QString xmpText(const QByteArray &packet, XmpEncoding encoding)
{
    QStringDecoder decoder(converterOf(encoding));
    const QString text = decoder.decode(packet);
    return decoder.hasError() ? QString() : text;
}

// The APP1 segment that holds an XMP packet in a JPEG.
QByteArray xmpSegmentOf(const QByteArray &packet)
{
    const QByteArray data = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet; // the signature ends with a zero
    QByteArray segment("\xff\xe1");
    segment += char((data.size() + 2) >> 8);
    segment += char((data.size() + 2) & 0xff);
    return segment + data;
}

// An XMP packet written as Exiv2 and many programs write it: properties as
// attributes of their description.
const QString xmpAttributes = u"+xmp-attributes"_qs;

QByteArray xmpSegment()
{
    return xmpSegmentOf(xmpPacket(u" <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                                  "  <rdf:Description rdf:about=\"\"\n"
                                  "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
                                  "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                                  "   tiff:XResolution=\"72/1\"\n"
                                  "   tiff:YResolution=\"72/1\"\n"
                                  "   tiff:ResolutionUnit=\"2\"\n"
                                  "   xmp:CreatorTool=\"Dimvaro \u00e8\"/>\n"
                                  " </rdf:RDF>"_qs));
}

// A JPEG's pieces, as the test walks them: each segment up to the first
// scan, marker and all, then the rest of the file from the scan on as one.
QList<QByteArray> jpegPieces(const QByteArray &jpeg)
{
    QList<QByteArray> pieces;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff && uchar(jpeg[at + 1]) != 0xda) {
        const qsizetype length = 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
        pieces << jpeg.mid(at, length);
        at += length;
    }
    pieces << jpeg.mid(at);
    return pieces;
}

// exiftool's reading of a file's XMP, EXIF and JFIF, as "group:tag", numbers
// as numbers, and its warning if it has one ("ExifTool:Warning").
QJsonObject exiftoolFields(const QString &path)
{
    QByteArray output;
    if (!runTool("exiftool", {u"-j"_qs, u"-G1"_qs, u"-n"_qs, u"-XMP:all"_qs, u"-EXIF:all"_qs, u"-JFIF:all"_qs,
                                u"-Warning"_qs, path},
             &output))
        return {};
    const QJsonArray files = QJsonDocument::fromJson(output).array();
    return files.isEmpty() ? QJsonObject() : files.first().toObject();
}

// A TIFF structure inside a file (a TIFF file's own, or the EXIF data of a
// JPEG), walked here apart from the writer: where it starts and IFD0.
struct TiffInFile
{
    qsizetype base = 0; // of its byte-order mark
    bool little = true;
    quint32 ifd0 = 0;
    quint16 count = 0; // IFD0's entries

    static TiffInFile at(const QByteArray &file, qsizetype base)
    {
        TiffInFile tiff;
        tiff.base = base;
        tiff.little = file.mid(base, 2) == "II";
        tiff.ifd0 = tiff.get32(file, base + 4);
        tiff.count = tiff.get16(file, base + tiff.ifd0);
        return tiff;
    }
    quint16 get16(const QByteArray &file, qsizetype at) const
    {
        const char *p = file.constData() + at;
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    quint32 get32(const QByteArray &file, qsizetype at) const
    {
        const char *p = file.constData() + at;
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }
    void put32(QByteArray &file, qsizetype at, quint32 value) const
    {
        if (little)
            qToLittleEndian(value, file.data() + at);
        else
            qToBigEndian(value, file.data() + at);
    }
    // Where the value (or offset) of IFD0's entry for `tag` is in the file; -1 without one.
    qsizetype valueField(const QByteArray &file, quint16 tag) const
    {
        for (int i = 0; i < count; ++i) {
            const qsizetype entry = base + ifd0 + 2 + 12 * i;
            if (get16(file, entry) == tag)
                return entry + 8;
        }
        return -1;
    }
    // Where IFD0's link to the next IFD is in the file.
    qsizetype nextLink() const { return base + ifd0 + 2 + 12 * qsizetype(count); }
};

// A JPEG's EXIF data: where its TIFF structure starts, and how long its block is.
std::pair<qsizetype, qsizetype> exifBlockOf(const QByteArray &jpeg)
{
    const qsizetype signature = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (signature < 4)
        return {-1, 0};
    const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + signature - 2);
    return {signature + 6, length - 2 - 6};
}

// An AFCP trailer for a file of `size` bytes, as exiftool reads it: a header
// ("AXS!", big-endian), one TEXT entry whose offset counts from the file's
// start, the text, and the closing record that points back at the header.
QByteArray afcpTrailer(qint64 size, const QByteArray &text)
{
    QByteArray trailer("AXS!");
    trailer += QByteArray("\0\x01\0\x01\0\0\0\0", 8); // version, one entry, no checksum
    trailer += "TEXT";
    trailer += QByteArray(8, '\0');
    qToBigEndian(quint32(text.size()), trailer.data() + 16);
    qToBigEndian(quint32(size + 24), trailer.data() + 20);
    trailer += text;
    trailer += "AXS!";
    trailer += QByteArray(8, '\0');
    qToBigEndian(quint32(size), trailer.data() + trailer.size() - 8);
    return trailer;
}

// Samsung's trailer, as its phones append it: a directory block of no
// entries ("SEFH", version 101, a count), its length, "SEFT".
const QByteArray samsungTrailer("SEFH\x65\0\0\0\0\0\0\0\x0c\0\0\0SEFT", 20);

// How a fixture made by make() is damaged, or given a trailer, before it is written.
enum class Damage {
    ChainLoops,         // a TIFF's IFD0 links to itself as the next IFD
    ExifIfdPointsBack,  // a TIFF's EXIF IFD pointer points at IFD0
    ExifValueBeyond,    // a JPEG's EXIF: the Artist tag's text past the end of the block
    ExifIfdBeyond,      // a JPEG's EXIF: the EXIF IFD past the end of the block
    Afcp,               // an AFCP trailer appended
    Samsung,            // Samsung's trailer appended
};

QByteArray damaged(QByteArray file, Damage damage)
{
    const auto [exif, exifLength] = exifBlockOf(file);
    switch (damage) {
    case Damage::ChainLoops: {
        const TiffInFile tiff = TiffInFile::at(file, 0);
        tiff.put32(file, tiff.nextLink(), tiff.ifd0);
        break;
    }
    case Damage::ExifIfdPointsBack: {
        const TiffInFile tiff = TiffInFile::at(file, 0);
        const qsizetype field = tiff.valueField(file, 34665);
        if (field < 0)
            return {};
        tiff.put32(file, field, tiff.ifd0);
        break;
    }
    case Damage::ExifValueBeyond:
    case Damage::ExifIfdBeyond: {
        if (exif < 0)
            return {};
        const TiffInFile tiff = TiffInFile::at(file, exif);
        const qsizetype field = tiff.valueField(file, damage == Damage::ExifValueBeyond ? 315 : 34665);
        if (field < 0)
            return {};
        tiff.put32(file, field, quint32(exifLength + 16));
        break;
    }
    case Damage::Afcp:
        file += afcpTrailer(file.size(), "Ciao mare");
        break;
    case Damage::Samsung:
        file += samsungTrailer;
        break;
    }
    return file;
}

// What make() needs besides Qt for a file of `format` with these exiftool
// arguments.
QList<ExternalTool> toolsToMake(const QByteArray &format, const QStringList &exiftool)
{
    QList<ExternalTool> tools;
    if (format.startsWith("magick"))
        tools << imageMagickProgram;
    if (std::any_of(exiftool.begin(), exiftool.end(),
                    [](const QString &argument) { return argument != photoshopRecord && argument != xmpAttributes; }))
        tools << exiftoolProgram;
    return tools;
}

} // namespace

Q_DECLARE_METATYPE(XmpEncoding)
Q_DECLARE_METATYPE(Damage)

class TestResolutionWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void written_data();
    void written();
    void xmpEditedInPlace_data();
    void xmpEditedInPlace();
    void boxedWritten_data();
    void boxedWritten();
    void alreadySo_data();
    void alreadySo();
    void refused_data();
    void refused();
    void readOnlyFile();
    void readOnlyFolder();
    void vanished();
    void changedSinceOpened();
    void changedWhileWriting();
    void symlinkWritesItsTarget();
    void sharedRationalNotPatched();
    void damagedNotMadeWorse_data();
    void damagedNotMadeWorse();
    void jpegEndMarker_data();
    void jpegEndMarker();
    void tiffNotWrittenHalf_data();
    void tiffNotWrittenHalf();
    void faults_data();
    void faults();
    void bufferedCopy();
    void cutShortWhileCopied();
    void checkFailed_data();
    void checkFailed();
    void xmpAsOthersWriteIt_data();
    void xmpAsOthersWriteIt();
    void tiffXmpPaddedWhenMoved();
    void ownerKept();
    void folderFlushed();
    void batch_data();
    void batch();

private:
    // Makes a file in a folder of its own: Qt writes the format at the given
    // resolution (pixels per metre), then exiftool changes it when given
    // arguments, or ImageMagick makes it when the format is "magick:FORMAT".
    QString make(const QByteArray &format, int dotsPerMetre, QStringList exiftool);

    QTemporaryDir m_dir;
    int m_made = 0;
};

void TestResolutionWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *format : {"png", "jpeg", "bmp", "tiff", "webp", "gif"})
        QVERIFY2(QImageWriter::supportedImageFormats().contains(format) || qstrcmp(format, "gif") == 0, format);
}

void TestResolutionWriter::cleanup()
{
    imagewrite_testing::failAt(Step::None, 0);
    imagewrite_testing::beforeCopy({});
    imagewrite_testing::beforeCheck({});
    imagewrite_testing::beforeRename({});
}

QString TestResolutionWriter::make(const QByteArray &format, int dotsPerMetre, QStringList exiftool)
{
    const QString folder = m_dir.filePath(QString::number(++m_made));
    if (!QDir().mkpath(folder))
        return {};
    QString suffix = QString::fromLatin1(format);
    if (format.startsWith("committed:")) {
        // One of the reader's test images (tools/make-test-images.sh made them).
        const QString name = suffix.mid(10);
        const QString path = folder + u'/' + name;
        if (!QFile::copy(QStringLiteral(IMAGES_DIR "/") + name, path)
            || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            return {};
        return path;
    }
    if (format.startsWith("magick")) {
        // ImageMagick: "magick:psd", "magick:gif", "magick:BMP2:bmp" (a file of
        // that type); "magick-from-jpeg:png" converts a JPEG that exiftool
        // gave the metadata first, which ImageMagick then carries over;
        // "magick-from-psd:tif" converts the merged image of a PSD that
        // ImageMagick made, whose image resources (Photoshop's resolution
        // record among them) it carries over.
        const QStringList parts = suffix.split(u':');
        const QString path = folder + u"/image."_qs + parts.last();
        const QString image = parts.size() == 3 ? parts[1] + u':' + path : path;
        const bool fromJpeg = parts.first() == u"magick-from-jpeg"_qs;
        const bool fromPsd = parts.first() == u"magick-from-psd"_qs;
        const QString source = folder + (fromJpeg ? u"/.source.jpg"_qs : u"/.source.png"_qs);
        const QString psd = folder + u"/.source.psd"_qs;
        const auto edit = [&](const QString &file) {
            return exiftool.isEmpty()
                   || runTool("exiftool", QStringList{u"-q"_qs, u"-overwrite_original"_qs} + exiftool + QStringList{file});
        };
        const auto convert = [&] {
            if (!fromPsd)
                return runTool("convert", {source, image});
            return runTool("convert", {source, psd}) && runTool("convert", {psd + u"[0]"_qs, image})
                   && QFile::remove(psd);
        };
        if (!picture().save(source) || (fromJpeg && !edit(source)) || !convert() || !QFile::remove(source)
            || (!fromJpeg && !edit(path)))
            return {};
        return path;
    }
    const bool record = exiftool.removeAll(photoshopRecord) > 0;
    const bool attributes = exiftool.removeAll(xmpAttributes) > 0;
    if (suffix == u"jpeg"_qs)
        suffix = u"jpg"_qs;
    else if (suffix == u"tiff"_qs)
        suffix = u"tif"_qs;
    const QString path = folder + u"/image."_qs + suffix;
    QImage image = picture();
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    if (!QImageWriter(path, format).write(image))
        return {};
    if (!exiftool.isEmpty()
        && !runTool("exiftool", QStringList{u"-q"_qs, u"-overwrite_original"_qs} + exiftool + QStringList{path}))
        return {};
    if (record || attributes) {
        QByteArray jpeg = contents(path);
        jpeg.insert(2, record ? photoshopSegment(72) : xmpSegment());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            return {};
    }
    return path;
}

void TestResolutionWriter::written_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<QStringList>("exiftool");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QString>("read");          // by readImageHeader
    QTest::addColumn<QStringList>("groups");    // that exiftool finds declaring it afterwards

    const QStringList none;
    const QStringList noJfif{u"-JFIF:all="_qs};
    const QStringList exif{u"-EXIF:XResolution=72"_qs, u"-EXIF:YResolution=72"_qs, u"-EXIF:ResolutionUnit=inches"_qs};
    const QStringList exifCm{u"-EXIF:XResolution=40"_qs, u"-EXIF:YResolution=40"_qs, u"-EXIF:ResolutionUnit=cm"_qs};
    const QStringList exifWithoutResolution{u"-EXIF:Artist=Ada"_qs, u"-EXIF:XResolution="_qs,
                                            u"-EXIF:YResolution="_qs, u"-EXIF:ResolutionUnit="_qs};
    const QStringList xmp{u"-XMP-tiff:XResolution=72"_qs, u"-XMP-tiff:YResolution=72"_qs, u"-XMP-dc:Title=Mare"_qs};
    const QStringList xmpWithoutResolution{u"-XMP-dc:Title=Mare"_qs, u"-XMP-dc:Creator=Ada"_qs};
    const QStringList photoshop{photoshopRecord};
    const QStringList rest{u"-Comment=una nota"_qs, u"-EXIF:Artist=Ada"_qs, u"-EXIF:Copyright=CC0"_qs};
    const int dpm72 = 2835;
    auto row = [](const char *name, const char *format, int dpm, const QStringList &tool, double dpi,
                  const char *read, const QStringList &groups) {
        QTest::newRow(name) << QByteArray(format) << dpm << tool << dpi << QString::fromLatin1(read) << groups;
    };
    const QString jfif = u"JFIF"_qs, ifd0 = u"IFD0"_qs, xmpTiff = u"XMP-tiff"_qs, ps = u"Photoshop"_qs;

    // JPEG: JFIF density, EXIF, XMP and Photoshop's record, each there or not.
    row("jpeg: JFIF only", "jpeg", dpm72, none, 300, "300", {jfif});
    row("jpeg: JFIF and EXIF", "jpeg", dpm72, exif + rest, 300, "300", {ifd0, jfif});
    row("jpeg: JFIF, EXIF in cm, XMP, Photoshop", "jpeg", dpm72, exifCm + xmp + photoshop, 600, "600",
        {ifd0, jfif, ps, xmpTiff});
    row("jpeg: EXIF only, a fraction of a dpi", "jpeg", dpm72, noJfif + exif + rest, 300.5, "300.5", {ifd0});
    row("jpeg: EXIF without resolution tags", "jpeg", dpm72, noJfif + exifWithoutResolution, 254.25, "254.25", {ifd0});
    row("jpeg: EXIF with a thumbnail, without resolution tags", "jpeg", dpm72,
        exifWithoutResolution + QStringList{u"-ThumbnailImage<=thumbnail.jpg"_qs}, 150, "150", {ifd0, jfif});
    // XMP alone is not enough: ImageMagick and print labs never read it.
    row("jpeg: XMP only, a fraction: EXIF added", "jpeg", dpm72, noJfif + xmp, 72.25, "72.25", {ifd0, xmpTiff});
    row("jpeg: XMP only, whole dpi: JFIF added", "jpeg", dpm72, noJfif + xmp, 300, "300", {jfif, xmpTiff});
    row("jpeg: XMP without resolution: JFIF added", "jpeg", dpm72, noJfif + xmpWithoutResolution, 96, "96",
        {jfif, xmpTiff});
    row("jpeg: Photoshop record only", "jpeg", dpm72, noJfif + photoshop, 300.5, "300.5", {ps});
    row("jpeg: nothing, whole dpi: JFIF added", "jpeg", dpm72, noJfif, 300, "300", {jfif});
    row("jpeg: nothing, a fraction: EXIF added", "jpeg", dpm72, noJfif + QStringList{u"-Comment=x"_qs}, 300.5,
        "300.5", {ifd0});
    row("jpeg: highest dpi", "jpeg", dpm72, exif, 65535, "65535", {ifd0, jfif});

    row("jpeg: Photoshop record cut in two across two segments", "committed:photoshop-split.jpg", 0, none, 300.25,
        "300.25", {ifd0, ps});

    // PNG: pHYs, eXIf and XMP.
    row("png: pHYs only", "png", dpm72, none, 300, "300", {u"PNG-pHYs"_qs});
    row("png: a fraction that a count per metre holds", "png", dpm72, none, 101.6, "101.6", {u"PNG-pHYs"_qs});
    row("png: pHYs, EXIF, XMP, texts", "png", dpm72,
        exif + xmp + QStringList{u"-PNG:Comment=una nota"_qs}, 150, "150", {ifd0, u"PNG-pHYs"_qs, xmpTiff});
    row("png: no pHYs: one added", "png", dpm72, {u"-PNG-pHYs:all="_qs}, 600, "600", {u"PNG-pHYs"_qs});
    row("png: no pHYs, EXIF without resolution", "png", dpm72,
        QStringList{u"-PNG-pHYs:all="_qs} + exifWithoutResolution, 300, "300", {ifd0, u"PNG-pHYs"_qs});

    // ImageMagick keeps a JPEG's XMP as a hexadecimal "Raw profile" in a zTXt
    // chunk, and its EXIF in an eXIf chunk after the image data.
    row("png: XMP and EXIF as ImageMagick writes them", "magick-from-jpeg:png", 0, exif + xmp, 300, "300",
        {ifd0, u"PNG-pHYs"_qs, xmpTiff});

    // TIFF: the tags of the first image, patched where they are or in a new IFD0.
    row("tiff: tags there", "tiff", dpm72, none, 300.5, "300.5", {ifd0});
    row("tiff: tags in cm", "tiff", dpm72, {u"-ResolutionUnit=cm"_qs}, 1200, "1200", {ifd0});
    row("tiff: no resolution tags", "tiff", dpm72,
        {u"-XResolution="_qs, u"-YResolution="_qs, u"-ResolutionUnit="_qs, u"-Artist=Ada"_qs}, 72, "72", {ifd0});
    row("tiff: big-endian", "magick:tif", 0, {u"-Artist=Ada"_qs}, 240, "240", {ifd0});
    // And the first image's XMP packet and Photoshop's record beside them:
    // the packet edited within its padding, or, without room there, written
    // anew at the end with its entry pointing at it.
    const QStringList noPadding{u"-api"_qs, u"Compact=NoPadding"_qs};
    const QStringList noTags{u"-XResolution="_qs, u"-YResolution="_qs, u"-ResolutionUnit="_qs};
    row("tiff: XMP and Photoshop's record", "magick-from-psd:tif", 0, xmp, 300, "300", {ifd0, ps, xmpTiff});
    row("tiff: XMP and Photoshop's record, no tags", "magick-from-psd:tif", 0, noTags + xmp, 600.5, "600.5",
        {ifd0, ps, xmpTiff});
    row("tiff: XMP without padding", "magick:tif", 0, noPadding + xmp, 150.5, "150.5", {ifd0, xmpTiff});
    // A packet that declares none is left as it is: the tags hold it.
    row("tiff: XMP without padding or the tiff namespace, no tags", "magick:tif", 0,
        noPadding + noTags + xmpWithoutResolution, 72, "72", {ifd0});

    // BMP: pixels per metre.
    row("bmp: pixels per metre", "bmp", dpm72, none, 300, "300", {u"File"_qs});

    // WebP: only its EXIF and XMP chunks can say it.
    row("webp: EXIF and XMP", "webp", 0, exif + xmp, 300.5, "300.5", {ifd0, xmpTiff});
    row("webp: EXIF without resolution", "webp", 0, exifWithoutResolution, 72, "72", {ifd0});

    // Photoshop: its record patched, or added; EXIF and XMP beside it.
    row("psd: record there", "magick:psd", 0, none, 300, "300", {ps});
    row("psd: record, EXIF and XMP", "magick:psd", 0, exif + xmp, 150.5, "150.5", {ifd0, ps, xmpTiff});
    row("psd: EXIF without resolution tags", "magick:psd", 0, exifWithoutResolution, 300, "300", {ifd0, ps});
    row("psd: record shown in centimetres", "committed:photoshop-shown-in-cm.psd", 0, none, 72, "72", {ps});
}

void TestResolutionWriter::written()
{
    QFETCH(QByteArray, format);
    QFETCH(int, dotsPerMetre);
    QFETCH(QStringList, exiftool);
    QFETCH(double, dpi);
    QFETCH(QString, read);
    QFETCH(QStringList, groups);

    REQUIRE_TOOL(exiftoolProgram);
    REQUIRE_TOOL(imageMagickProgram);
    if (exiftool.contains(u"-ThumbnailImage<=thumbnail.jpg"_qs)) {
        const QString thumbnail = m_dir.filePath(u"thumbnail.jpg"_qs);
        QVERIFY(QFile::exists(thumbnail) || picture().scaled(8, 6).save(thumbnail));
        exiftool.replace(exiftool.indexOf(u"-ThumbnailImage<=thumbnail.jpg"_qs), u"-ThumbnailImage<="_qs + thumbnail);
    }
    const QString path = make(format, dotsPerMetre, exiftool);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString folder = QFileInfo(path).path();
    const QByteArray before = contents(path);
    const QStringList folderBefore = entries(folder);
    const QStringList metadataBefore = otherMetadata(path);
    const auto headerBefore = readImageHeader(path);
    QVERIFY(headerBefore);
    const QStringList pixelsBefore = pixelSignatures(path);
    QVERIFY(!pixelsBefore.isEmpty());
    QVERIFY(!imageDataOf(before).isEmpty());

    // Looked at before writing: nothing against it, and nothing written.
    QCOMPARE(refusalBeforeWriting(path, dpi, stampOf(path)).has_value(), false);
    QCOMPARE(contents(path), before);
    QCOMPARE(entries(folder), folderBefore);

    const WriteResult result = writeResolution(path, dpi, stampOf(path));
    QCOMPARE(result.refusal, std::nullopt);
    QCOMPARE(result.outcome, Outcome::Written);

    const QByteArray after = contents(path);
    const auto header = readImageHeader(path);
    QVERIFY(header);
    QCOMPARE(pointText(header->resolution), read);
    if (format == "jpeg") {
        // ImageMagick, which reads JFIF and EXIF but never XMP, sees it too.
        QByteArray density;
        QVERIFY(runTool("convert", {path, u"-format"_qs, u"%x"_qs, u"info:"_qs}, &density));
        QCOMPARE(density.trimmed().toDouble(), read.toDouble());
    }
    QCOMPARE(header->width, headerBefore->width);
    QCOMPARE(header->height, headerBefore->height);
    QString wrong;
    QCOMPARE(groupsSaying(path, dpi, &wrong), groups);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Nothing else changed: the pixels as ImageMagick and Qt decode them
    // (Qt reads no PSD), the image data byte for byte, the other metadata.
    QCOMPARE(pixelSignatures(path), pixelsBefore);
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_ARGB32),
             QImage::fromData(before).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(imageDataOf(after), imageDataOf(before));
    QCOMPARE(otherMetadata(path, metadataBefore), metadataBefore);
    if (format == "tiff" || format == "bmp") {
        // Patched in place, or a new IFD0 appended: the old bytes stay but for
        // the header's link and the values patched.
        QVERIFY(after.size() - before.size() < 400);
        QVERIFY(bytesDiffering(before, after) <= 20);
    }
    QCOMPARE(QFileInfo(path).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(entries(folder), folderBefore);

    // Written once, it is there: a second time changes nothing.
    const auto stamp = stampOf(path);
    QCOMPARE(writeResolution(path, dpi).outcome, Outcome::AlreadySo);
    QCOMPARE(stampOf(path), stamp);
}

void TestResolutionWriter::xmpEditedInPlace_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QStringList>("exiftool");
    QTest::addColumn<bool>("sameLength"); // the packet's padding took up the difference

    const QStringList noJfif{u"-JFIF:all="_qs};
    QTest::newRow("jpeg: elements") << QByteArray("jpeg")
        << noJfif + QStringList{u"-XMP-tiff:XResolution=72"_qs, u"-XMP-tiff:YResolution=72"_qs,
                                u"-XMP-tiff:ResolutionUnit=inches"_qs, u"-XMP-dc:Title=Mare"_qs} << true;
    QTest::newRow("jpeg: attributes") << QByteArray("jpeg") << noJfif + QStringList{xmpAttributes} << true;
    QTest::newRow("jpeg: one there, two added") << QByteArray("jpeg")
        << noJfif + QStringList{u"-XMP-tiff:XResolution=72"_qs, u"-XMP-dc:Title=Mare"_qs} << true;
    QTest::newRow("jpeg: none there") << QByteArray("jpeg")
        << noJfif + QStringList{u"-XMP-dc:Title=Mare"_qs, u"-XMP-dc:Creator=Ada"_qs} << true;
    QTest::newRow("png") << QByteArray("png") << QStringList{u"-XMP-tiff:XResolution=72"_qs, u"-XMP-dc:Title=Mare"_qs}
                         << false;
    QTest::newRow("webp") << QByteArray("webp") << QStringList{u"-XMP-dc:Title=Mare"_qs} << true;
}

void TestResolutionWriter::xmpEditedInPlace()
{
    QFETCH(QByteArray, format);
    QFETCH(QStringList, exiftool);
    QFETCH(bool, sameLength);

    REQUIRE_TOOL(exiftoolProgram);
    // Every byte of the packet but the three values stays: the packet is
    // edited, not serialised anew.
    const QString path = make(format, 2835, exiftool);
    QVERIFY(!path.isEmpty());
    const QByteArray before = xmpPacketOf(contents(path));
    QVERIFY(!before.isEmpty());
    QCOMPARE(writeResolution(path, 240.5).outcome, Outcome::Written);
    const QByteArray after = xmpPacketOf(contents(path));
    QCOMPARE(withoutResolution(QString::fromUtf8(after)), withoutResolution(QString::fromUtf8(before)));
    QVERIFY(after.contains("481/2"));
    if (sameLength)
        QCOMPARE(after.size(), before.size());
    QString wrong;
    QVERIFY(groupsSaying(path, 240.5, &wrong).contains(u"XMP-tiff"_qs));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestResolutionWriter::boxedWritten_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QStringList>("exiftool");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QStringList>("groups"); // that exiftool finds declaring it afterwards

    const QStringList none;
    const QStringList exif{u"-EXIF:XResolution=72"_qs, u"-EXIF:YResolution=72"_qs, u"-EXIF:ResolutionUnit=inches"_qs};
    const QStringList xmp{u"-XMP-tiff:XResolution=72"_qs, u"-XMP-tiff:YResolution=72"_qs, u"-XMP-dc:Title=Mare"_qs};
    const QString ifd0 = u"IFD0"_qs, xmpTiff = u"XMP-tiff"_qs;

    QTest::newRow("heic by ImageMagick, EXIF and XMP by exiftool") << QByteArray("magick:heic") << exif + xmp << 300.0
                                                                   << QStringList{ifd0, xmpTiff};
    QTest::newRow("heic: EXIF by heif-enc") << QByteArray("committed:heif-exif-orientation-6.heic") << none << 300.5
                                            << QStringList{ifd0};
    QTest::newRow("heic: XMP only") << QByteArray("committed:heif-xmp-150.heic") << none << 72.0
                                    << QStringList{xmpTiff};
    QTest::newRow("avif: EXIF") << QByteArray("committed:avif-exif-300.avif") << none << 254.25 << QStringList{ifd0};
    QTest::newRow("jxl: EXIF box before the codestream") << QByteArray("committed:jxl-exif-first.jxl") << none
                                                         << 600.0 << QStringList{ifd0};
    QTest::newRow("jxl: EXIF box after it, XMP by exiftool") << QByteArray("committed:jxl-exif-last.jxl") << xmp
                                                             << 72.5 << QStringList{ifd0, xmpTiff};
}

void TestResolutionWriter::boxedWritten()
{
    QFETCH(QByteArray, format);
    QFETCH(QStringList, exiftool);
    QFETCH(double, dpi);
    QFETCH(QStringList, groups);

    REQUIRE_TOOL(exiftoolProgram);
    REQUIRE_TOOL(imageMagickProgram);
    const bool jxl = format.endsWith(".jxl");
    if (jxl)
        REQUIRE_TOOL(jpegXlDecoder);
    const QString path = make(format, 0, format.startsWith("magick") ? exiftool : QStringList());
    QVERIFY(!path.isEmpty());
    if (!format.startsWith("magick") && !exiftool.isEmpty())
        QVERIFY(runTool("exiftool", QStringList{u"-q"_qs, u"-overwrite_original"_qs} + exiftool + QStringList{path}));
    // The pixels as decoded apart from the program: by ImageMagick through
    // libheif, or by djxl.
    const auto pixels = [&] {
        if (!jxl)
            return pixelSignatures(path);
        const QString decoded = path + u".png"_qs;
        const bool ok = runTool("djxl", {path, decoded});
        const QStringList signature = ok ? pixelSignatures(decoded) : QStringList();
        QFile::remove(decoded);
        return signature;
    };
    const QByteArray before = contents(path);
    const QStringList metadataBefore = otherMetadata(path);
    const QStringList pixelsBefore = pixels();
    QVERIFY(!pixelsBefore.isEmpty());

    const WriteResult result = writeResolution(path, dpi, stampOf(path));
    QCOMPARE(result.refusal, std::nullopt);
    QCOMPARE(result.outcome, Outcome::Written);

    const auto header = readImageHeader(path);
    QVERIFY(header);
    QCOMPARE(pointText(header->resolution), QString::number(dpi));
    QString wrong;
    QCOMPARE(groupsSaying(path, dpi, &wrong), groups);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Nothing moved: the same length, the values changed where they stood
    // (the EXIF values' few bytes; XMP within its packet), the same pixels
    // and every other piece of metadata.
    const QByteArray after = contents(path);
    QCOMPARE(after.size(), before.size());
    QVERIFY(bytesDifferingOutsideXmp(before, after) <= 18); // two rationals and a short
    QCOMPARE(pixels(), pixelsBefore);
    QCOMPARE(otherMetadata(path, metadataBefore), metadataBefore);

    const auto stamp = stampOf(path);
    QCOMPARE(writeResolution(path, dpi).outcome, Outcome::AlreadySo);
    QCOMPARE(stampOf(path), stamp);
}

void TestResolutionWriter::alreadySo_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<QStringList>("exiftool");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<Outcome>("outcome");

    const QStringList exif300{u"-EXIF:XResolution=300"_qs, u"-EXIF:YResolution=300"_qs, u"-EXIF:ResolutionUnit=inches"_qs};
    QTest::newRow("jpeg: JFIF at 300") << QByteArray("jpeg") << 11811 << QStringList() << 300.0 << Outcome::AlreadySo;
    QTest::newRow("jpeg: JFIF and EXIF at 300") << QByteArray("jpeg") << 11811 << exif300 << 300.0 << Outcome::AlreadySo;
    QTest::newRow("jpeg: JFIF at 300, EXIF at 72")
        << QByteArray("jpeg") << 11811 << QStringList{u"-EXIF:XResolution=72"_qs, u"-EXIF:YResolution=72"_qs}
        << 300.0 << Outcome::Written;
    QTest::newRow("jpeg: JFIF at 300 in dots per cm")
        << QByteArray("jpeg") << 11811 << QStringList{u"-JFIF:ResolutionUnit=cm"_qs} << 300.0 << Outcome::Written;
    QTest::newRow("png: 11811 per metre") << QByteArray("png") << 11811 << QStringList() << 300.0 << Outcome::AlreadySo;
    QTest::newRow("png: 11812 per metre, read as 300")
        << QByteArray("png") << 11812 << QStringList() << 300.0 << Outcome::AlreadySo;
    QTest::newRow("png: 11811 per metre, EXIF at 72")
        << QByteArray("png") << 11811 << QStringList{u"-EXIF:XResolution=72"_qs, u"-EXIF:YResolution=72"_qs}
        << 300.0 << Outcome::Written;
    QTest::newRow("tiff: 300") << QByteArray("tiff") << 11811 << QStringList{u"-XResolution=300"_qs, u"-YResolution=300"_qs}
                               << 300.0 << Outcome::AlreadySo;
    QTest::newRow("tiff: 300 as 600/2, taken to two decimals")
        << QByteArray("tiff") << 11811 << QStringList{u"-XResolution=300"_qs, u"-YResolution=300"_qs}
        << 300.004 << Outcome::AlreadySo;
    QTest::newRow("bmp: 11811 per metre") << QByteArray("bmp") << 11811 << QStringList() << 300.0 << Outcome::AlreadySo;
}

void TestResolutionWriter::alreadySo()
{
    QFETCH(QByteArray, format);
    QFETCH(int, dotsPerMetre);
    QFETCH(QStringList, exiftool);
    QFETCH(double, dpi);
    QFETCH(Outcome, outcome);

    for (const ExternalTool &needed : toolsToMake(format, exiftool))
        REQUIRE_TOOL(needed);
    if (outcome == Outcome::Written)
        REQUIRE_TOOL(exiftoolProgram); // to read what was written
    const QString path = make(format, dotsPerMetre, exiftool);
    QVERIFY(!path.isEmpty());
    const QByteArray before = contents(path);
    const auto stamp = stampOf(path);
    const QStringList folder = entries(QFileInfo(path).path());
    const WriteResult result = writeResolution(path, dpi, stamp);
    QCOMPARE(result.refusal, std::nullopt);
    QCOMPARE(result.outcome, outcome);
    if (outcome == Outcome::AlreadySo) {
        QCOMPARE(stampOf(path), stamp); // not even rewritten with the same bytes
        QCOMPARE(contents(path), before);
    } else {
        QString wrong;
        groupsSaying(path, dpi, &wrong);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    QCOMPARE(entries(QFileInfo(path).path()), folder);
}

void TestResolutionWriter::refused_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QStringList>("exiftool");
    QTest::addColumn<int>("truncatedTo"); // bytes kept; 0 keeps all
    QTest::addColumn<double>("dpi");
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<int>("patchAt"); // then these bytes written there
    QTest::addColumn<QByteArray>("patch");
    // Found before writing, without writing, as well: all but what only the
    // reader refuses of a file the writer knows how to write.
    QTest::addColumn<bool>("foundBefore");

    const QStringList none;
    auto row = [](const char *name, const char *format, const QStringList &tool, int keep, double dpi, Refusal refusal,
                  bool foundBefore = true) {
        QTest::newRow(name) << QByteArray(format) << tool << keep << dpi << refusal << 0 << QByteArray()
                            << foundBefore;
    };
    row("gif", "magick:gif", none, 0, 300, Refusal::Gif);
    row("webp without EXIF or XMP", "webp", none, 0, 300,
        Refusal::WebpWithoutMetadata);
    row("OS/2 bmp", "magick:BMP2:bmp", none, 0, 300, Refusal::Os2Bmp);
    row("jpeg with JFIF: a fraction", "jpeg", none, 0, 300.5, Refusal::JpegNeedsWholeDpi);
    row("png: no count per metre reads as it", "png", none, 0, 300.01,
        Refusal::PngCannotHoldExactly);
    row("bmp: no count per metre reads as it", "bmp", none, 0, 300.01,
        Refusal::BmpCannotHoldExactly);
    row("psd: beyond Photoshop's fixed point", "magick:psd", none, 0, 40000,
        Refusal::PhotoshopLimit);
    row("tiff with Photoshop's record: beyond its fixed point", "magick-from-psd:tif", none, 0, 40000,
        Refusal::PhotoshopLimit);
    row("dpi zero", "png", none, 0, 0, Refusal::ResolutionOutOfRange);
    row("dpi negative", "png", none, 0, -300, Refusal::ResolutionOutOfRange);
    row("dpi rounds to zero", "png", none, 0, 0.004, Refusal::ResolutionOutOfRange);
    row("dpi too high", "tiff", none, 0, 65535.01, Refusal::ResolutionOutOfRange);
    row("dpi not a number", "tiff", none, 0, qQNaN(), Refusal::ResolutionOutOfRange);
    row("dpi infinite", "tiff", none, 0, qInf(), Refusal::ResolutionOutOfRange);
    row("jpeg cut in its image data", "jpeg", none, 500, 300, Refusal::Damaged);
    row("jpeg cut in its header", "jpeg", {u"-EXIF:Artist=Ada"_qs}, 40, 300, Refusal::Damaged);
    // Cut short after its header, which the reader reads: it says so.
    row("png cut in its image data", "png", none, 100, 300, Refusal::Incomplete);
    row("png without its end", "png", none, -12, 300, Refusal::Incomplete);
    row("tiff cut before its IFD", "tiff", none, 100, 300, Refusal::Damaged);
    row("bmp cut in its pixels", "bmp", none, 500, 300, Refusal::Incomplete);
    // No image at all: the reader's refusal, with its reason.
    row("not an image", "text", none, 0, 300, Refusal::NotAReadableImage);
    row("a camera's raw file in TIFF form", "committed:dng-version.tif", none, 0, 300,
        Refusal::NotAReadableImage, false);
    // HEIF, AVIF and JPEG XL: only EXIF and XMP can say it, changed where they stand.
    row("heic without EXIF or XMP", "committed:plain.heic", none, 0, 300, Refusal::WithoutExifOrXmp);
    row("avif without EXIF or XMP", "committed:plain.avif", none, 0, 300, Refusal::WithoutExifOrXmp);
    row("heic whose EXIF lacks the resolution", "magick:heic",
        {u"-EXIF:Artist=Ada"_qs, u"-EXIF:XResolution="_qs, u"-EXIF:YResolution="_qs, u"-EXIF:ResolutionUnit="_qs}, 0,
        300, Refusal::ExifWithoutResolution);
    row("jxl without EXIF or XMP", "committed:plain.jxl", none, 0, 300, Refusal::WithoutExifOrXmp);
    row("jxl whose EXIF is compressed", "committed:jpeg-orientation-6.jxl", none, 0, 300,
        Refusal::CompressedMetadata);
    row("heic cut short", "committed:truncated.heic", none, 0, 300, Refusal::Damaged);
    // The EXIF item's construction method (at byte 161, in the item
    // locations) made 2: its data built from other items.
    QTest::newRow("heic whose EXIF is made of other items")
        << QByteArray("committed:heif-exif-orientation-6.heic") << none << 0 << 300.0 << Refusal::MetadataInPieces
        << 161 << QByteArray("\0\x02", 2) << true;
    // Rows of 2^30 pixels, 2^30 of them: more than the file holds (and more
    // than a 64-bit product of row length and height).
    QTest::newRow("bmp claiming far more pixels than it holds")
        << QByteArray("bmp") << none << 0 << 300.0 << Refusal::Incomplete << 18
        << QByteArray("\0\0\0\x40\0\0\0\x40\x01\0\xff\xff", 12) << true;
}

void TestResolutionWriter::refused()
{
    QFETCH(QByteArray, format);
    QFETCH(QStringList, exiftool);
    QFETCH(int, truncatedTo);
    QFETCH(double, dpi);
    QFETCH(Refusal, refusal);
    QFETCH(int, patchAt);
    QFETCH(QByteArray, patch);
    QFETCH(bool, foundBefore);

    for (const ExternalTool &needed : toolsToMake(format, exiftool))
        REQUIRE_TOOL(needed);
    QString path;
    if (format == "text") {
        path = m_dir.filePath(u"%1/note.jpg"_qs.arg(++m_made));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Non sono un'immagine.\n");
    } else {
        path = make(format, 2835, exiftool);
    }
    QVERIFY(!path.isEmpty());
    if (truncatedTo != 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(truncatedTo > 0 ? truncatedTo : file.size() + truncatedTo));
    }
    if (!patch.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(patchAt));
        QCOMPARE(file.write(patch), patch.size());
    }
    const QByteArray before = contents(path);
    const auto stamp = stampOf(path);
    const QStringList folder = entries(QFileInfo(path).path());

    const std::optional<WriteResult> found = refusalBeforeWriting(path, dpi, stamp);
    QCOMPARE(found.has_value(), foundBefore);
    if (found) {
        QCOMPARE(found->outcome, Outcome::Failed);
        QCOMPARE(found->refusal, refusal);
    }
    QCOMPARE(contents(path), before);
    QCOMPARE(entries(QFileInfo(path).path()), folder);

    const WriteResult result = writeResolution(path, dpi, stamp);
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.refusal, refusal);
    // The reader's reason comes with the reader's refusal, and only with it.
    QCOMPARE(result.readFailure.has_value(), refusal == Refusal::NotAReadableImage);
    QCOMPARE(stampOf(path), stamp);
    QCOMPARE(contents(path), before);
    QCOMPARE(entries(QFileInfo(path).path()), folder);
}

void TestResolutionWriter::readOnlyFile()
{
    // The permission bits decide, even for root, whom they would not stop.
    const QString path = make("png", 2835, {});
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = contents(path);
    const WriteResult result = writeResolution(path, 300);
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.refusal, Refusal::ReadOnlyFile);
    QCOMPARE(contents(path), before);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});
    // What it already says needs no writing, read-only or not.
    QCOMPARE(writeResolution(path, 72).outcome, Outcome::AlreadySo);
}

void TestResolutionWriter::readOnlyFolder()
{
    const QString path = make("jpeg", 2835, {});
    const QString folder = QFileInfo(path).path();
    const QByteArray before = contents(path);
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(folder, readable));
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, readable | QFile::WriteOwner); });
    if (geteuid() != 0) {
        const WriteResult result = writeResolution(path, 300);
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(result.refusal, Refusal::ReadOnlyFolder);
    } else {
        // Permissions do not stop root: written as nobody, in a child process.
        QVERIFY(QFile::setPermissions(m_dir.path(), readable | QFile::WriteOwner));
        const int status = asNobody([&] {
            const WriteResult result = writeResolution(path, 300);
            return result.outcome == Outcome::Failed && result.refusal == Refusal::ReadOnlyFolder;
        });
        QCOMPARE(status, 0); // 1: not refused as asked
    }
    QCOMPARE(contents(path), before);
    QCOMPARE(entries(folder), QStringList{u"image.jpg"_qs});
}

void TestResolutionWriter::vanished()
{
    const QString path = make("tiff", 2835, {});
    const auto stamp = stampOf(path);
    QVERIFY(stamp);
    QVERIFY(QFile::remove(path));
    QVERIFY(!stampOf(path));
    // Opened before, it is gone; named without, it was never there.
    for (const auto &opened : {stamp, std::optional<FileStamp>()}) {
        const WriteResult result = writeResolution(path, 300, opened);
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(result.refusal, opened ? Refusal::Vanished : Refusal::Missing);
        QVERIFY(entries(QFileInfo(path).path()).isEmpty());
    }
}

void TestResolutionWriter::changedSinceOpened()
{
    const QString path = make("jpeg", 2835, {});
    const auto stamp = stampOf(path);
    // Another program rewrote it with another picture, of the same length.
    QByteArray changed = contents(path);
    changed[changed.size() - 3] = char(changed[changed.size() - 3] ^ 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(changed), changed.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(stampOf(path) != stamp);

    const WriteResult result = writeResolution(path, 300, stamp);
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.refusal, Refusal::ChangedSinceOpened);
    QCOMPARE(contents(path), changed);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.jpg"_qs});
}

void TestResolutionWriter::changedWhileWriting()
{
    // Another program replaces the file while the new one is being written:
    // its file stays, the new one goes.
    const QString path = make("png", 2835, {});
    const QByteArray theirs = contents(make("png", 11811, {}));
    imagewrite_testing::beforeRename([&] {
        QFile file(path + u".theirs"_qs);
        if (file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size()) {
            file.close();
            QFile::remove(path);
            QFile::rename(file.fileName(), path);
        }
    });
    const WriteResult result = writeResolution(path, 600, stampOf(path));
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.refusal, Refusal::ChangedSinceOpened);
    QCOMPARE(contents(path), theirs);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});
}

void TestResolutionWriter::symlinkWritesItsTarget()
{
    const QString target = make("png", 2835, {});
    const QString link = m_dir.filePath(u"%1"_qs.arg(++m_made));
    QVERIFY(QDir().mkpath(link));
    const QString linkPath = link + u"/link.png"_qs;
    QVERIFY(QFile::link(target, linkPath));

    const WriteResult result = writeResolution(linkPath, 300, stampOf(linkPath));
    QCOMPARE(result.outcome, Outcome::Written);
    QVERIFY(QFileInfo(linkPath).isSymLink());
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), target);
    QCOMPARE(pointText(readImageHeader(target)->resolution), u"300"_qs);
    // The new file was made beside the target, not beside the link.
    QCOMPARE(entries(link), QStringList{u"link.png"_qs});
    QCOMPARE(entries(QFileInfo(target).path()), QStringList{u"image.png"_qs});
}

void TestResolutionWriter::sharedRationalNotPatched()
{
    // A TIFF structure whose thumbnail (IFD1) shares its resolution's bytes
    // with the image's (IFD0): the image's tags go to a new IFD0, and the
    // thumbnail's still say 72.
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        QByteArray e(12, '\0');
        qToLittleEndian(tag, e.data());
        qToLittleEndian(type, e.data() + 2);
        qToLittleEndian(count, e.data() + 4);
        qToLittleEndian(value, e.data() + 8);
        return e;
    };
    const auto ifd = [&](quint32 next) {
        QByteArray d(2, '\0');
        qToLittleEndian(quint16(3), d.data());
        d += entry(282, 5, 1, 8) + entry(283, 5, 1, 8) + entry(296, 3, 1, 2);
        QByteArray link(4, '\0');
        qToLittleEndian(next, link.data());
        return d + link;
    };
    QByteArray tiff("II*\0\x10\0\0\0", 8); // IFD0 at 16, after the rational
    tiff += QByteArray("\x48\0\0\0\x01\0\0\0", 8); // 72/1 at 8
    const qsizetype ifd1 = 16 + 2 + 3 * 12 + 4;
    tiff += ifd(quint32(ifd1));
    tiff += ifd(0);

    imagewrite::BytesSource source(tiff);
    const auto target = *imagewrite::Target::fromDotsPerInch(300);
    const auto plan = imagewrite::planFor(source, target);
    QCOMPARE(plan.refusal, std::nullopt);
    const QByteArray written = imagewrite::applied(tiff, plan.changes);
    QCOMPARE(written.mid(8, 8), tiff.mid(8, 8)); // the shared 72/1
    QCOMPARE(written.mid(ifd1, 2 + 3 * 12 + 4), tiff.mid(ifd1, 2 + 3 * 12 + 4)); // IFD1 as it was
    imagewrite::BytesSource again(written);
    QVERIFY(imagewrite::planFor(again, target).alreadySo());
}

void TestResolutionWriter::jpegEndMarker_data()
{
    QTest::addColumn<int>("after");   // bytes of data after the end marker
    QTest::addColumn<bool>("marker"); // the end marker left in place
    QTest::addColumn<bool>("found");  // taken for a whole file

    QTest::newRow("last in the file") << 0 << true << true;
    // Around 64 KiB from the end: the marker in the last 64 KiB, across,
    // and before them.
    QTest::newRow("64 KiB - 2 after it") << 65534 << true << true;
    QTest::newRow("64 KiB - 1 after it") << 65535 << true << true;
    QTest::newRow("64 KiB after it") << 65536 << true << true;
    QTest::newRow("200 000 bytes after it") << 200000 << true << true;
    // It is looked for in the last MiB only.
    QTest::newRow("1 MiB - 2 after it") << (1 << 20) - 2 << true << true;
    QTest::newRow("1 MiB - 1 after it") << (1 << 20) - 1 << true << false;
    QTest::newRow("none") << 0 << false << false;
    QTest::newRow("none, 200 000 bytes of data after the scan") << 200000 << false << false;
}

void TestResolutionWriter::jpegEndMarker()
{
    // A JPEG without its end marker (EOI) near its end was cut short: it is
    // not written. Data a camera appends may follow the marker.
    QFETCH(int, after);
    QFETCH(bool, marker);
    QFETCH(bool, found);
    const QString path = make("jpeg", 2835, {});
    QVERIFY(!path.isEmpty());
    QByteArray bytes = contents(path);
    QVERIFY(bytes.endsWith("\xff\xd9"));
    if (!marker)
        bytes.chop(2);
    bytes += QByteArray(after, '\0');
    imagewrite::BytesSource source(bytes);
    const auto plan = imagewrite::planFor(source, *imagewrite::Target::fromDotsPerInch(300));
    QCOMPARE(plan.refusal, found ? std::nullopt : std::optional(Refusal::Damaged));
}

void TestResolutionWriter::damagedNotMadeWorse_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QStringList>("exiftool");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<std::optional<Refusal>>("refusal"); // none: written, no byte moved

    const QStringList noJfif{u"-JFIF:all="_qs};
    const QStringList artist{u"-EXIF:Artist=Ada Lovelace"_qs};
    const QStringList exif{u"-EXIF:XResolution=72"_qs, u"-EXIF:YResolution=72"_qs, u"-EXIF:ResolutionUnit=inches"_qs};
    const QStringList exifWithoutResolution{u"-EXIF:XResolution="_qs, u"-EXIF:YResolution="_qs,
                                            u"-EXIF:ResolutionUnit="_qs};
    const QStringList exifIfd{u"-EXIF:DateTimeOriginal=2024:05:01 10:00:00"_qs};
    const auto row = [](const char *name, const char *format, const QStringList &tool, Damage damage, double dpi,
                        std::optional<Refusal> refusal) {
        QTest::newRow(name) << QByteArray(format) << tool << damage << dpi << refusal;
    };

    // A chain of directories that leads back: a new IFD0 would add a page,
    // and even the tags patched in place would leave a file that no two
    // readers read alike.
    row("tiff: IFD0 links to itself", "tiff", {}, Damage::ChainLoops, 300, Refusal::TiffChainLoops);
    row("tiff: the EXIF IFD is IFD0", "tiff", exifIfd, Damage::ExifIfdPointsBack, 300, Refusal::TiffChainLoops);

    // EXIF offsets past the end of the EXIF block point at what follows it:
    // its values patched where they are, or nothing.
    row("jpeg: an EXIF value beyond its block, tags there", "jpeg", exif + artist, Damage::ExifValueBeyond, 300,
        std::nullopt);
    row("jpeg: an EXIF value beyond its block, tags to add", "jpeg", exifWithoutResolution + artist,
        Damage::ExifValueBeyond, 300, Refusal::ExifOutsideBlock);
    row("jpeg: the EXIF IFD beyond its block, tags to add", "jpeg", exifWithoutResolution + exifIfd,
        Damage::ExifIfdBeyond, 300, Refusal::ExifOutsideBlock);

    // A trailer with offsets from the file's start: patched in place, or nothing.
    row("jpeg: AFCP trailer, JFIF patched", "jpeg", {}, Damage::Afcp, 300, std::nullopt);
    row("jpeg: AFCP trailer, EXIF patched", "jpeg", noJfif + exif, Damage::Afcp, 300.5, std::nullopt);
    row("jpeg: AFCP trailer, JFIF to add", "jpeg", noJfif, Damage::Afcp, 300, Refusal::TrailerWithOffsets);
    row("jpeg: AFCP trailer, EXIF to grow", "jpeg", noJfif + exifWithoutResolution + artist, Damage::Afcp, 300,
        Refusal::TrailerWithOffsets);
    row("jpeg: Samsung trailer, JFIF patched", "jpeg", {}, Damage::Samsung, 600, std::nullopt);
    row("jpeg: Samsung trailer, JFIF to add", "jpeg", noJfif, Damage::Samsung, 600, Refusal::TrailerWithOffsets);
}

void TestResolutionWriter::damagedNotMadeWorse()
{
    QFETCH(QByteArray, format);
    QFETCH(QStringList, exiftool);
    QFETCH(Damage, damage);
    QFETCH(double, dpi);
    QFETCH(std::optional<Refusal>, refusal);

    REQUIRE_TOOL(exiftoolProgram);
    REQUIRE_TOOL(imageMagickProgram);
    const QString path = make(format, 2835, exiftool);
    QVERIFY(!path.isEmpty());
    const QByteArray before = damaged(contents(path), damage);
    QVERIFY(!before.isEmpty());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    }
    const QStringList folder = entries(QFileInfo(path).path());
    const QStringList metadataBefore = otherMetadata(path);
    const QStringList pixelsBefore = pixelSignatures(path);

    const WriteResult result = writeResolution(path, dpi, stampOf(path));
    QCOMPARE(result.refusal, refusal);
    QCOMPARE(entries(QFileInfo(path).path()), folder);
    const QByteArray after = contents(path);
    if (refusal) {
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(after, before);
        return;
    }
    // Written where the values stood: not a byte moved, and exiftool reads
    // the new value, the rest as it was (the trailer's text, without a
    // warning that its offsets were off), ImageMagick the same pixels.
    QCOMPARE(result.outcome, Outcome::Written);
    QCOMPARE(after.size(), before.size());
    QString wrong;
    QVERIFY(!groupsSaying(path, dpi, &wrong).isEmpty());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(otherMetadata(path, metadataBefore), metadataBefore);
    if (damage == Damage::Afcp)
        QVERIFY(metadataBefore.contains(u"[AFCP] Text : Ciao mare"_qs));
    QCOMPARE(pixelSignatures(path), pixelsBefore);
}

void TestResolutionWriter::tiffNotWrittenHalf_data()
{
    QTest::addColumn<QByteArray>("packet"); // the first image's XMP
    QTest::addColumn<double>("dpi");
    QTest::addColumn<Refusal>("refusal");

    // A property holding a structure (a value and its qualifiers) rather
    // than a value.
    const QByteArray structured = xmpPacket(
        u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">"
        "<tiff:XResolution rdf:parseType=\"Resource\"><rdf:value>72/1</rdf:value></tiff:XResolution>"
        "</rdf:Description></rdf:RDF>"_qs);
    QTest::newRow("XMP whose resolution is a structure") << structured << 300.0 << Refusal::XmpNotEditable;
    QTest::newRow("XMP that is no XMP") << QByteArray("<?xpacket begin=\"\"?><x:xmpmeta") << 300.0
                                        << Refusal::DamagedXmp;
    QTest::newRow("beyond Photoshop's record") << xmpSegment().mid(4 + 29) << 40000.0 << Refusal::PhotoshopLimit;
}

void TestResolutionWriter::tiffNotWrittenHalf()
{
    // A grey pixel whose tags could be patched where they are, beside an XMP
    // packet and Photoshop's record: one that cannot take the value keeps
    // the others from being written.
    QFETCH(QByteArray, packet);
    QFETCH(double, dpi);
    QFETCH(Refusal, refusal);

    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        QByteArray e(12, '\0');
        qToLittleEndian(tag, e.data());
        qToLittleEndian(type, e.data() + 2);
        qToLittleEndian(count, e.data() + 4);
        if (type == 3 && count == 1)
            qToLittleEndian(quint16(value), e.data() + 8);
        else
            qToLittleEndian(value, e.data() + 8);
        return e;
    };
    const QByteArray record("8BIM\x03\xed\0\0\0\0\0\x10\0\x48\0\0\0\x01\0\x01\0\x48\0\0\0\x01\0\x01", 28);
    const quint16 entryCount = 13;
    const quint32 pixel = 8 + 2 + entryCount * 12 + 4, rationals = pixel + 2, xmp = rationals + 16,
                  photoshop = xmp + quint32(packet.size() + packet.size() % 2);
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += char(entryCount);
    tiff += char(0);
    tiff += entry(256, 3, 1, 1) + entry(257, 3, 1, 1) + entry(258, 3, 1, 8) + entry(262, 3, 1, 1)
            + entry(273, 4, 1, pixel) + entry(277, 3, 1, 1) + entry(278, 3, 1, 1) + entry(279, 4, 1, 1)
            + entry(282, 5, 1, rationals) + entry(283, 5, 1, rationals + 8) + entry(296, 3, 1, 2)
            + entry(700, 1, quint32(packet.size()), xmp) + entry(34377, 7, quint32(record.size()), photoshop);
    tiff += QByteArray(4, '\0');
    tiff += QByteArray("\x80\0", 2); // the pixel, and a byte to keep the rationals at an even offset
    tiff += QByteArray("\x48\0\0\0\x01\0\0\0\x48\0\0\0\x01\0\0\0", 16);
    tiff += packet;
    if (packet.size() % 2)
        tiff += '\0';
    QCOMPARE(tiff.size(), qsizetype(photoshop));
    tiff += record;

    const QString path = m_dir.filePath(u"%1/image.tif"_qs.arg(++m_made));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(tiff) == tiff.size());
    }
    // Sound but for the refused place: the same file with a value each
    // place takes is written.
    if (refusal != Refusal::DamagedXmp && refusal != Refusal::XmpNotEditable) {
        imagewrite::BytesSource source(tiff);
        QCOMPARE(imagewrite::planFor(source, *imagewrite::Target::fromDotsPerInch(300)).refusal, std::nullopt);
    }
    const auto stamp = stampOf(path);
    const WriteResult result = writeResolution(path, dpi, stamp);
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.refusal, refusal);
    QCOMPARE(stampOf(path), stamp);
    QCOMPARE(contents(path), tiff);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.tif"_qs});
}

void TestResolutionWriter::faults_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("folder refuses the new file") << Step::CreateTemporary << EACCES << Refusal::ReadOnlyFolder;
    QTest::newRow("disk full when creating") << Step::CreateTemporary << ENOSPC << Refusal::DiskFull;
    QTest::newRow("read-only file system when creating") << Step::CreateTemporary << EROFS << Refusal::ReadOnlyDisk;
    QTest::newRow("no more files open when creating") << Step::CreateTemporary << EMFILE
                                                      << Refusal::CannotCreateInFolder;
    QTest::newRow("disk full when writing") << Step::Write << ENOSPC << Refusal::DiskFull;
    QTest::newRow("quota reached when writing") << Step::Write << EDQUOT << Refusal::DiskFull;
    QTest::newRow("read-only file system when writing") << Step::Write << EROFS << Refusal::ReadOnlyDisk;
    QTest::newRow("input/output error when writing") << Step::Write << EIO << Refusal::WriteError;
    QTest::newRow("owner not given") << Step::ChangeOwner << EIO << Refusal::WriteError;
    QTest::newRow("permissions not given") << Step::ChangeMode << EIO << Refusal::WriteError;
    QTest::newRow("disk full when flushing") << Step::SyncFile << ENOSPC << Refusal::DiskFull;
    QTest::newRow("input/output error when flushing") << Step::SyncFile << EIO << Refusal::WriteError;
    QTest::newRow("rename fails") << Step::Rename << EIO << Refusal::CannotReplace;
    QTest::newRow("rename refused") << Step::Rename << EACCES << Refusal::ReadOnlyFolder;
}

void TestResolutionWriter::faults()
{
    QFETCH(Step, step);
    QFETCH(int, error);
    QFETCH(Refusal, refusal);

    REQUIRE_TOOL(exiftoolProgram);
    for (const char *format : {"jpeg", "png", "tiff"}) {
        const QString path = make(format, 2835, {u"-XMP-dc:Title=Mare"_qs});
        const QByteArray before = contents(path);
        const QStringList folder = entries(QFileInfo(path).path());
        imagewrite_testing::failAt(step, error);
        const WriteResult result = writeResolution(path, 300, stampOf(path));
        QVERIFY2(!imagewrite_testing::pending(step), format);
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(result.refusal, refusal);
        QCOMPARE(contents(path), before);
        QCOMPARE(entries(QFileInfo(path).path()), folder);
    }
}

void TestResolutionWriter::bufferedCopy()
{
    // Where the system cannot copy in the kernel, the bytes go through a
    // buffer, to the same result; a full disk there fails just the same.
    REQUIRE_TOOL(exiftoolProgram);
    for (const bool diskFull : {false, true}) {
        const QString path = make("jpeg", 2835, {u"-EXIF:Artist=Ada"_qs});
        const QByteArray before = contents(path);
        imagewrite::BytesSource source(before);
        const auto plan = imagewrite::planFor(source, *imagewrite::Target::fromDotsPerInch(300));
        imagewrite_testing::failAt(Step::CopyInKernel, ENOSYS);
        if (diskFull)
            imagewrite_testing::failAt(Step::Write, ENOSPC);
        const WriteResult result = writeResolution(path, 300);
        if (diskFull) {
            QCOMPARE(result.outcome, Outcome::Failed);
            QCOMPARE(result.refusal, Refusal::DiskFull);
            QVERIFY(contents(path) == before);
        } else {
            QCOMPARE(result.outcome, Outcome::Written);
            QVERIFY(contents(path) == imagewrite::applied(before, plan.changes));
        }
        QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.jpg"_qs});
        imagewrite_testing::failAt(Step::None, 0);
    }
}

void TestResolutionWriter::cutShortWhileCopied()
{
    // Another program truncates the file once it has been planned: the copy
    // runs out of bytes, in the kernel or through the buffer, and the file
    // stays as that program left it.
    REQUIRE_TOOL(exiftoolProgram);
    for (const bool inKernel : {true, false}) {
        const QString path = make("png", 2835, {u"-XMP-dc:Title=Mare"_qs});
        const QByteArray before = contents(path);
        if (!inKernel)
            imagewrite_testing::failAt(Step::CopyInKernel, EXDEV);
        imagewrite_testing::beforeCopy([&] { QFile::resize(path, before.size() / 2); });
        const WriteResult result = writeResolution(path, 300, stampOf(path));
        imagewrite_testing::beforeCopy({});
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(result.refusal, Refusal::ChangedSinceOpened);
        QCOMPARE(contents(path), before.left(before.size() / 2));
        QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});
        imagewrite_testing::failAt(Step::None, 0);
    }
}

void TestResolutionWriter::checkFailed_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("spoilt"); // how the new file is spoilt before the check

    // A byte of the image data flipped, which neither the reader nor a new
    // plan would notice; the new file a byte longer or shorter; the first
    // change undone, so that a place no longer says the value.
    for (const char *format : {"jpeg", "png", "tiff", "bmp"}) {
        QTest::addRow("%s: a byte of the image data", format) << QByteArray(format) << 0;
        QTest::addRow("%s: a byte more", format) << QByteArray(format) << 1;
        QTest::addRow("%s: a byte less", format) << QByteArray(format) << 2;
        QTest::addRow("%s: a change undone", format) << QByteArray(format) << 3;
    }
}

void TestResolutionWriter::checkFailed()
{
    QFETCH(QByteArray, format);
    QFETCH(int, spoilt);

    const QString path = make(format, 2835, {});
    const QByteArray before = contents(path);
    imagewrite::BytesSource source(before);
    const auto plan = imagewrite::planFor(source, *imagewrite::Target::fromDotsPerInch(300));
    QVERIFY(!plan.changes.empty());
    const QByteArray planned = imagewrite::applied(before, plan.changes);
    imagewrite_testing::beforeCheck([&](int descriptor) {
        const qint64 size = planned.size();
        if (spoilt == 0) {
            const char flipped = char(planned[size - 20] ^ 0x40);
            QCOMPARE(pwrite(descriptor, &flipped, 1, size - 20), 1);
        } else if (spoilt == 1) {
            QCOMPARE(pwrite(descriptor, "", 1, size), 1);
        } else if (spoilt == 2) {
            QCOMPARE(ftruncate(descriptor, size - 1), 0);
        } else {
            // The first change that changes something (a unit may say inches already).
            const auto &first = *std::find_if(plan.changes.begin(), plan.changes.end(), [&](const auto &c) {
                return before.mid(c.offset, c.removed) != c.inserted;
            });
            const QByteArray old = before.mid(first.offset, first.removed);
            if (first.removed == first.inserted.size())
                QCOMPARE(pwrite(descriptor, old.constData(), size_t(old.size()), first.offset), old.size());
            else // an insertion: its first bytes spoilt instead
                QCOMPARE(pwrite(descriptor, "\0\0\0\0", 4, first.offset), 4);
        }
    });
    const WriteResult result = writeResolution(path, 300, stampOf(path));
    imagewrite_testing::beforeCheck({});
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.refusal, Refusal::CheckFailed);
    QCOMPARE(contents(path), before);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{QFileInfo(path).fileName()});
}

void TestResolutionWriter::xmpAsOthersWriteIt_data()
{
    QTest::addColumn<QString>("rdf"); // the packet's rdf:RDF element
    QTest::addColumn<XmpEncoding>("encoding");
    QTest::addColumn<int>("padding");
    QTest::addColumn<bool>("jfif");    // Qt's JFIF segment is kept: XMP is not the only place
    QTest::addColumn<bool>("xmpSays"); // XMP declares the value afterwards; else its bytes stay as they were
    QTest::addColumn<bool>("grows");   // its segment, where the padding cannot take up the edit
    QTest::addColumn<std::optional<Refusal>>("refusal");

    const QString tiff = u"xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""_qs;
    const auto rdf = [](const QString &inside, const QString &declarations = {}) {
        return u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""_qs + declarations + u">\n"_qs
               + inside + u"</rdf:RDF>"_qs;
    };
    const QString dc = u"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                       " <dc:format>image/jpeg</dc:format>\n</rdf:Description>\n"_qs;
    const QString elements = u"<rdf:Description rdf:about=\"\" "_qs + tiff + u">\n"
                             " <tiff:XResolution>72/1</tiff:XResolution>\n"
                             " <tiff:YResolution>72/1</tiff:YResolution>\n"
                             " <tiff:ResolutionUnit>2</tiff:ResolutionUnit>\n</rdf:Description>\n"_qs;
    const QString attributes = u"<rdf:Description rdf:about=\"\" "_qs + tiff
                               + u" tiff:XResolution=\"72/1\" tiff:YResolution=\"72/1\" tiff:ResolutionUnit=\"2\"/>\n"_qs;
    const QString xOnly = u"<rdf:Description rdf:about=\"\" "_qs + tiff
                          + u">\n <tiff:XResolution>72/1</tiff:XResolution>\n</rdf:Description>\n"_qs;
    const auto row = [](const char *name, const QString &rdf, XmpEncoding encoding, int padding, bool jfif,
                        bool xmpSays, bool grows = false, std::optional<Refusal> refusal = {}) {
        QTest::newRow(name) << rdf << encoding << padding << jfif << xmpSays << grows << refusal;
    };
    using enum XmpEncoding;

    // A packet that declares no resolution has nothing to change, in any
    // encoding, with room or without.
    row("UTF-16, no resolution: left as it is", rdf(dc), Utf16BigEndian, 200, true, false);
    row("UTF-16, no resolution, no padding: left as it is", rdf(dc), Utf16LittleEndian, 0, true, false);
    row("UTF-8, no resolution: left as it is", rdf(dc), Utf8, 200, true, false);
    // One that does is edited in its own encoding.
    row("UTF-16, a resolution: edited in UTF-16", rdf(dc + elements), Utf16LittleEndian, 200, true, true);
    row("UTF-16, a resolution, no padding: its segment grows", rdf(elements), Utf16BigEndian, 0, true, true, true);
    // However the RDF is laid out.
    row("several descriptions", rdf(dc + elements), Utf8, 200, true, true);
    row("no rdf:about", rdf(QString(elements).remove(u" rdf:about=\"\""_qs)), Utf8, 200, true, true);
    row("no padding: its segment grows", rdf(dc + elements), Utf8, 0, true, true, true);
    row("no padding, a value that shortens: blanks keep its length",
        rdf(QString(elements).replace(u"72/1"_qs, u"7200/100"_qs)), Utf8, 0, true, true);
    row("attributes", rdf(attributes), Utf8, 200, true, true);
    row("the namespace under another prefix, declared on rdf:RDF",
        rdf(u"<rdf:Description rdf:about=\"\" t:XResolution=\"72/1\" t:YResolution=\"72/1\"/>\n"_qs,
            u" xmlns:t=\"http://ns.adobe.com/tiff/1.0/\""_qs),
        Utf8, 200, true, true);
    row("one of the three: the others added beside it", rdf(dc + xOnly), Utf16LittleEndian, 0, true, true, true);
    // XMP alone is given the resolution, and a JFIF segment added.
    row("XMP alone, UTF-16, no resolution: given one", rdf(dc), Utf16BigEndian, 0, false, true, true);
    row("XMP alone, no description: one added", rdf({}), Utf8, 200, false, true);
    row("not well-formed: refused", rdf(QString(dc).replace(u"</dc:format>"_qs, u"</dc:title>"_qs)), Utf8, 200, true,
        false, false, Refusal::DamagedXmp);
}

void TestResolutionWriter::xmpAsOthersWriteIt()
{
    QFETCH(QString, rdf);
    QFETCH(XmpEncoding, encoding);
    QFETCH(int, padding);
    QFETCH(bool, jfif);
    QFETCH(bool, xmpSays);
    QFETCH(bool, grows);
    QFETCH(std::optional<Refusal>, refusal);

    REQUIRE_TOOL(exiftoolProgram);
    // Qt's JPEG, its JFIF segment kept or not, and the packet's segment first.
    const QString path = make("jpeg", 2835, {});
    QVERIFY(!path.isEmpty());
    QList<QByteArray> pieces = jpegPieces(contents(path));
    QVERIFY(pieces.first().mid(4, 5) == QByteArray("JFIF\0", 5));
    if (!jfif)
        pieces.removeFirst();
    const QByteArray packet = xmpPacket(rdf, encoding, padding);
    pieces.prepend(xmpSegmentOf(packet));
    const QByteArray jpeg = "\xff\xd8" + pieces.join();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
    }
    const QStringList metadataBefore = otherMetadata(path);
    if (!refusal) {
        // As other programs write XMP: exiftool reads it without a word.
        const QJsonObject before = exiftoolFields(path);
        QVERIFY2(!before.contains(u"ExifTool:Warning"_qs), qPrintable(before.value(u"ExifTool:Warning"_qs).toString()));
    }

    const WriteResult result = writeResolution(path, 300, stampOf(path));
    QCOMPARE(result.refusal, refusal);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.jpg"_qs});
    const QByteArray after = contents(path);
    if (refusal) {
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(after, jpeg);
        return;
    }
    QCOMPARE(result.outcome, Outcome::Written);

    // exiftool reads the value in every field, and no warning.
    const QJsonObject fields = exiftoolFields(path);
    QVERIFY2(!fields.contains(u"ExifTool:Warning"_qs), qPrintable(fields.value(u"ExifTool:Warning"_qs).toString()));
    QCOMPARE(fields.value(u"JFIF:XResolution"_qs).toDouble(), 300.0);
    QCOMPARE(fields.value(u"JFIF:YResolution"_qs).toDouble(), 300.0);
    QCOMPARE(fields.value(u"JFIF:ResolutionUnit"_qs).toInt(), 1);
    for (const QString &tag : {u"XMP-tiff:XResolution"_qs, u"XMP-tiff:YResolution"_qs})
        QCOMPARE(fields.value(tag).toDouble(), xmpSays ? 300.0 : 0.0);
    QCOMPARE(fields.value(u"XMP-tiff:ResolutionUnit"_qs).toInt(), xmpSays ? 2 : 0);
    QCOMPARE(otherMetadata(path, metadataBefore), metadataBefore);

    // Segment by segment: the JFIF density and the packet may change (and
    // a JFIF segment be added first), every other segment and the image
    // data are as they were.
    QList<QByteArray> written = jpegPieces(after);
    if (!jfif) {
        QVERIFY(written.first().mid(4, 5) == QByteArray("JFIF\0", 5));
        written.removeFirst();
    }
    QCOMPARE(written.size(), pieces.size());
    const QByteArray &segment = written.first();
    if (!xmpSays) {
        QCOMPARE(segment, pieces.first());
    } else {
        QCOMPARE(segment.mid(4, 29), pieces.first().mid(4, 29)); // the signature
        // Still in its encoding, and but for the resolution as it was.
        const QString text = xmpText(segment.mid(4 + 29), encoding);
        QVERIFY(text.startsWith(u"<?xpacket begin="_qs));
        QCOMPARE(withoutResolution(text), withoutResolution(xmpText(packet, encoding)));
        if (grows)
            QVERIFY(segment.size() > pieces.first().size());
        else
            QCOMPARE(segment.size(), pieces.first().size());
    }
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (pieces[i].mid(4, 5) == QByteArray("JFIF\0", 5)) {
            QCOMPARE(written[i].size(), pieces[i].size());
            QCOMPARE(written[i].left(11), pieces[i].left(11));
            QCOMPARE(written[i].mid(16), pieces[i].mid(16)); // but for its unit and densities
        } else {
            QCOMPARE(written[i], pieces[i]);
        }
    }
}

void TestResolutionWriter::tiffXmpPaddedWhenMoved()
{
    REQUIRE_TOOL(exiftoolProgram);
    REQUIRE_TOOL(imageMagickProgram);
    // A packet without padding that outgrows its place is written anew at
    // the end, with room: the next value that is longer still fits there,
    // and the file does not grow again.
    const QString path = make("magick:tif", 0,
                              {u"-api"_qs, u"Compact=NoPadding"_qs, u"-XMP-tiff:XResolution=72"_qs,
                               u"-XMP-tiff:YResolution=72"_qs, u"-XMP-dc:Title=Mare"_qs});
    QVERIFY(!path.isEmpty());
    const QByteArray original = contents(path);
    QVERIFY(xmpPacketOf(original).contains("</x:xmpmeta>\n<?xpacket end")); // no padding
    QCOMPARE(writeResolution(path, 300).outcome, Outcome::Written);
    const QByteArray first = contents(path);
    QVERIFY(first.size() > original.size());
    QCOMPARE(writeResolution(path, 1200.25).outcome, Outcome::Written); // "4801/4" is longer than "300/1"
    const QByteArray second = contents(path);
    QCOMPARE(second.size(), first.size());

    // Only the packet (where IFD0 points, by the test's own walk) and the
    // two rationals of the tags changed.
    const TiffInFile tiff = TiffInFile::at(second, 0);
    const qsizetype entry = tiff.valueField(second, 700) - 8;
    QVERIFY(entry > 0);
    const qsizetype packetAt = tiff.get32(second, entry + 8), packetLength = tiff.get32(second, entry + 4);
    QCOMPARE(tiff.get32(first, entry + 8), quint32(packetAt));
    int differing = 0;
    for (qsizetype i = 0; i < second.size(); ++i)
        differing += first[i] != second[i] && (i < packetAt || i >= packetAt + packetLength);
    QVERIFY(differing <= 16);
    const QJsonObject fields = exiftoolFields(path);
    QVERIFY2(!fields.contains(u"ExifTool:Warning"_qs), qPrintable(fields.value(u"ExifTool:Warning"_qs).toString()));
    for (const QString &tag : {u"IFD0:XResolution"_qs, u"IFD0:YResolution"_qs, u"XMP-tiff:XResolution"_qs,
                               u"XMP-tiff:YResolution"_qs})
        QCOMPARE(fields.value(tag).toDouble(), 1200.25);
    QCOMPARE(fields.value(u"XMP-dc:Title"_qs).toString(), u"Mare"_qs);
}

void TestResolutionWriter::ownerKept()
{
    // A new file belongs to whoever writes it; the writer gives it the
    // original's owner and group where the system lets it (as root), and
    // where it does not (EPERM) leaves the file as it is rather than hand it
    // to another owner.
    const QString path = make("png", 2835, {});
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    const uid_t owner = geteuid() == 0 ? 65534 : st.st_uid;
    const gid_t group = geteuid() == 0 ? 65534 : st.st_gid;
    QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, group), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 02664), 0);
    QCOMPARE(writeResolution(path, 300).outcome, Outcome::Written);
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_uid, owner);
    QCOMPARE(st.st_gid, group);
    QCOMPARE(st.st_mode & 07777, mode_t(02664));

    const QByteArray written = contents(path);
    imagewrite_testing::failAt(Step::ChangeOwner, EPERM);
    const WriteResult refused = writeResolution(path, 600);
    QVERIFY(!imagewrite_testing::pending(Step::ChangeOwner));
    QCOMPARE(refused.outcome, Outcome::Failed);
    QCOMPARE(refused.refusal, Refusal::OwnerNotKept);
    QCOMPARE(contents(path), written);
    QCOMPARE(pointText(readImageHeader(path)->resolution), u"300"_qs);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.png"_qs});
}

void TestResolutionWriter::folderFlushed()
{
    // The folder the rename changes is flushed too. A failure there comes
    // after the rename, with nothing left to undo.
    const QString path = make("tiff", 2835, {});
    imagewrite_testing::failAt(Step::SyncFolder, EIO);
    QCOMPARE(writeResolution(path, 300).outcome, Outcome::Written);
    QVERIFY(!imagewrite_testing::pending(Step::SyncFolder));
    QCOMPARE(pointText(readImageHeader(path)->resolution), u"300"_qs);
    QCOMPARE(entries(QFileInfo(path).path()), QStringList{u"image.tif"_qs});
}

void TestResolutionWriter::batch_data()
{
    QTest::addColumn<int>("folders");     // each a PNG; the first also a JPEG, a TIFF and a BMP
    QTest::addColumn<bool>("failing");    // one folder's flush fails
    QTest::addColumn<bool>("deferred");   // no folder is flushed before the batch is

    QTest::newRow("one folder") << 1 << false << true;
    QTest::newRow("one folder, not flushed") << 1 << true << true;
    QTest::newRow("two folders, one not flushed") << 2 << true << true;
    // More folders than the batch keeps open: the first are flushed early.
    QTest::newRow("seventy folders") << 70 << false << false;
    QTest::newRow("seventy folders, one flushed early not flushed") << 70 << true << false;
}

void TestResolutionWriter::batch()
{
    // A run of writes in one batch: every file is written and reads back
    // right, nothing else is left in its folder, and the folders are flushed
    // when the batch is, which says whether one could not be.
    QFETCH(int, folders);
    QFETCH(bool, failing);
    QFETCH(bool, deferred);
    QStringList paths;
    for (int i = 0; i < folders; ++i)
        paths << make("png", 2835, {});
    const QString first = QFileInfo(paths.front()).path();
    for (const char *format : {"jpeg", "tiff", "bmp"}) {
        const QString path = first + u"/image."_qs + QString::fromLatin1(format);
        QImage image = picture();
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        QVERIFY(QImageWriter(path, format).write(image));
        paths << path;
    }
    if (failing)
        imagewrite_testing::failAt(Step::SyncFolder, EIO);

    WriteBatch batch;
    for (const QString &path : std::as_const(paths))
        QCOMPARE(writeResolution(path, 300, stampOf(path), &batch).outcome, Outcome::Written);
    QCOMPARE(imagewrite_testing::pending(Step::SyncFolder), failing && deferred);
    QCOMPARE(batch.flush(), !failing);
    QVERIFY(!imagewrite_testing::pending(Step::SyncFolder));
    QVERIFY(batch.flush()); // nothing left to flush

    for (const QString &path : std::as_const(paths)) {
        const auto header = readImageHeader(path);
        QVERIFY2(header, qPrintable(path));
        QCOMPARE(pointText(header->resolution), u"300"_qs);
    }
    if (folders == 1) {
        for (const QString &path : std::as_const(paths)) {
            QString wrong;
            QVERIFY2(!groupsSaying(path, 300, &wrong).isEmpty(), qPrintable(path));
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }
    QCOMPARE(entries(first), (QStringList{u"image.bmp"_qs, u"image.jpeg"_qs, u"image.png"_qs, u"image.tiff"_qs}));
    for (int i = 1; i < folders; ++i)
        QCOMPARE(entries(QFileInfo(paths[i]).path()), QStringList{u"image.png"_qs});
}

QTEST_GUILESS_MAIN(TestResolutionWriter)
#include "tst_resolutionwriter.moc"
