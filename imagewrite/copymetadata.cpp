// EXIF and XMP made true of a copy, and the segments and chunks that carry
// them, walked through the containers the reader and the writer share.
#include "copymetadata.h"

#include "containers/bytesource.h"
#include "containers/jpegsegments.h"
#include "containers/pngchunks.h"
#include "containers/tiffdirectory.h"
#include "imageheader.h"
#include "plan.h"
#include "pngtext.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cctype>
#include <exception>

namespace dimvaro::imagewrite {

namespace {

using containers::BytesSource;
using containers::TiffByteOrder;
using containers::TiffEntry;

constexpr std::uint16_t tagImageWidth = 256;
constexpr std::uint16_t tagImageLength = 257;
constexpr std::uint16_t tagOrientation = 274;
constexpr std::uint16_t tagExifDirectory = 34665;
constexpr std::uint16_t tagPixelXDimension = 0xA002;
constexpr std::uint16_t tagPixelYDimension = 0xA003;

// A 16-bit value is written in place in the file's byte order. The caller makes sure `at` + 2 lies
// within `bytes`.
void put16(QByteArray &bytes, qint64 at, std::uint16_t value, const TiffByteOrder &order)
{
    if (order.bigEndian)
        qToBigEndian(value, bytes.data() + at);
    else
        qToLittleEndian(value, bytes.data() + at);
}

void put32(QByteArray &bytes, qint64 at, std::uint32_t value, const TiffByteOrder &order)
{
    if (order.bigEndian)
        qToBigEndian(value, bytes.data() + at);
    else
        qToLittleEndian(value, bytes.data() + at);
}

// A SHORT or LONG entry of one value made to hold `value`, inside the
// entry; a SHORT too small for it becomes a LONG. Other entries stay.
void setNumber(QByteArray &bytes, const TiffEntry &entry, std::uint32_t value, const TiffByteOrder &order)
{
    // Arrays, rationals and every other type are left as they are. Only a single inline number can
    // be overwritten without moving any data.
    if (entry.count != 1 || (entry.type != containers::tiffShort && entry.type != containers::tiffLong))
        return;
    if (entry.type == containers::tiffShort && value <= 0xffff) {
        // A SHORT sits in the first two bytes of the four-byte value field. The other two are
        // zeroed so that no stale bytes remain.
        put16(bytes, entry.position + 8, std::uint16_t(value), order);
        put16(bytes, entry.position + 10, 0, order);
        return;
    }
    // The type at entry offset 2 is changed to LONG, and all four field bytes take the value. For
    // example, a width of 70000 in a SHORT entry becomes a LONG.
    put16(bytes, entry.position + 2, containers::tiffLong, order);
    put32(bytes, entry.position + 8, value, order);
}

// The length field counts its own two bytes plus the data. Callers keep the data at 0xffff − 2
// bytes or less, since a larger length would wrap in the 16-bit field.
QByteArray segmentOf(int marker, const QByteArray &data)
{
    QByteArray segment;
    segment += char(0xff);
    segment += char(marker);
    segment += bigEndianBytes(quint16(data.size() + 2));
    segment += data;
    return segment;
}

// False when the segment is shorter than `start` or its bytes cannot be read, so a truncated
// segment is never matched.
bool startsWithData(BytesSource &source, const containers::JpegSegment &segment, QByteArrayView start)
{
    if (segment.dataLength < start.size())
        return false;
    const auto data = source.read(segment.dataOffset(), start.size());
    return data && QByteArrayView(*data) == start;
}

bool isMpf(BytesSource &source, const containers::JpegSegment &segment)
{
    return segment.marker == 0xE2 && startsWithData(source, segment, QByteArrayView("MPF\0", 4));
}

bool isAdobe(BytesSource &source, const containers::JpegSegment &segment)
{
    return segment.marker == 0xEE && startsWithData(source, segment, "Adobe");
}

// The signature is 29 bytes, including its closing NUL, which the explicit length keeps.
const QByteArray xmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

// The value of an XMP property, as an element or an attribute, replaced;
// false where the packet has it neither way or in a shape not edited here.
bool replaceProperty(QByteArray &packet, const QByteArray &name, const QByteArray &value)
{
    // First the element form, <name>value</name>. Only the text between the tags is replaced, and
    // an element with no closing tag is refused.
    const qsizetype element = packet.indexOf("<" + name + ">");
    if (element >= 0) {
        const qsizetype from = element + name.size() + 2;
        const qsizetype to = packet.indexOf("</" + name + ">", from);
        if (to < 0)
            return false;
        packet.replace(from, to - from, value);
        return true;
    }
    // Then the attribute form, name = "value". A match counts only when whitespace comes before
    // it, so a longer name ending in the same text is passed over. Whitespace is allowed around
    // the equals sign.
    for (qsizetype at = 0; (at = packet.indexOf(name, at)) >= 0; ++at) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(packet[at - 1])))
            continue;
        qsizetype equals = at + name.size();
        while (equals < packet.size() && std::isspace(static_cast<unsigned char>(packet[equals])))
            ++equals;
        if (equals >= packet.size() || packet[equals] != '=')
            continue;
        qsizetype quote = equals + 1;
        while (quote < packet.size() && std::isspace(static_cast<unsigned char>(packet[quote])))
            ++quote;
        // An attribute without a quote after the equals sign is refused rather than searched past.
        if (quote >= packet.size() || (packet[quote] != '"' && packet[quote] != '\''))
            return false;
        // The value ends at the next quote of the same kind, so an apostrophe inside a
        // double-quoted value does not end it.
        const qsizetype close = packet.indexOf(packet[quote], quote + 1);
        if (close < 0)
            return false;
        packet.replace(quote + 1, close - quote - 1, value);
        return true;
    }
    return false;
}

} // namespace

