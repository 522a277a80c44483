// The resolution in a WebP file. Only a WebP that already carries EXIF or
// XMP (the extended format's "EXIF" and "XMP " chunks, which Exiv2 reads)
// can say one: the format has no field of its own, and adding a chunk to a
// simple WebP would mean turning it into the extended format. The chunks are
// replaced whole and the RIFF header's length follows; nothing in a WebP
// points at an offset.
#include "places.h"
#include "xmppacket.h"

#include <algorithm>

namespace dimvaro::imagewrite {

namespace {

const QByteArray exifSignature("Exif\0\0", 6);

quint32 little32(const QByteArray &b, qsizetype i)
{
    return qFromLittleEndian<quint32>(b.constData() + i);
}

} // namespace

Plan planWebp(Source &source, const Target &target)
{
    const auto header = source.read(0, 12);
    const qint64 end = header ? 8 + qint64(little32(*header, 4)) : 0;
    if (!header || end > source.size() || end < 12)
        return refused(Refusal::Damaged);
    struct Chunk
    {
        qint64 at, size, next;
        QByteArray type;
    };
    std::vector<Chunk> chunks;
    for (qint64 at = 12; at < end;) {
        const auto head = source.read(at, 8);
        const qint64 size = head ? qint64(little32(*head, 4)) : 0;
        const qint64 next = at + 8 + size + (size & 1);
        if (!head || at + 8 + size > end)
            return refused(Refusal::Damaged);
        const QByteArray type = head->left(4);
        if ((type == "EXIF" || type == "XMP ") && size > metadataLimit)
            return refused(Refusal::MetadataTooLarge);
        chunks.push_back({at, size, next, type});
        at = next;
    }
    // XMP that declares no resolution is left as it is beside EXIF, which
    // then holds it.
    const XmpWithout without = std::any_of(chunks.begin(), chunks.end(), [](const Chunk &c) { return c.type == "EXIF"; })
                                   ? XmpWithout::Leave
                                   : XmpWithout::Add;
    Plan plan;
    std::vector<Change> changes;
    for (const auto &[at, size, next, type] : chunks) {
        std::optional<QByteArray> payload;
        if (type == "EXIF") {
            const QByteArray data = *source.read(at + 8, size);
            const qsizetype start = data.startsWith(exifSignature) ? exifSignature.size() : 0;
            const Plan exif = planExif(data.mid(start), target);
            if (exif.refusal)
                return exif;
            plan.adopt(exif);
            if (!exif.changes.empty())
                payload = data.left(start) + applied(data.mid(start), exif.changes);
        } else if (type == "XMP ") {
            const QByteArray data = *source.read(at + 8, size);
            const Plan xmp = planXmp(data, target, without);
            if (xmp.refusal)
                return xmp;
            plan.adopt(xmp);
            if (!xmp.changes.empty())
                payload = applied(data, xmp.changes);
        }
        if (payload) {
            QByteArray chunk = type + littleEndianBytes(quint32(payload->size())) + *payload;
            if (payload->size() & 1)
                chunk += '\0';
            changes.push_back({at, std::min(next, end) - at, chunk});
        }
    }
    if (plan.places.empty())
        return refused(Refusal::WebpWithoutMetadata);
    const qint64 grown = growth(changes);
    if (grown != 0) {
        if (end - 8 + grown > 0xffffffffLL)
            return refused(Refusal::Damaged);
        plan.changes.push_back({4, 4, littleEndianBytes(quint32(end - 8 + grown))});
    }
    plan.changes.insert(plan.changes.end(), changes.begin(), changes.end());
    return plan;
}

} // namespace dimvaro::imagewrite
