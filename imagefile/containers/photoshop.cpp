// The walk over a run of Photoshop image resource blocks.
#include "photoshop.h"

#include <QtEndian>

namespace dimvaro::containers {

bool isImageResourceSignature(QByteArrayView four)
{
    // Only these five four-byte signatures start a block; the views are compared by size as well
    // as content, so a `four` of any other size never matches.
    for (const char *signature : {"8BIM", "MeSa", "AgHg", "PHUT", "DCSR"}) {
        if (four == QByteArrayView(signature, 4))
            return true;
    }
    return false;
}

std::vector<ImageResource> imageResources(QByteArrayView run)
{
    std::vector<ImageResource> found;
    const qsizetype end = run.size();
    qsizetype at = 0;
    // Sizes are compared as room left before `end`, so that no sum can
    // overflow; every block takes at least 12 bytes, so the walk ends.
    while (end - at >= 4 + 2 + 2 + 4 && isImageResourceSignature(run.sliced(at, 4))) {
        ImageResource block;
        block.offset = at;
        block.id = qFromBigEndian<quint16>(run.data() + at + 4);
        const qsizetype nameLength = static_cast<unsigned char>(run[at + 6]);
        // The Pascal string (its length byte and characters) rounded up to an even size: a length
        // of 0 takes 2 bytes, 3 takes 4, and 4 takes 6.
        const qsizetype paddedName = (1 + nameLength + 1) / 2 * 2;
        // There must be room for the padded name and the 4-byte data length; subtracting from
        // `end` keeps the check from overflowing.
        if (end - (at + 6) < paddedName + 4)
            break;
        block.name = run.sliced(at + 7, nameLength).toByteArray();
        const qsizetype lengthAt = at + 6 + paddedName;
        block.dataLength = qFromBigEndian<quint32>(run.data() + lengthAt);
        block.dataOffset = lengthAt + 4;
        // The length is unsigned 32-bit, so both sides are compared unsigned. `end - dataOffset`
        // cannot be negative, because the check above left room for the length field.
        if (static_cast<std::uint64_t>(end - block.dataOffset) < block.dataLength)
            break;
        const qsizetype padded = static_cast<qsizetype>(block.dataLength) + block.dataLength % 2;
        // Odd data gets one pad byte: a length of 5 ends 6 bytes on. When the run ends right after
        // the data, `end` is the run's end.
        block.end = end - block.dataOffset < padded ? end : block.dataOffset + padded;
        found.push_back(block);
        at = block.end;
    }
    return found;
}

std::optional<qsizetype> resolutionInfoOffset(QByteArrayView run)
{
    for (const ImageResource &block : imageResources(run)) {
        // A ResolutionInfo block shorter than 16 bytes is passed over, and the walk goes on to a
        // later one.
        if (block.id == resolutionInfoId && block.dataLength >= resolutionInfoSize)
            return block.dataOffset;
    }
    return std::nullopt;
}

std::optional<PhotoshopResolution> photoshopResolution(QByteArrayView run)
{
    const auto at = resolutionInfoOffset(run);
    if (!at)
        return std::nullopt;
    const char *record = run.data() + *at;
    // hRes is at 0 and vRes at 8, both returned raw in 16.16. For example, 300 pixels per inch is
    // stored as 19660800. resolutionInfoOffset already guaranteed the 16 bytes.
    return PhotoshopResolution{qFromBigEndian<quint32>(record), qFromBigEndian<quint32>(record + 8)};
}

} // namespace dimvaro::containers