// The EXIF block is copied with IFD0's width, height and (when made upright) orientation rewritten
// in place. The PixelX/YDimension entries of the EXIF directory are rewritten too. Returns nullopt
// when the header, IFD0 or a present EXIF directory cannot be walked.
std::optional<QByteArray> exifForCopy(const QByteArray &tiff, const CopyFacts &facts)
{
    BytesSource source(tiff);
    const auto header = containers::tiffHeader(tiff);
    if (!header)
        return std::nullopt;
    const TiffByteOrder order = header->order;
    const auto ifd0 = containers::tiffDirectory(source, header->firstDirectory, order);
    if (!ifd0)
        return std::nullopt;
    QByteArray edited = tiff;
    const auto width = std::uint32_t(facts.width);
    const auto height = std::uint32_t(facts.height);
    if (const TiffEntry *e = ifd0->find(tagImageWidth))
        setNumber(edited, *e, width, order);
    if (const TiffEntry *e = ifd0->find(tagImageLength))
        setNumber(edited, *e, height, order);
    if (facts.upright) {
        if (const TiffEntry *e = ifd0->find(tagOrientation))
            setNumber(edited, *e, 1, order);
    }
    // An EXIF pointer that leads nowhere walkable refuses the whole block, rather than leaving the
    // dimensions there untouched.
    if (const TiffEntry *pointer = ifd0->find(tagExifDirectory)) {
        const auto at = containers::tiffUnsigned(*pointer, order);
        const auto exif = at ? containers::tiffDirectory(source, *at, order, containers::TiffLink::Skipped)
                             : std::nullopt;
        if (!exif)
            return std::nullopt;
        if (const TiffEntry *e = exif->find(tagPixelXDimension))
            setNumber(edited, *e, width, order);
        if (const TiffEntry *e = exif->find(tagPixelYDimension))
            setNumber(edited, *e, height, order);
    }
    // No IFD1: its thumbnail shows the whole image. Where it and what it
    // points at end the block, they are cut off.
    const qint64 link = ifd0->offset + 2 + qint64(ifd0->entries.size()) * 12;
    const std::uint32_t ifd1 = ifd0->next;
    // IFD1 is dropped by zeroing the link.
    put32(edited, link, 0, order);
    if (ifd1 != 0) {
        BytesSource unlinked(edited);
        const auto layout = containers::tiffLayout(unlinked);
        // The block is cut only when nothing still reachable lies at or past IFD1's offset, and
        // the layout has no loops. It keeps at least the 8 header bytes.
        if (layout && !layout->loops && layout->reach <= qint64(ifd1) && layout->reach < edited.size())
            edited.truncate(std::max<qint64>(layout->reach, 8));
    }
    return edited;
}

