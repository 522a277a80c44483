// The resolution in a JPEG file: the JFIF density, EXIF and XMP in APP1
// segments, Photoshop's record in APP13 segments; a JFIF segment (or EXIF,
// for a value with decimals) added where none of them is there.
#include "places.h"
#include "tiffifd.h"
#include "xmppacket.h"

#include "photoshop.h"

#include <algorithm>
#include <iterator>

namespace dimvaro::imagewrite {

namespace {

struct Segment
{
    qint64 offset = 0; // of the marker
    int marker = 0;
    QByteArray data;   // after the length
};

const QByteArray exifSignature("Exif\0\0", 6);
const QByteArray xmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray photoshopSignature("Photoshop 3.0\0", 14);

quint8 byteAt(const QByteArray &b, qsizetype i)
{
    return static_cast<quint8>(b[i]);
}

quint16 big16(const QByteArray &b, qsizetype i)
{
    return qFromBigEndian<quint16>(b.constData() + i);
}

std::optional<QByteArray> segmentBytes(int marker, const QByteArray &data)
{
    if (data.size() + 2 > 0xffff)
        return std::nullopt;
    QByteArray segment;
    segment += char(0xff);
    segment += char(marker);
    segment += bigEndianBytes(quint16(data.size() + 2));
    segment += data;
    return segment;
}

// The segments before the first scan, and where that scan starts; empty
// when the file is damaged.
std::optional<std::pair<std::vector<Segment>, qint64>> segmentsOf(Source &source)
{
    std::vector<Segment> segments;
    qint64 at = 2;
    while (true) {
        const auto marker = source.read(at, 2);
        if (!marker || byteAt(*marker, 0) != 0xff)
            return std::nullopt;
        const int code = byteAt(*marker, 1);
        if (code == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7)) { // no length
            at += 2;
            continue;
        }
        if (code == 0x00 || code == 0xd8 || code == 0xd9)
            return std::nullopt;
        const auto length = source.read(at + 2, 2);
        const int size = length ? big16(*length, 0) : 0;
        const auto data = size >= 2 ? source.read(at + 4, size - 2) : std::nullopt;
        if (!data)
            return std::nullopt;
        if (code == 0xda)
            return std::pair{std::move(segments), at};
        segments.push_back({at, code, *data});
        at += 2 + size;
    }
}

} // namespace

Plan planJpeg(Source &source, const Target &target)
{
    const auto walked = segmentsOf(source);
    if (!walked)
        return refused(Refusal::Damaged);
    const auto &[segments, scan] = *walked;
    // A file cut short in its image data has no end marker (EOI); it is looked
    // for near the end, where data a camera appends after it may also be.
    const qint64 tail = std::min<qint64>(source.size() - scan, 1 << 20);
    const auto end = source.read(source.size() - tail, tail);
    if (!end || !end->contains("\xff\xd9"))
        return refused(Refusal::Damaged);

    Plan plan;
    // Photoshop's resources: where each APP13 segment's part starts in the
    // file and in the resources joined.
    std::vector<std::pair<qint64, qint64>> resources;
    QByteArray joined;
    for (const Segment &s : segments) {
        const qint64 dataStart = s.offset + 4;
        if (s.marker == 0xe0 && s.data.startsWith(QByteArray("JFIF\0", 5)) && s.data.size() >= 14) {
            if (!target.whole())
                return refused(Refusal::JpegNeedsWholeDpi);
            const bool saying = byteAt(s.data, 7) == 1 && big16(s.data, 8) == target.wholeDpi()
                                && big16(s.data, 10) == target.wholeDpi();
            plan.found(Place::Kind::Jfif, saying);
            if (!saying) {
                const QByteArray dpi = bigEndianBytes(quint16(target.wholeDpi()));
                plan.changes.push_back({dataStart + 7, 5, QByteArray(1, char(1)) + dpi + dpi});
            }
        } else if (s.marker == 0xe1 && s.data.startsWith(exifSignature)) {
            const Plan exif = planExif(s.data.mid(exifSignature.size()), target);
            if (exif.refusal)
                return exif;
            const qint64 grown = growth(exif.changes);
            if (grown != 0) {
                if (s.data.size() + 2 + grown > 0xffff)
                    return refused(Refusal::ExifTooLarge);
                plan.changes.push_back({s.offset + 2, 2, bigEndianBytes(quint16(s.data.size() + 2 + grown))});
            }
            plan.include(exif, dataStart + exifSignature.size());
        } else if (s.marker == 0xe1 && s.data.startsWith(xmpSignature)) {
            const QByteArray packet = s.data.mid(xmpSignature.size());
            const Plan xmp = planXmp(packet, target);
            if (xmp.refusal)
                return xmp;
            plan.adopt(xmp);
            if (xmp.changes.empty())
                continue;
            const auto segment = segmentBytes(0xe1, xmpSignature + applied(packet, xmp.changes));
            if (!segment)
                return refused(Refusal::XmpTooLarge);
            plan.changes.push_back({s.offset, 4 + s.data.size(), *segment});
        } else if (s.marker == 0xed && s.data.startsWith(photoshopSignature)) {
            resources.push_back({dataStart + photoshopSignature.size(), joined.size()});
            joined += s.data.mid(photoshopSignature.size());
        }
    }
    // Photoshop's resources run on from one APP13 segment to the next; the
    // first resolution record among them counts, as for the reader. Its two
    // resolutions are patched where their bytes lie, in one segment or two.
    if (const auto record = photoshop::resolutionOffset(joined)) {
        const Plan inRecord = planPhotoshopRecord(joined.mid(*record, 16), target);
        if (inRecord.refusal)
            return inRecord;
        plan.adopt(inRecord);
        for (const Change &change : inRecord.changes) {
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
    if (plan.places.empty()) {
        // Nothing declares a resolution: a JFIF segment right after the
        // start marker, or for a value that is not a whole dpi, EXIF data
        // there instead.
        QByteArray segment;
        if (target.whole()) {
            const QByteArray dpi = bigEndianBytes(quint16(target.wholeDpi()));
            segment = *segmentBytes(0xe0, QByteArray("JFIF\0\x01\x02\x01", 8) + dpi + dpi + QByteArray(2, '\0'));
            plan.adding(Place::Kind::Jfif);
        } else {
            segment = *segmentBytes(0xe1, exifSignature + minimalExif(target));
            plan.adding(Place::Kind::Exif);
        }
        plan.changes.push_back({2, 0, segment});
    }
    plan.sort();
    return plan;
}

} // namespace dimvaro::imagewrite
