#include "writeplan.h"

#include "bytes.h"
#include "imageheader.h"
#include "containers/photoshop.h"
#include "resolution.h"
#include "tiffifd.h"

#include <exiv2/exiv2.hpp>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <numeric>

namespace dimvaro::imagewrite {

using namespace bytes;

std::optional<Target> Target::fromDotsPerInch(double dotsPerInch)
{
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0 || dotsPerInch > 65535)
        return std::nullopt;
    const double hundredths = std::round(dotsPerInch * 100);
    if (hundredths < 1 || hundredths > 6553500)
        return std::nullopt;
    return Target{static_cast<std::uint32_t>(hundredths)};
}

std::pair<std::uint32_t, std::uint32_t> Target::rational() const
{
    const std::uint32_t divisor = std::gcd(hundredths, 100u);
    return {hundredths / divisor, 100 / divisor};
}

QByteArray applied(const QByteArray &original, const std::vector<Change> &changes)
{
    QByteArray result;
    qint64 at = 0;
    for (const Change &change : changes) {
        result += original.mid(at, change.offset - at);
        result += change.inserted;
        at = change.offset + change.removed;
    }
    result += original.mid(at);
    return result;
}

namespace {

QString damaged()
{
    return QStringLiteral("il file è danneggiato o incompleto");
}

// Metadata is read into memory whole; no real file has this much of it.
constexpr qint64 metadataLimit = 64 << 20;

QString tooMuchMetadata()
{
    return QStringLiteral("i metadati del file sono troppo grandi");
}

// A plan that refuses the file, for the reason given.
Plan refused(const QString &why)
{
    Plan plan;
    plan.refusal = why;
    return plan;
}

// Changes made inside a piece of metadata, moved to where the piece starts in the file.
void addMoved(std::vector<Change> &to, const std::vector<Change> &changes, qint64 start)
{
    for (const Change &change : changes)
        to.push_back({change.offset + start, change.removed, change.inserted});
}

qint64 growth(const std::vector<Change> &changes)
{
    qint64 grown = 0;
    for (const Change &change : changes)
        grown += change.inserted.size() - change.removed;
    return grown;
}

void sortChanges(std::vector<Change> &changes)
{
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.offset < b.offset; });
}

// ---- XMP, through Exiv2's XMP toolkit ----

struct XmpPlan
{
    QString refusal;
    bool saying = false;
    QByteArray packet; // the new packet, when not saying
};

bool xmpRationalSays(const Exiv2::XmpData &data, const char *key, const Target &target)
{
    const auto datum = data.findKey(Exiv2::XmpKey(key));
    if (datum == data.end() || datum->count() < 1)
        return false;
    const Exiv2::Rational r = datum->value().toRational(0);
    return datum->value().ok() && r.first > 0 && r.second > 0
           && target.equals(std::uint64_t(r.first), std::uint64_t(r.second));
}

// Every property but the three of the resolution, as text: what an edit of
// the packet must leave as it was.
std::vector<std::pair<std::string, std::string>> otherProperties(const Exiv2::XmpData &data)
{
    std::vector<std::pair<std::string, std::string>> properties;
    for (const auto &datum : data) {
        const std::string key = datum.key();
        if (key != "Xmp.tiff.XResolution" && key != "Xmp.tiff.YResolution" && key != "Xmp.tiff.ResolutionUnit")
            properties.emplace_back(key, datum.toString());
    }
    std::sort(properties.begin(), properties.end());
    return properties;
}

bool xmpSays(const Exiv2::XmpData &data, const Target &target)
{
    const auto unit = data.findKey(Exiv2::XmpKey("Xmp.tiff.ResolutionUnit"));
    const bool inches = unit == data.end() || (unit->count() > 0 && unit->value().toLong(0) == 2);
    return inches && xmpRationalSays(data, "Xmp.tiff.XResolution", target)
           && xmpRationalSays(data, "Xmp.tiff.YResolution", target);
}