int exifOrientation(const QByteArray &tiff)
{
    BytesSource source(tiff);
    return exifOrientation(source);
}

// Any failure to read the header, IFD0 or the entry gives 1, as does any value outside 1 to 8.
int exifOrientation(containers::Source &source)
{
    const auto start = source.read(0, 8);
    const auto header = start ? containers::tiffHeader(*start) : std::nullopt;
    const auto ifd0 = header ? containers::tiffDirectory(source, header->firstDirectory, header->order)
                             : std::nullopt;
    const TiffEntry *entry = ifd0 ? ifd0->find(tagOrientation) : nullptr;
    const auto value = entry ? containers::tiffUnsigned(*entry, header->order) : std::nullopt;
    return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
}

QByteArray xmpForCopy(const QByteArray &packet, const CopyFacts &facts)
{
    // A byte-order mark or any NUL marks the packet as UTF-16, which the byte searches below
    // cannot edit.
    if (packet.startsWith("\xfe\xff") || packet.startsWith("\xff\xfe") || packet.contains('\0'))
        return packet; // UTF-16: left as it was
    QByteArray edited = packet;
    const QByteArray width = QByteArray::number(facts.width);
    const QByteArray height = QByteArray::number(facts.height);
    bool changed = false;
    // `|| changed` comes after the call, so that every property is replaced even once one already
    // has been.
    for (const auto &[name, value] :
         {std::pair{QByteArray("tiff:ImageWidth"), width}, std::pair{QByteArray("tiff:ImageLength"), height},
          std::pair{QByteArray("exif:PixelXDimension"), width}, std::pair{QByteArray("exif:PixelYDimension"), height}})
        changed = replaceProperty(edited, name, value) || changed;
    if (facts.upright)
        changed = replaceProperty(edited, "tiff:Orientation", "1") || changed;
    if (!changed)
        return packet;
    // Read back: the edit must leave a packet that parses, saying the sizes.
    setUpExiv2();
    try {
        // Both packets must parse and keep the same number of properties. Otherwise the edit
        // changed more than values, and the original packet is kept.
        Exiv2::XmpData before, after;
        if (Exiv2::XmpParser::decode(before, packet.toStdString()) != 0
            || Exiv2::XmpParser::decode(after, edited.toStdString()) != 0 || before.count() != after.count())
            return packet;
        const auto says = [&](const char *key, const QByteArray &value) {
            const auto datum = after.findKey(Exiv2::XmpKey(key));
            // A property the packet lacks is not counted against the edit.
            return datum == after.end() || datum->toString() == value.toStdString();
        };
        if (!says("Xmp.tiff.ImageWidth", width) || !says("Xmp.tiff.ImageLength", height)
            || !says("Xmp.exif.PixelXDimension", width) || !says("Xmp.exif.PixelYDimension", height)
            || (facts.upright && !says("Xmp.tiff.Orientation", "1")))
            return packet;
    } catch (const std::exception &) {
        return packet;
    }
    return edited;
}

