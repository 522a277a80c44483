// The resolution in a Photoshop file (PSD, PSB): the resolution record among
// its image resources, and the EXIF and XMP resources where present. The
// image resources section is rewritten when a resource changes size (EXIF
// given new tags, XMP serialised anew, a resolution record added); what
// follows it is found through lengths only, never absolute offsets, so it is
// copied as it is.
#include "places.h"
#include "xmppacket.h"

#include "photoshop.h"

#include <algorithm>

namespace dimvaro::imagewrite {

namespace {

quint32 big32(const QByteArray &b, qsizetype i)
{
    return qFromBigEndian<quint32>(b.constData() + i);
}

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
        r.id = qFromBigEndian<quint16>(block.constData() + at + 4);
        const qint64 nameLength = quint8(block[at + 6]);
        qint64 p = at + 6 + ((1 + nameLength + 1) & ~qint64(1));
        if (p + 4 > size)
            break;
        r.size = big32(block, p);
        r.dataStart = p + 4;
        r.end = r.dataStart + r.size + (r.size & 1);
        if (r.dataStart + r.size > size)
            break;
        found.push_back(r);
        at = std::min(r.end, size);
    }
    return found;
}

} // namespace

Plan planPsd(Source &source, const Target &target)
{
    const auto header = source.read(0, 30);
    if (!header)
        return refused(Refusal::Damaged);
    const qint64 sectionLengthAt = 30 + qint64(big32(*header, 26));
    const auto lengthBytes = source.read(sectionLengthAt, 4);
    if (!lengthBytes)
        return refused(Refusal::Damaged);
    const qint64 blockStart = sectionLengthAt + 4;
    if (big32(*lengthBytes, 0) > metadataLimit)
        return refused(Refusal::MetadataTooLarge);
    const auto block = source.read(blockStart, big32(*lengthBytes, 0));
    if (!block || blockStart + block->size() + 4 > source.size())
        return refused(Refusal::Damaged);

    // The plan within the block, moved to where it starts at the end.
    Plan inBlock;
    // The first resolution record, as the reader finds it.
    const auto record = photoshop::resolutionOffset(*block);
    if (record) {
        const Plan inRecord = planPhotoshopRecord(block->mid(*record, 16), target);
        if (inRecord.refusal)
            return inRecord;
        inBlock.include(inRecord, *record);
    }
    const std::vector<Resource> resources = resourcesOf(*block);
    for (const Resource &r : resources) {
        if (r.id != photoshopExifResource && r.id != photoshopXmpResource)
            continue;
        const QByteArray data = block->mid(r.dataStart, r.size);
        const Plan piece = r.id == photoshopExifResource ? planExif(data, target) : planXmp(data, target);
        if (piece.refusal)
            return piece;
        inBlock.adopt(piece);
        if (piece.changes.empty())
            continue;
        // The resource anew: its header up to the size, then size, data, padding.
        const QByteArray newData = applied(data, piece.changes);
        QByteArray resource = block->mid(r.start, r.dataStart - 4 - r.start);
        resource += bigEndianBytes(quint32(newData.size())) + newData;
        if (newData.size() & 1)
            resource += '\0';
        inBlock.changes.push_back({r.start, r.end - r.start, resource});
    }
    if (!record) {
        const auto resource = photoshopRecordResource(target);
        if (!resource)
            return refused(Refusal::PhotoshopLimit);
        const qint64 end = resources.empty() ? 0 : resources.back().end;
        inBlock.changes.push_back({std::min<qint64>(end, block->size()), 0, *resource});
        inBlock.adding(Place::Kind::Photoshop);
    }
    Plan plan;
    const qint64 grown = growth(inBlock.changes);
    if (grown != 0) {
        const qint64 length = block->size() + grown;
        if (length > 0xffffffffLL)
            return refused(Refusal::Damaged);
        plan.changes.push_back({sectionLengthAt, 4, bigEndianBytes(quint32(length))});
    }
    inBlock.sort();
    plan.include(inBlock, blockStart);
    return plan;
}

} // namespace dimvaro::imagewrite