// The packet edited as text, so that all but the three values stays byte for
// byte: each property's value replaced where it is (as an attribute,
// tiff:XResolution="300/1", or an element, <tiff:XResolution>300/1</...>),
// a missing one added as an attribute of the rdf:Description that declares
// the namespace, or else of the first one, with the namespace. The packet's padding
// (the blanks before its closing processing instruction, there for edits
// like this one) takes up the difference in length where it can. Empty where
// the packet is laid out otherwise (another prefix for the namespace, say):
// the caller checks the result and falls back on Exiv2.
std::optional<QByteArray> editedXmp(const QByteArray &packet, const QByteArray &resolution)
{
    QByteArray edited = packet;
    QByteArray missing;
    for (const auto &[name, value] : {std::pair{QByteArray("tiff:XResolution"), resolution},
                                      std::pair{QByteArray("tiff:YResolution"), resolution},
                                      std::pair{QByteArray("tiff:ResolutionUnit"), QByteArray("2")}}) {
        const qsizetype element = edited.indexOf("<" + name + ">");
        qsizetype attribute = -1;
        for (qsizetype from = 0; (from = edited.indexOf(name, from)) >= 0; ++from) {
            const qsizetype after = from + name.size();
            const bool startsName = from > 0 && std::isspace(static_cast<unsigned char>(edited[from - 1]));
            qsizetype equals = after;
            while (equals < edited.size() && std::isspace(static_cast<unsigned char>(edited[equals])))
                ++equals;
            if (startsName && equals < edited.size() && edited[equals] == '=') {
                attribute = equals;
                break;
            }
        }
        if (element >= 0 && attribute >= 0)
            return std::nullopt;
        if (element >= 0) {
            const qsizetype from = element + name.size() + 2;
            const qsizetype to = edited.indexOf("</" + name + ">", from);
            if (to < 0)
                return std::nullopt;
            edited.replace(from, to - from, value);
        } else if (attribute >= 0) {
            qsizetype quote = attribute + 1;
            while (quote < edited.size() && std::isspace(static_cast<unsigned char>(edited[quote])))
                ++quote;
            if (quote >= edited.size() || (edited[quote] != '"' && edited[quote] != '\''))
                return std::nullopt;
            const qsizetype close = edited.indexOf(edited[quote], quote + 1);
            if (close < 0)
                return std::nullopt;
            edited.replace(quote + 1, close - quote - 1, value);
        } else {
            missing += "\n   " + name + "=\"" + value + "\"";
        }
    }
    if (!missing.isEmpty()) {
        // The description that declares the namespace, else the first.
        const QByteArray start("<rdf:Description");
        qsizetype description = -1;
        for (qsizetype at = edited.indexOf(start); at >= 0 && description < 0; at = edited.indexOf(start, at + 1)) {
            const qsizetype end = edited.indexOf('>', at);
            if (end > 0 && edited.mid(at, end - at).contains("xmlns:tiff="))
                description = at;
        }
        const bool declared = description >= 0;
        if (!declared)
            description = edited.indexOf(start);
        if (description < 0 || edited.indexOf('>', description) < 0)
            return std::nullopt;
        if (!declared)
            missing.prepend("\n   xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"");
        edited.insert(description + start.size(), missing);
    }
    // The padding: blanks right before "<?xpacket end=".
    const qsizetype trailer = edited.lastIndexOf("<?xpacket end=");
    qsizetype blanks = trailer;
    while (blanks > 0 && std::isspace(static_cast<unsigned char>(edited[blanks - 1])))
        --blanks;
    const qsizetype grown = edited.size() - packet.size();
    if (trailer >= 0 && grown > 0 && trailer - blanks > grown)
        edited.remove(trailer - grown, grown);
    else if (trailer >= 0 && grown < 0 && trailer > blanks)
        edited.insert(trailer, QByteArray(-grown, ' '));
    return edited;
}

// The XMP packet with tiff:XResolution, tiff:YResolution and
// tiff:ResolutionUnit set: edited as text where that gives a packet that
// Exiv2 reads back with the new values and every other property as it was,
// else serialised anew by Exiv2 (every property kept, though not its layout).
XmpPlan planXmp(const QByteArray &packet, const Target &target)
{
    setUpExiv2();
    XmpPlan plan;
    try {
        Exiv2::XmpData data;
        if (Exiv2::XmpParser::decode(data, packet.toStdString()) != 0) {
            plan.refusal = QStringLiteral("i dati XMP del file sono danneggiati");
            return plan;
        }
        plan.saying = xmpSays(data, target);
        if (plan.saying)
            return plan;
        const auto [numerator, denominator] = target.rational();
        const std::string value = std::to_string(numerator) + '/' + std::to_string(denominator);
        if (const auto edited = editedXmp(packet, QByteArray::fromStdString(value))) {
            Exiv2::XmpData reread;
            if (Exiv2::XmpParser::decode(reread, edited->toStdString()) == 0 && xmpSays(reread, target)
                && otherProperties(reread) == otherProperties(data)) {
                plan.packet = *edited;
                return plan;
            }
        }
        data["Xmp.tiff.XResolution"] = value;
        data["Xmp.tiff.YResolution"] = value;
        data["Xmp.tiff.ResolutionUnit"] = std::string("2");
        std::string encoded;
        if (Exiv2::XmpParser::encode(encoded, data) != 0) {
            plan.refusal = QStringLiteral("i dati XMP del file sono danneggiati");
            return plan;
        }
        plan.packet = QByteArray::fromStdString(encoded);
    } catch (const std::exception &) {
        plan.refusal = QStringLiteral("i dati XMP del file sono danneggiati");
    }
    return plan;
}

// ---- Photoshop's resolution record (image resource 0x03ED) ----

constexpr std::uint16_t resolutionInfo = 0x03ED;
constexpr std::uint16_t exifResource = 0x0422;
constexpr std::uint16_t xmpResource = 0x0424;

// One image resource: "8BIM", its id, a padded Pascal name, a size and
// its data, padded to an even length.
struct Resource
{
    qint64 start = 0;     // of the "8BIM", in the block walked
    qint64 dataStart = 0; // of the data
    std::uint32_t size = 0;
    qint64 end = 0;       // after the padding
    std::uint16_t id = 0;
};

// The resources of a block; stops at the first that does not fit.
std::vector<Resource> resourcesOf(const QByteArray &block)
{
    std::vector<Resource> found;
    qint64 at = 0;
    const qint64 size = block.size();
    while (at + 12 <= size && block.mid(at, 4) == "8BIM") {
        Resource r;
        r.start = at;
        r.id = u16(block, at + 4, true);
        const qint64 nameLength = u8(block, at + 6);
        qint64 p = at + 6 + ((1 + nameLength + 1) & ~qint64(1));
        if (p + 4 > size)
            break;
        r.size = u32(block, p, true);
        r.dataStart = p + 4;
        r.end = r.dataStart + r.size + (r.size & 1);
        if (r.dataStart + r.size > size)
            break;
        found.push_back(r);
        at = std::min(r.end, size);
    }
    return found;
}

// Photoshop keeps the resolution as 16.16 fixed-point numbers.
std::optional<std::uint32_t> fixedOf(const Target &target)
{
    const double fixed = std::round(target.dpi() * 65536);
    if (fixed > 0x7fffffff)
        return std::nullopt;
    return static_cast<std::uint32_t>(fixed);
}

bool fixedSays(std::uint32_t fixed, const Target &target)
{
    return fixed <= 0x7fffffff && resolution::fromRatio(fixed / 65536.0, 1) == target.dotsPerInch();
}

QString photoshopLimit()
{
    return QStringLiteral("il campo di Photoshop per la risoluzione arriva al massimo a 32767 dpi");
}

// The record (16 bytes of data): hRes, hResUnit, widthUnit, vRes, vResUnit,
// heightUnit. The resolutions are per inch whatever the units, which only say
// how Photoshop shows them (photoshop.h): the units stay as they are.
bool recordSays(const QByteArray &record, const Target &target)
{
    return fixedSays(u32(record, 0, true), target) && fixedSays(u32(record, 8, true), target);
}

// The changes to the record's two resolutions, relative to its data.
std::vector<Change> recordChanges(std::uint32_t fixed)
{
    return {{0, 4, of32(fixed, true)}, {8, 4, of32(fixed, true)}};
}

// ---- JPEG ----

struct Segment
{
    qint64 offset = 0; // of the marker
    int marker = 0;
    QByteArray data;   // after the length
};

const QByteArray exifSignature("Exif\0\0", 6);
const QByteArray xmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray photoshopSignature("Photoshop 3.0\0", 14);

std::optional<QByteArray> segmentBytes(int marker, const QByteArray &data)
{
    if (data.size() + 2 > 0xffff)
        return std::nullopt;
    QByteArray segment;
    segment += char(0xff);
    segment += char(marker);
    segment += of16(std::uint16_t(data.size() + 2), true);
    segment += data;
    return segment;
}

Plan planJpeg(Source &source, const Target &target)
{
    Plan plan;
    std::vector<Segment> segments;
    qint64 at = 2;
    qint64 scan = -1;
    while (scan < 0) {
        const auto marker = source.read(at, 2);
        if (!marker || u8(*marker, 0) != 0xff)
            return refused(damaged());
        const int code = u8(*marker, 1);
        if (code == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7)) { // no length
            at += 2;
            continue;
        }
        if (code == 0x00 || code == 0xd8 || code == 0xd9)
            return refused(damaged());
        const auto length = source.read(at + 2, 2);
        const int size = length ? u16(*length, 0, true) : 0;
        const auto data = size >= 2 ? source.read(at + 4, size - 2) : std::nullopt;
        if (!data)
            return refused(damaged());
        if (code == 0xda)
            scan = at;
        else
            segments.push_back({at, code, *data});
        at += 2 + size;
    }
    // A file cut short in its image data has no end marker (EOI); it is looked
    // for near the end, where data a camera appends after it may also be.
    const qint64 tail = std::min<qint64>(source.size() - scan, 1 << 20);
    const auto end = source.read(source.size() - tail, tail);
    if (!end || !end->contains("\xff\xd9"))
        return refused(damaged());

    // Photoshop's resources: where each APP13 segment's part starts in the
    // file and in the resources joined.
    std::vector<std::pair<qint64, qint64>> resources;
    QByteArray joined;
    for (const Segment &s : segments) {
        const qint64 dataStart = s.offset + 4;
        if (s.marker == 0xe0 && s.data.startsWith(QByteArray("JFIF\0", 5)) && s.data.size() >= 14) {
            ++plan.places;
            if (!target.whole())
                return refused(QStringLiteral("questo file JPEG richiede un numero intero di dpi"));
            const int unit = u8(s.data, 7);
            if (unit == 1 && u16(s.data, 8, true) == target.wholeDpi() && u16(s.data, 10, true) == target.wholeDpi()) {
                ++plan.placesSaying;
                continue;
            }
            QByteArray density(1, char(1));
            density += of16(std::uint16_t(target.wholeDpi()), true) + of16(std::uint16_t(target.wholeDpi()), true);
            plan.changes.push_back({dataStart + 7, 5, density});
        } else if (s.marker == 0xe1 && s.data.startsWith(exifSignature)) {
            ++plan.places;
            BytesSource exif(s.data.mid(exifSignature.size()));
            const IfdPlan ifd = planIfdResolution(exif, target);
            if (!ifd.refusal.isEmpty())
                return refused(QStringLiteral("i dati EXIF del file sono danneggiati"));
            if (ifd.saying) {
                ++plan.placesSaying;
                continue;
            }
            const qint64 grown = growth(ifd.changes);
            if (grown != 0) {
                if (s.data.size() + 2 + grown > 0xffff)
                    return refused(QStringLiteral("i dati EXIF del file sono troppo grandi per aggiungervi la risoluzione"));
                plan.changes.push_back({s.offset + 2, 2, of16(std::uint16_t(s.data.size() + 2 + grown), true)});
            }
            addMoved(plan.changes, ifd.changes, dataStart + exifSignature.size());
        } else if (s.marker == 0xe1 && s.data.startsWith(xmpSignature)) {
            ++plan.places;
            const XmpPlan xmp = planXmp(s.data.mid(xmpSignature.size()), target);
            if (!xmp.refusal.isEmpty())
                return refused(xmp.refusal);
            if (xmp.saying) {
                ++plan.placesSaying;
                continue;
            }
            const auto segment = segmentBytes(0xe1, xmpSignature + xmp.packet);
            if (!segment)
                return refused(QStringLiteral("i dati XMP del file sono troppo grandi per aggiungervi la risoluzione"));
            plan.changes.push_back({s.offset, 4 + s.data.size(), *segment});
        } else if (s.marker == 0xed && s.data.startsWith(photoshopSignature)) {
            resources.push_back({dataStart + photoshopSignature.size(), joined.size()});
            joined += s.data.mid(photoshopSignature.size());
        }
    }
    // Photoshop's resources run on from one APP13 segment to the next; the
    // first resolution record among them counts, as for the reader. Its two
    // resolutions are patched where their bytes lie, in one segment or two.
    if (const auto record = containers::resolutionInfoOffset(joined)) {
        ++plan.places;
        const auto fixed = fixedOf(target);
        if (!fixed)
            return refused(photoshopLimit());
        if (recordSays(joined.mid(*record, 16), target)) {
            ++plan.placesSaying;
        } else {
            for (const Change &change : recordChanges(*fixed)) {
                for (qint64 i = 0; i < change.removed; ++i) {
                    // The segment holding this byte of the joined resources.
                    const qint64 at = *record + change.offset + i;
                    const auto piece = std::prev(std::upper_bound(
                        resources.begin(), resources.end(), at,
                        [](qint64 offset, const std::pair<qint64, qint64> &p) { return offset < p.second; }));
                    plan.changes.push_back({piece->first + at - piece->second, 1, change.inserted.mid(i, 1)});
                }
            }
        }
    }
    if (plan.places == 0) {
        // Nothing declares a resolution: a JFIF segment right after the
        // start marker, or for a value that is not a whole dpi, EXIF data
        // there instead.
        QByteArray segment;
        if (target.whole()) {
            QByteArray jfif("JFIF\0\x01\x02\x01", 8);
            jfif += of16(std::uint16_t(target.wholeDpi()), true) + of16(std::uint16_t(target.wholeDpi()), true);
            jfif += QByteArray(2, '\0');
            segment = *segmentBytes(0xe0, jfif);
        } else {
            segment = *segmentBytes(0xe1, exifSignature + minimalExif(target));
        }
        plan.changes.push_back({2, 0, segment});
        plan.placesAdded = 1;
    }
    sortChanges(plan.changes);
    return plan;
}