// Rebuilds the JPEG's header segments up to Start of Scan, then appends the rest unchanged. MPF is
// dropped, and so is JFIF when asked. EXIF is rewritten for the copy, and XMP is edited.
JpegForCopy jpegForCopy(const QByteArray &jpeg, const JpegSegmentsForCopy &how)
{
    BytesSource source(jpeg);
    const auto walk = containers::jpegSegments(source);
    if (!walk || walk->segments.empty())
        return {{}, Refusal::Damaged};
    QByteArray out("\xff\xd8", 2);
    if (!how.inserted.empty()) {
        // Put in after the JFIF and Adobe segments, then edited with the rest.
        bool inserted = false;
        for (const containers::JpegSegment &s : walk->segments) {
            // The new segments go before the first segment that is neither JFIF nor Adobe. SOS
            // qualifies, so they always go in before the scan.
            if (!inserted && s.signature != containers::AppSignature::Jfif && !isAdobe(source, s)) {
                for (const QByteArray &segment : how.inserted)
                    out += segment;
                inserted = true;
            }
            if (s.marker == containers::jpegStartOfScan)
                break;
            // A segment that cannot be read adds nothing, rather than stopping the copy.
            out += source.read(s.offset, s.end() - s.offset).value_or(QByteArray());
        }
        // Everything from the SOS segment on, including the compressed data, is copied as it is.
        out += jpeg.mid(walk->segments.back().offset);
        JpegSegmentsForCopy rest = how;
        rest.inserted.clear();
        // The second pass has nothing left to insert, so it only edits, including the segments
        // just inserted.
        return jpegForCopy(out, rest);
    }
    for (const containers::JpegSegment &s : walk->segments) {
        if (s.marker == containers::jpegStartOfScan)
            break;
        // MPF is dropped because its offsets into the file would no longer hold once segments
        // change size.
        if ((s.signature == containers::AppSignature::Jfif && how.withoutJfif) || isMpf(source, s))
            continue;
        const QByteArray whole = source.read(s.offset, s.end() - s.offset).value_or(QByteArray());
        if (s.signature == containers::AppSignature::Exif) {
            // The payload is the segment's bytes from its payload offset on, past the signature.
            const QByteArray payload = whole.mid(s.payloadOffset() - s.offset);
            const auto exif = exifForCopy(payload, how.facts);
            if (!exif)
                return {{}, Refusal::DamagedExif};
            out += segmentOf(s.marker, QByteArray("Exif\0\0", 6) + *exif);
        } else if (s.signature == containers::AppSignature::Xmp) {
            const QByteArray payload = whole.mid(s.payloadOffset() - s.offset);
            const QByteArray xmp = xmpForCopy(payload, how.facts);
            // An edited XMP packet too large for one segment leaves the original segment in place.
            if (xmpSignature.size() + xmp.size() + 2 > 0xffff)
                out += whole;
            else
                out += segmentOf(s.marker, xmpSignature + xmp);
        } else {
            out += whole;
        }
    }
    out += jpeg.mid(walk->segments.back().offset);
    return {out, std::nullopt};
}

// Only the metadata segments, APP0–APP15 and COM, are collected, without JFIF, Adobe and MPF. An
// unwalkable file gives none.
std::vector<QByteArray> carriedJpegSegments(const QByteArray &jpeg)
{
    BytesSource source(jpeg);
    const auto walk = containers::jpegSegments(source);
    std::vector<QByteArray> carried;
    if (!walk)
        return carried;
    for (const containers::JpegSegment &s : walk->segments) {
        const bool metadata = (s.marker >= 0xE0 && s.marker <= 0xEF) || s.marker == 0xFE;
        if (!metadata || s.signature == containers::AppSignature::Jfif || isAdobe(source, s) || isMpf(source, s))
            continue;
        if (const auto whole = source.read(s.offset, s.end() - s.offset))
            carried.push_back(*whole);
    }
    return carried;
}

std::vector<QByteArray> jpegMetadataSegments(const QByteArray &exif, const QByteArray &xmp, const QByteArray &icc)
{
    std::vector<QByteArray> segments;
    // Each block goes in only if the segment's 16-bit length, which covers the data plus its 2
    // bytes, fits. Otherwise it is left out.
    if (!exif.isEmpty() && exif.size() + 6 + 2 <= 0xffff)
        segments.push_back(segmentOf(0xE1, QByteArray("Exif\0\0", 6) + exif));
    if (!xmp.isEmpty() && xmpSignature.size() + xmp.size() + 2 <= 0xffff)
        segments.push_back(segmentOf(0xE1, xmpSignature + xmp));
    // An ICC profile in pieces of at most 65519 bytes, each numbered.
    constexpr qsizetype piece = 0xffff - 2 - 14;
    const qsizetype count = (icc.size() + piece - 1) / piece;
    // The count is a single byte, so a profile needing 256 pieces or more is left out, and an
    // empty one gives none.
    if (count > 0 && count < 256) {
        for (qsizetype i = 0; i < count; ++i) {
            QByteArray data("ICC_PROFILE\0", 12);
            data += char(i + 1);
            data += char(count);
            data += icc.mid(i * piece, piece);
            segments.push_back(segmentOf(0xE2, data));
        }
    }
    return segments;
}

