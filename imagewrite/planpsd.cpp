// The resolution in a Photoshop file (PSD, PSB): the resolution record among
// its image resources, and the EXIF and XMP resources where present. The
// image resources section is rewritten when a resource changes size (EXIF
// given new tags, XMP grown past its padding, a resolution record added); what
// follows it is found through lengths only, never absolute offsets, so it is
// copied as it is.
#include "places.h"
#include "xmppacket.h"

#include "containers/photoshop.h"
#include "containers/psdsections.h"

#include <algorithm>

namespace dimvaro::imagewrite {

Plan planPsd(Source &source, const Target &target)
{
    const auto sections = containers::psdSections(source);
    if (!sections)
        return refused(Refusal::Damaged);
    const qint64 sectionLengthAt = sections->imageResourcesOffset;
    const qint64 blockStart = sections->imageResourcesDataOffset();
    if (sections->imageResourcesLength > metadataLimit)
        return refused(Refusal::MetadataTooLarge);
    const auto block = source.read(blockStart, sections->imageResourcesLength);
    if (!block || blockStart + block->size() + 4 > source.size())
        return refused(Refusal::Damaged);

    // The plan within the block, moved to where it starts at the end.
    Plan inBlock;
    // The first resolution record, as the reader finds it.
    const auto record = containers::resolutionInfoOffset(*block);
    if (record) {
        const Plan inRecord = planPhotoshopRecord(block->mid(*record, containers::resolutionInfoSize), target);
        if (inRecord.refusal)
            return inRecord;
        inBlock.include(inRecord, *record);
    }
    const std::vector<containers::ImageResource> resources = containers::imageResources(*block);
    for (const containers::ImageResource &r : resources) {
        if (r.id != photoshopExifResource && r.id != photoshopXmpResource)
            continue;
        const QByteArray data = block->mid(r.dataOffset, r.dataLength);
        // The record holds the resolution, or is added: a packet without one is left.
        const Plan piece = r.id == photoshopExifResource ? planExif(data, target)
                                                         : planXmp(data, target, XmpWithout::Leave);
        if (piece.refusal)
            return piece;
        inBlock.adopt(piece);
        if (piece.changes.empty())
            continue;
        // The resource anew: its header up to the size, then size, data, padding.
        const QByteArray newData = applied(data, piece.changes);
        QByteArray resource = block->mid(r.offset, r.dataOffset - 4 - r.offset);
        resource += bigEndianBytes(quint32(newData.size())) + newData;
        if (newData.size() & 1)
            resource += '\0';
        inBlock.changes.push_back({r.offset, r.end - r.offset, resource});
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