// ---- PNG ----

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk = of32(std::uint32_t(data.size()), true) + type + data;
    const QByteArray checked = type + data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(checked.constData()),
                            static_cast<uInt>(checked.size()));
    return chunk + of32(std::uint32_t(crc), true);
}

std::optional<QByteArray> inflated(const QByteArray &compressed)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    QByteArray out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out.size() > (64 << 20))
            status = Z_MEM_ERROR;
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return std::nullopt;
    out.resize(qsizetype(size));
    return out;
}

// EXIF or XMP data in a PNG text chunk as ImageMagick writes it (and Exiv2
// reads it): keyword "Raw profile type exif", "... APP1" or "... xmp", and
// a text of a newline, the profile's name, its length in bytes and then the
// bytes in hexadecimal, 72 digits to a line.
struct RawProfile
{
    QByteArray name;
    QByteArray data;
};

std::optional<RawProfile> rawProfileOf(const QByteArray &text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == '\n')
        ++at;
    const qsizetype nameEnd = text.indexOf('\n', at);
    if (nameEnd < 0)
        return std::nullopt;
    RawProfile profile;
    profile.name = text.mid(at, nameEnd - at);
    const qsizetype lengthEnd = text.indexOf('\n', nameEnd + 1);
    bool ok = false;
    const qint64 length = text.mid(nameEnd + 1, lengthEnd - nameEnd - 1).trimmed().toLongLong(&ok);
    if (lengthEnd < 0 || !ok || length < 0 || length > text.size())
        return std::nullopt;
    QByteArray digits;
    for (qsizetype i = lengthEnd + 1; i < text.size() && digits.size() < length * 2; ++i) {
        if (std::isxdigit(static_cast<unsigned char>(text[i])))
            digits += text[i];
        else if (!std::isspace(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    }
    if (digits.size() != length * 2)
        return std::nullopt;
    profile.data = QByteArray::fromHex(digits);
    return profile;
}

QByteArray rawProfileText(const RawProfile &profile)
{
    QByteArray text = "\n" + profile.name + "\n" + QByteArray::number(profile.data.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = profile.data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 72)
        text += hex.mid(i, 72) + "\n";
    return text;
}

// The text of a tEXt, zTXt or iTXt chunk, and where it starts; empty when
// the chunk is broken.
struct TextChunk
{
    QByteArray keyword;
    QByteArray head; // everything before the text, iTXt's compression flag cleared
    QByteArray text;
};

std::optional<TextChunk> textChunkOf(const QByteArray &type, const QByteArray &data)
{
    TextChunk chunk;
    const qsizetype keywordEnd = data.indexOf('\0');
    if (keywordEnd < 0)
        return std::nullopt;
    chunk.keyword = data.left(keywordEnd);
    if (type == "tEXt") {
        chunk.head = data.left(keywordEnd + 1);
        chunk.text = data.mid(keywordEnd + 1);
    } else if (type == "zTXt") {
        const auto text = data.size() > keywordEnd + 1 ? inflated(data.mid(keywordEnd + 2)) : std::nullopt;
        if (!text)
            return std::nullopt;
        chunk.head = data.left(keywordEnd + 2);
        chunk.text = *text;
    } else {
        // keyword, compression flag and method, language, translated keyword, text
        const qsizetype language = keywordEnd + 3;
        const qsizetype translated = language <= data.size() ? data.indexOf('\0', language) : -1;
        const qsizetype textStart = translated < 0 ? -1 : data.indexOf('\0', translated + 1);
        if (textStart < 0)
            return std::nullopt;
        std::optional<QByteArray> text = data.mid(textStart + 1);
        if (data[keywordEnd + 1] != '\0')
            text = inflated(*text);
        if (!text)
            return std::nullopt;
        chunk.head = data.left(textStart + 1);
        chunk.head[keywordEnd + 1] = '\0'; // written uncompressed, as most writers do
        chunk.head[keywordEnd + 2] = '\0';
        chunk.text = *text;
    }
    return chunk;
}

// The chunk's data with a new text, compressed again in a zTXt.
std::optional<QByteArray> withText(const QByteArray &type, const TextChunk &chunk, const QByteArray &text)
{
    if (type != "zTXt")
        return chunk.head + text;
    const auto compressed = deflated(text);
    if (!compressed)
        return std::nullopt;
    return chunk.head + *compressed;
}

Plan planPng(Source &source, const Target &target)
{
    Plan plan;
    const double perMetre = target.dpi() / resolution::metresPerInch;
    const auto count = static_cast<std::uint32_t>(std::round(perMetre));
    const DotsPerInch value = target.dotsPerInch();
    const auto physSays = [&](const QByteArray &data) {
        return u8(data, 8) == 1
               && resolution::fromWholeCount(u32(data, 0, true), resolution::metresPerInch) == value
               && resolution::fromWholeCount(u32(data, 4, true), resolution::metresPerInch) == value;
    };
    const bool countHolds = resolution::fromWholeCount(count, resolution::metresPerInch) == value;
    QByteArray physData = of32(count, true) + of32(count, true) + QByteArray(1, char(1));

    qint64 at = 8;
    qint64 firstImageData = -1;
    bool physBeforeImageData = false;
    bool ended = false;
    bool first = true;
    while (!ended) {
        const auto head = source.read(at, 8);
        if (!head)
            return refused(damaged());
        const std::uint32_t length = u32(*head, 0, true);
        const QByteArray type = head->mid(4, 4);
        if (length > 0x7fffffffu || at + 12 + qint64(length) > source.size() || (first && type != "IHDR"))
            return refused(damaged());
        first = false;
        const qint64 next = at + 12 + length;
        const bool metadata = type == "eXIf" || type == "iTXt" || type == "tEXt" || type == "zTXt";
        if (metadata && length > metadataLimit)
            return refused(tooMuchMetadata());
        if (type == "IEND") {
            ended = true;
        } else if (type == "IDAT") {
            if (firstImageData < 0)
                firstImageData = at;
        } else if (type == "pHYs" && length == 9) {
            const QByteArray data = *source.read(at + 8, 9);
            ++plan.places;
            physBeforeImageData |= firstImageData < 0;
            if (physSays(data)) {
                ++plan.placesSaying;
            } else {
                if (!countHolds)
                    return refused(QStringLiteral("un file PNG non può contenere esattamente questa risoluzione"));
                plan.changes.push_back({at, 12 + length, pngChunk(type, physData)});
            }
        } else if (type == "eXIf") {
            ++plan.places;
            const QByteArray data = *source.read(at + 8, length);
            BytesSource exif(data);
            const IfdPlan ifd = planIfdResolution(exif, target);
            if (!ifd.refusal.isEmpty())
                return refused(QStringLiteral("i dati EXIF del file sono danneggiati"));
            if (ifd.saying)
                ++plan.placesSaying;
            else
                plan.changes.push_back({at, 12 + length, pngChunk(type, applied(data, ifd.changes))});
        } else if (type == "iTXt" || type == "tEXt" || type == "zTXt") {
            // Only the keyword is needed to tell a text from metadata.
            const auto keyword = source.read(at + 8, std::min<qint64>(length, 80));
            if (!keyword)
                return refused(damaged());
            const QByteArray name = keyword->left(keyword->indexOf('\0'));
            const bool xmpPacket = type == "iTXt" && name == "XML:com.adobe.xmp";
            const bool raw = name == "Raw profile type exif" || name == "Raw profile type APP1"
                             || name == "Raw profile type xmp";
            if (xmpPacket || raw) {
                ++plan.places;
                const QByteArray data = *source.read(at + 8, length);
                const auto chunk = textChunkOf(type, data);
                const auto profile = chunk && raw ? rawProfileOf(chunk->text) : std::nullopt;
                if (!chunk || (raw && !profile))
                    return refused(QStringLiteral("i metadati del file sono danneggiati"));
                std::optional<QByteArray> newText;
                if (name == "Raw profile type xmp" || xmpPacket) {
                    const XmpPlan xmp = planXmp(raw ? profile->data : chunk->text, target);
                    if (!xmp.refusal.isEmpty())
                        return refused(xmp.refusal);
                    if (!xmp.saying)
                        newText = raw ? rawProfileText({profile->name, xmp.packet}) : xmp.packet;
                } else {
                    // The TIFF structure follows an "Exif\0\0" signature.
                    const qsizetype signature = profile->data.indexOf(exifSignature);
                    const qsizetype start = signature < 0 ? -1 : signature + exifSignature.size();
                    BytesSource exif(start < 0 ? QByteArray() : profile->data.mid(start));
                    const IfdPlan ifd = planIfdResolution(exif, target);
                    if (start < 0 || !ifd.refusal.isEmpty())
                        return refused(QStringLiteral("i dati EXIF del file sono danneggiati"));
                    if (!ifd.saying) {
                        const QByteArray tiff = applied(profile->data.mid(start), ifd.changes);
                        newText = rawProfileText({profile->name, profile->data.left(start) + tiff});
                    }
                }
                if (!newText) {
                    ++plan.placesSaying;
                } else {
                    const auto newData = withText(type, *chunk, *newText);
                    if (!newData)
                        return refused(QStringLiteral("i metadati del file sono danneggiati"));
                    plan.changes.push_back({at, 12 + length, pngChunk(type, *newData)});
                }
            }
        }
        at = next;
    }
    if (firstImageData < 0)
        return refused(damaged());
    if (!physBeforeImageData) {
        if (!countHolds)
            return refused(QStringLiteral("un file PNG non può contenere esattamente questa risoluzione"));
        plan.changes.push_back({firstImageData, 0, pngChunk("pHYs", physData)});
        plan.placesAdded = 1;
    }
    sortChanges(plan.changes);
    return plan;
}

// ---- TIFF ----

Plan planTiff(Source &source, const Target &target)
{
    Plan plan;
    if (source.read(2, 2) == QByteArray("+\0", 2) || source.read(2, 2) == QByteArray("\0+", 2))
        return refused(QStringLiteral("i file BigTIFF non sono modificabili"));
    const IfdPlan ifd = planIfdResolution(source, target);
    if (!ifd.refusal.isEmpty())
        return refused(damaged());
    plan.places = 1;
    plan.placesSaying = ifd.saying ? 1 : 0;
    plan.changes = ifd.changes;
    return plan;
}

// ---- BMP ----

Plan planBmp(Source &source, const Target &target)
{
    Plan plan;
    const auto header = source.read(0, 18);
    if (!header)
        return refused(damaged());
    const std::uint32_t infoSize = u32(*header, 14, false);
    if (infoSize == 12)
        return refused(QStringLiteral("i file BMP di OS/2 non hanno un campo per la risoluzione"));
    const auto info = infoSize >= 40 ? source.read(14, 40) : std::nullopt;
    if (infoSize < 40)
        return refused(QStringLiteral("questo file BMP non ha un campo per la risoluzione"));
    if (!info)
        return refused(damaged());
    // Uncompressed rows: the file must hold them all.
    const qint64 width = std::int32_t(u32(*info, 4, false));
    const qint64 height = std::abs(qint64(std::int32_t(u32(*info, 8, false))));
    const int bits = u16(*info, 14, false);
    const std::uint32_t compression = u32(*info, 16, false);
    if (compression == 0 || compression == 3) {
        const qint64 row = (width * bits + 31) / 32 * 4;
        const qint64 room = source.size() - qint64(u32(*header, 10, false));
        if (width <= 0 || room < 0 || (row > 0 && height > room / row))
            return refused(damaged());
    }
    plan.places = 1;
    const DotsPerInch value = target.dotsPerInch();
    const auto says = [&](std::uint32_t perMetre) {
        return perMetre <= 0x7fffffff && resolution::fromWholeCount(perMetre, resolution::metresPerInch) == value;
    };
    if (says(u32(*info, 24, false)) && says(u32(*info, 28, false))) {
        plan.placesSaying = 1;
        return plan;
    }
    const auto count = static_cast<std::uint32_t>(std::round(target.dpi() / resolution::metresPerInch));
    if (resolution::fromWholeCount(count, resolution::metresPerInch) != value)
        return refused(QStringLiteral("un file BMP non può contenere esattamente questa risoluzione"));
    plan.changes.push_back({38, 8, of32(count, false) + of32(count, false)});
    return plan;
}

// ---- Photoshop (PSD, PSB) ----

// The image resources section is rewritten when a resource changes size
// (EXIF given new tags, XMP serialised anew, a resolution record added);
// what follows it is found through lengths only, never absolute offsets,
// so it is copied as it is.
Plan planPsd(Source &source, const Target &target)
{
    Plan plan;
    const auto header = source.read(0, 30);
    if (!header)
        return refused(damaged());
    const qint64 sectionLengthAt = 30 + qint64(u32(*header, 26, true));
    const auto lengthBytes = source.read(sectionLengthAt, 4);
    if (!lengthBytes)
        return refused(damaged());
    const qint64 blockStart = sectionLengthAt + 4;
    if (u32(*lengthBytes, 0, true) > metadataLimit)
        return refused(tooMuchMetadata());
    const auto block = source.read(blockStart, u32(*lengthBytes, 0, true));
    if (!block || blockStart + block->size() + 4 > source.size())
        return refused(damaged());
    const auto fixed = fixedOf(target);
    std::vector<Change> inBlock;
    // The first resolution record, as the reader finds it.
    const auto record = containers::resolutionInfoOffset(*block);
    if (record) {
        ++plan.places;
        if (!fixed)
            return refused(photoshopLimit());
        if (recordSays(block->mid(*record, 16), target))
            ++plan.placesSaying;
        else
            addMoved(inBlock, recordChanges(*fixed), *record);
    }
    for (const Resource &r : resourcesOf(*block)) {
        const QByteArray data = block->mid(r.dataStart, r.size);
        std::optional<QByteArray> newData;
        if (r.id == exifResource) {
            ++plan.places;
            BytesSource exif(data);
            const IfdPlan ifd = planIfdResolution(exif, target);
            if (!ifd.refusal.isEmpty())
                return refused(QStringLiteral("i dati EXIF del file sono danneggiati"));
            if (ifd.saying)
                ++plan.placesSaying;
            else
                newData = applied(data, ifd.changes);
        } else if (r.id == xmpResource) {
            ++plan.places;
            const XmpPlan xmp = planXmp(data, target);
            if (!xmp.refusal.isEmpty())
                return refused(xmp.refusal);
            if (xmp.saying)
                ++plan.placesSaying;
            else
                newData = xmp.packet;
        }
        if (newData) {
            // The resource anew: its header up to the size, then size, data, padding.
            QByteArray resource = block->mid(r.start, r.dataStart - 4 - r.start);
            resource += of32(std::uint32_t(newData->size()), true) + *newData;
            if (newData->size() & 1)
                resource += '\0';
            inBlock.push_back({r.start, r.end - r.start, resource});
        }
    }
    if (!record) {
        if (!fixed)
            return refused(photoshopLimit());
        QByteArray resource("8BIM", 4);
        resource += of16(resolutionInfo, true) + QByteArray(2, '\0') + of32(16, true);
        resource += of32(*fixed, true) + of16(1, true) + of16(1, true) + of32(*fixed, true) + of16(1, true)
                    + of16(1, true);
        const qint64 end = resourcesOf(*block).empty() ? 0 : resourcesOf(*block).back().end;
        inBlock.push_back({std::min<qint64>(end, block->size()), 0, resource});
        plan.placesAdded = 1;
    }
    const qint64 grown = growth(inBlock);
    if (grown != 0) {
        const qint64 length = block->size() + grown;
        if (length > 0xffffffffLL)
            return refused(damaged());
        plan.changes.push_back({sectionLengthAt, 4, of32(std::uint32_t(length), true)});
    }
    sortChanges(inBlock);
    addMoved(plan.changes, inBlock, blockStart);
    return plan;
}

// ---- WebP ----

// Only a WebP that already carries EXIF or XMP (the extended format's
// "EXIF" and "XMP " chunks, which Exiv2 reads) can say a resolution: the
// format has no field of its own, and adding a chunk to a simple WebP would
// mean turning it into the extended format. The chunks are replaced whole and
// the RIFF header's length follows; nothing in a WebP points at an offset.
Plan planWebp(Source &source, const Target &target)
{
    Plan plan;
    const auto header = source.read(0, 12);
    const qint64 end = header ? 8 + qint64(u32(*header, 4, false)) : 0;
    if (!header || end > source.size() || end < 12)
        return refused(damaged());
    std::vector<Change> changes;
    for (qint64 at = 12; at < end;) {
        const auto head = source.read(at, 8);
        const qint64 size = head ? qint64(u32(*head, 4, false)) : 0;
        const qint64 next = at + 8 + size + (size & 1);
        if (!head || at + 8 + size > end)
            return refused(damaged());
        const QByteArray type = head->left(4);
        if ((type == "EXIF" || type == "XMP ") && size > metadataLimit)
            return refused(tooMuchMetadata());
        std::optional<QByteArray> payload;
        if (type == "EXIF") {
            ++plan.places;
            const QByteArray data = *source.read(at + 8, size);
            const qsizetype start = data.startsWith(exifSignature) ? exifSignature.size() : 0;
            BytesSource exif(data.mid(start));
            const IfdPlan ifd = planIfdResolution(exif, target);
            if (!ifd.refusal.isEmpty())
                return refused(QStringLiteral("i dati EXIF del file sono danneggiati"));
            if (ifd.saying)
                ++plan.placesSaying;
            else
                payload = data.left(start) + applied(data.mid(start), ifd.changes);
        } else if (type == "XMP ") {
            ++plan.places;
            const XmpPlan xmp = planXmp(*source.read(at + 8, size), target);
            if (!xmp.refusal.isEmpty())
                return refused(xmp.refusal);
            if (xmp.saying)
                ++plan.placesSaying;
            else
                payload = xmp.packet;
        }
        if (payload) {
            QByteArray chunk = type + of32(std::uint32_t(payload->size()), false) + *payload;
            if (payload->size() & 1)
                chunk += '\0';
            changes.push_back({at, std::min(next, end) - at, chunk});
        }
        at = next;
    }
    if (plan.places == 0)
        return refused(QStringLiteral("questo file WebP non ha dati EXIF o XMP in cui scrivere la risoluzione"));
    const qint64 grown = growth(changes);
    if (grown != 0) {
        if (end - 8 + grown > 0xffffffffLL)
            return refused(damaged());
        plan.changes.push_back({4, 4, of32(std::uint32_t(end - 8 + grown), false)});
    }
    plan.changes.insert(plan.changes.end(), changes.begin(), changes.end());
    return plan;
}

} // namespace

Plan planFor(Source &source, const Target &target)
{
    const auto signature = source.read(0, std::min<qint64>(source.size(), 12)).value_or(QByteArray());
    if (signature.startsWith("\xff\xd8\xff"))
        return planJpeg(source, target);
    if (signature.startsWith("\x89PNG\r\n\x1a\n"))
        return planPng(source, target);
    if (signature.startsWith("II*\0") || signature.startsWith(QByteArray("MM\0*", 4))
        || signature.startsWith("II+\0") || signature.startsWith(QByteArray("MM\0+", 4)))
        return planTiff(source, target);
    if (signature.startsWith("BM"))
        return planBmp(source, target);
    if (signature.startsWith("8BPS"))
        return planPsd(source, target);
    if (signature.startsWith("RIFF") && signature.mid(8, 4) == "WEBP")
        return planWebp(source, target);
    Plan plan;
    if (signature.startsWith("GIF8"))
        plan.refusal = QStringLiteral("i file GIF non hanno un campo per la risoluzione");
    else
        plan.refusal = QStringLiteral("il file non è un'immagine di un tipo modificabile");
    return plan;
}

} // namespace dimvaro::imagewrite
