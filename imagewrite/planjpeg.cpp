// The resolution in a JPEG file: the JFIF density, EXIF and XMP in APP1
// segments, Photoshop's record in APP13 segments; a JFIF segment (or EXIF,
// for a value with decimals) added where none of them is there, or only XMP.
// A file whose EXIF points beyond its segment, or that ends with a trailer
// holding offsets from the file's start, is written only where no byte
// moves.
#include "places.h"
#include "tiffifd.h"
#include "xmppacket.h"

#include "containers/jpegsegments.h"
#include "containers/photoshop.h"
#include "containers/tiffdirectory.h"

#include <algorithm>
#include <iterator>

namespace dimvaro::imagewrite {

namespace {

using containers::AppSignature;

quint8 byteAt(const QByteArray &b, qsizetype i)
{
    return static_cast<quint8>(b[i]);
}

quint16 big16(const QByteArray &b, qsizetype i)
{
    return qFromBigEndian<quint16>(b.constData() + i);
}

QByteArray signatureOf(AppSignature signature)
{
    return containers::appSignatureBytes(signature).toByteArray();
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

} // namespace

Plan planJpeg(Source &source, const Target &target)
{
    // Bytes between segments are refused too: what they are is anyone's guess.
    const auto walk = containers::jpegSegments(source);
    if (!walk || walk->extraneousBytes > 0)
        return refused(Refusal::Damaged);
    const qint64 scan = walk->segments.back().offset;
    // A file cut short in its image data has no end marker (EOI); it is looked
    // for near the end, where data a camera appends after it may also be.
    const qint64 tail = std::min(source.size() - scan, containers::jpegEndMarkerReach);
    QByteArray end;
    if (containers::jpegEndMarkerWithin(source, source.size() - tail, source.size(), &end) != true)
        return refused(Refusal::Damaged);

    Plan plan;
    // Such a trailer's offsets hold only while nothing before it moves:
    // values patched where they are, or nothing.
    if (containers::jpegEndsWithTrailerWithOffsets(end))
        plan.ifMoved = Refusal::TrailerWithOffsets;
    // Photoshop's resources: where each APP13 segment's part starts in the
    // file and in the resources joined.
    std::vector<std::pair<qint64, qint64>> resources;
    QByteArray joined;
    // The XMP segments, planned last: whether one that declares no
    // resolution is given one depends on what else the file holds.
    std::vector<std::pair<containers::JpegSegment, QByteArray>> xmpSegments;
    for (const containers::JpegSegment &s : walk->segments) {
        if (s.signature == AppSignature::None)
            continue;
        const auto read = source.read(s.dataOffset(), s.dataLength);
        if (!read)
            return refused(Refusal::Damaged);
        const QByteArray &data = *read;
        const qint64 dataStart = s.dataOffset();
        const QByteArray payload = data.mid(s.payloadOffset() - dataStart);
        if (s.signature == AppSignature::Jfif && s.dataLength >= 14) {
            if (!target.whole())
                return refused(Refusal::JpegNeedsWholeDpi);
            const bool saying = byteAt(data, 7) == 1 && big16(data, 8) == target.wholeDpi()
                                && big16(data, 10) == target.wholeDpi();
            plan.found(Place::Kind::Jfif, saying);
            if (!saying) {
                const QByteArray dpi = bigEndianBytes(quint16(target.wholeDpi()));
                plan.changes.push_back({dataStart + 7, 5, QByteArray(1, char(1)) + dpi + dpi});
            }
        } else if (s.signature == AppSignature::Exif) {
            const Plan exif = planExif(payload, target);
            if (exif.refusal)
                return exif;
            // Offsets beyond the segment point at the segments that follow
            // it, which then must not move either.
            BytesSource structure(payload);
            const auto layout = containers::tiffLayout(structure);
            if (layout && layout->reach > payload.size() && !plan.ifMoved)
                plan.ifMoved = Refusal::ExifOutsideBlock;
            const qint64 grown = growth(exif.changes);
            if (grown != 0) {
                if (s.dataLength + 2 + grown > 0xffff)
                    return refused(Refusal::ExifTooLarge);
                plan.changes.push_back({s.lengthOffset(), 2, bigEndianBytes(quint16(s.dataLength + 2 + grown))});
            }
            plan.include(exif, s.payloadOffset());
        } else if (s.signature == AppSignature::Xmp) {
            xmpSegments.emplace_back(s, payload);
        } else if (s.signature == AppSignature::Photoshop) {
            resources.push_back({s.payloadOffset(), joined.size()});
            joined += payload;
        }
    }
    // Photoshop's resources run on from one APP13 segment to the next; the
    // first resolution record among them counts, as for the reader. Its two
    // resolutions are patched where their bytes lie, in one segment or two.
    if (const auto record = containers::resolutionInfoOffset(joined)) {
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
    // Nothing but XMP can declare a resolution, which many readers
    // (ImageMagick, print labs) never look at: XMP is given one even where it
    // declares none, and a JFIF segment is added below. Where JFIF, EXIF or
    // Photoshop's record declare it, XMP that declares none is left as it is.
    const bool xmpAlone = plan.places.empty();
    for (const auto &[s, payload] : xmpSegments) {
        const Plan xmp = planXmp(payload, target, xmpAlone ? XmpWithout::Add : XmpWithout::Leave);
        if (xmp.refusal)
            return xmp;
        plan.adopt(xmp);
        if (xmp.changes.empty())
            continue;
        // The segment anew, grown where the packet's padding could not take
        // up the edit: the segments after it move.
        const auto segment = segmentBytes(s.marker, signatureOf(s.signature) + applied(payload, xmp.changes));
        if (!segment)
            return refused(Refusal::XmpTooLarge);
        plan.changes.push_back({s.offset, s.end() - s.offset, *segment});
    }
    if (xmpAlone) {
        // A JFIF segment right after the start marker, or for a value that is
        // not a whole dpi, EXIF data there instead.
        QByteArray segment;
        if (target.whole()) {
            const QByteArray dpi = bigEndianBytes(quint16(target.wholeDpi()));
            segment = *segmentBytes(containers::jpegApp0, signatureOf(AppSignature::Jfif) + QByteArray("\x01\x02\x01", 3)
                                                              + dpi + dpi + QByteArray(2, '\0'));
            plan.adding(Place::Kind::Jfif);
        } else {
            segment = *segmentBytes(containers::jpegApp1, signatureOf(AppSignature::Exif) + minimalExif(target));
            plan.adding(Place::Kind::Exif);
        }
        plan.changes.push_back({2, 0, segment});
    }
    plan.sort();
    return plan;
}

} // namespace dimvaro::imagewrite