std::optional<QByteArray> pngWithMetadata(const QByteArray &png, const QByteArray &exif, const QByteArray &xmp)
{
    BytesSource source(png);
    // The walk stops at the first image data. The new chunks go before the last chunk it returns.
    const auto chunks = containers::pngChunks(source, containers::PngWalkEnd::FirstImageData);
    if (!chunks || chunks->empty())
        return std::nullopt;
    QByteArray added;
    if (!exif.isEmpty())
        added += pngChunk("eXIf", exif);
    if (!xmp.isEmpty())
        added += pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp);
    const qint64 at = chunks->back().offset;
    return png.left(at) + added + png.mid(at);
}

namespace {

constexpr std::uint16_t tagXmp = 700;
constexpr std::uint16_t tagInteroperability = 0xA005;
constexpr std::uint16_t tagMakerNote = 0x927C;

// A value's bytes from one byte order into the other, by its type.
QByteArray swappedValue(QByteArray value, std::uint16_t type)
{
    int unit = containers::tiffTypeSize(type);
    if (type == containers::tiffRational || type == containers::tiffSignedRational)
        unit = 4; // two LONGs
    if (unit <= 1)
        return value;
    for (qsizetype at = 0; at + unit <= value.size(); at += unit)
        std::reverse(value.begin() + at, value.begin() + at + unit);
    return value;
}

QByteArray of16(std::uint16_t v, const TiffByteOrder &o)
{
    return o.bigEndian ? bigEndianBytes(v) : littleEndianBytes(v);
}

QByteArray of32(std::uint32_t v, const TiffByteOrder &o)
{
    return o.bigEndian ? bigEndianBytes(v) : littleEndianBytes(v);
}

struct NewEntry
{
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    QByteArray value; // whole, in the file's byte order
};

} // namespace

// Gives an empty array on any failure to find or read the XMP tag in IFD0.
QByteArray tiffXmp(const QByteArray &tiff)
{
    BytesSource source(tiff);
    const auto header = containers::tiffHeader(tiff);
    const auto ifd0 = header ? containers::tiffDirectory(source, header->firstDirectory, header->order) : std::nullopt;
    const TiffEntry *entry = ifd0 ? ifd0->find(tagXmp) : nullptr;
    return entry ? containers::tiffValue(source, *entry, header->order).value_or(QByteArray()) : QByteArray();
}

// Builds a new IFD0 that carries the EXIF directory taken from `exifFrom` and the XMP packet.
// Everything new is appended after the file, and the header is pointed at the new IFD0. The old
// IFD0 stays in place but is no longer reached.
std::optional<QByteArray> tiffWithMetadata(const QByteArray &tiff, const QByteArray &exifFrom, const QByteArray &xmp,
                                           const CopyFacts &facts)
{
    BytesSource target(tiff);
    const auto header = containers::tiffHeader(tiff);
    const auto ifd0 = header ? containers::tiffDirectory(target, header->firstDirectory, header->order) : std::nullopt;
    if (!ifd0)
        return std::nullopt;
    const TiffByteOrder order = header->order;

    // The EXIF directory's entries, their values in this file's byte order.
    std::vector<NewEntry> exif;
    BytesSource from(exifFrom);
    const auto theirHeader = containers::tiffHeader(exifFrom);
    const auto theirIfd0 = theirHeader ? containers::tiffDirectory(from, theirHeader->firstDirectory, theirHeader->order)
                                       : std::nullopt;
    const TiffEntry *pointer = theirIfd0 ? theirIfd0->find(tagExifDirectory) : nullptr;
    const auto at = pointer ? containers::tiffUnsigned(*pointer, theirHeader->order) : std::nullopt;
    const auto directory = at ? containers::tiffDirectory(from, *at, theirHeader->order, containers::TiffLink::Skipped)
                              : std::nullopt;
    for (const TiffEntry &e : directory ? directory->entries : std::vector<TiffEntry>()) {
        // Left out: the Interoperability and MakerNote entries, IFD-typed entries, unknown types,
        // and values over metadataLimit. Offsets inside these would point into the other file.
        if (e.tag == tagInteroperability || e.tag == tagMakerNote || e.type == containers::tiffIfd
            || containers::tiffTypeSize(e.type) == 0 || e.valueLength() > metadataLimit)
            continue;
        NewEntry entry{e.tag, e.type, e.count, {}};
        // The dimensions are made single LONGs with the copy's size, whatever type the source
        // used.
        if (e.tag == tagPixelXDimension || e.tag == tagPixelYDimension) {
            entry.type = containers::tiffLong;
            entry.count = 1;
            entry.value = of32(std::uint32_t(e.tag == tagPixelXDimension ? facts.width : facts.height), order);
        } else {
            const auto value = containers::tiffValue(from, e, theirHeader->order);
            if (!value)
                continue;
            entry.value = theirHeader->order.bigEndian == order.bigEndian ? *value : swappedValue(*value, e.type);
        }
        exif.push_back(entry);
    }
    // With nothing to add, the file is returned unchanged.
    if (exif.empty() && xmp.isEmpty())
        return tiff;
    // TIFF directories list their tags in ascending order.
    std::sort(exif.begin(), exif.end(), [](const NewEntry &a, const NewEntry &b) { return a.tag < b.tag; });

    // Appended, each piece at an even offset: the EXIF values, the EXIF
    // directory, the XMP packet, then the new first directory.
    QByteArray out = tiff;
    // Pads to an even length and returns where the next piece will start.
    const auto align = [&out] {
        if (out.size() % 2)
            out += '\0';
        return qint64(out.size());
    };
    // A value of four bytes or fewer goes inline, padded with zeros. A longer one is appended and
    // its offset is stored in its place.
    const auto field = [&](const NewEntry &e) {
        if (e.value.size() <= 4)
            return e.value + QByteArray(4 - e.value.size(), '\0');
        const qint64 offset = align();
        out += e.value;
        return of32(std::uint32_t(offset), order);
    };
    const auto entryBytes = [&](const NewEntry &e, const QByteArray &value4) {
        return of16(e.tag, order) + of16(e.type, order) + of32(e.count, order) + value4;
    };
    std::vector<NewEntry> first;
    for (const TiffEntry &e : ifd0->entries) {
        if (e.tag != tagExifDirectory && e.tag != tagXmp)
            first.push_back({e.tag, e.type, e.count, QByteArray(e.field, 4)}); // as stored, offsets and all
    }
    if (!exif.empty()) {
        std::vector<QByteArray> fields;
        for (const NewEntry &e : exif)
            fields.push_back(field(e));
        const qint64 directoryAt = align();
        out += of16(std::uint16_t(exif.size()), order);
        for (size_t i = 0; i < exif.size(); ++i)
            out += entryBytes(exif[i], fields[i]);
        // The EXIF directory links to no further directory.
        out += of32(0, order);
        first.push_back({tagExifDirectory, containers::tiffLong, 1, of32(std::uint32_t(directoryAt), order)});
    }
    if (!xmp.isEmpty()) {
        const NewEntry packet{tagXmp, containers::tiffByte, std::uint32_t(xmp.size()), xmp};
        // The packet's bytes are appended through `field`, and the entry holds their offset.
        first.push_back({tagXmp, containers::tiffByte, std::uint32_t(xmp.size()), field(packet)});
    }
    std::sort(first.begin(), first.end(), [](const NewEntry &a, const NewEntry &b) { return a.tag < b.tag; });
    const qint64 firstAt = align();
    out += of16(std::uint16_t(first.size()), order);
    for (const NewEntry &e : first)
        out += entryBytes(e, e.value);
    // The new IFD0 keeps the old one's link, so any IFD1 stays reachable.
    out += of32(ifd0->next, order);
    // Every offset must fit in 32 bits, and the entry count in 16.
    if (out.size() > 0xffffffffLL || first.size() > 0xffff)
        return std::nullopt;
    // The header's first-directory offset at byte 4 is changed last, making the new IFD0 the one
    // that is read.
    put32(out, 4, std::uint32_t(firstAt), order);
    return out;
}

} // namespace dimvaro::imagewrite
