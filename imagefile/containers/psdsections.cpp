// Reading a Photoshop file's header and the lengths of its first sections.
#include "psdsections.h"

#include <QtEndian>

namespace dimvaro::containers {

std::optional<PsdSections> psdSections(Source &source)
{
    const auto head = source.read(0, psdHeaderSize + 4);
    if (!head || !head->startsWith("8BPS"))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(head->constData());
    PsdSections sections;
    PsdHeader &header = sections.header;
    header.version = qFromBigEndian<quint16>(bytes + 4);
    if (header.version != 1 && header.version != 2)
        return std::nullopt;
    header.channels = qFromBigEndian<quint16>(bytes + 12);
    header.height = qFromBigEndian<quint32>(bytes + 14);
    header.width = qFromBigEndian<quint32>(bytes + 18);
    header.depth = qFromBigEndian<quint16>(bytes + 22);
    header.colourMode = qFromBigEndian<quint16>(bytes + 24);
    sections.colourModeDataLength = qFromBigEndian<quint32>(bytes + psdHeaderSize);
    // In 64 bits, no sum of a 32-bit length and an offset within a file overflows.
    sections.imageResourcesOffset = sections.colourModeDataOffset + 4 + sections.colourModeDataLength;
    const auto length = source.read(sections.imageResourcesOffset, 4);
    if (!length)
        return std::nullopt;
    sections.imageResourcesLength = qFromBigEndian<quint32>(length->constData());
    if (sections.layerAndMaskOffset() > source.size())
        return std::nullopt;
    return sections;
}

} // namespace dimvaro::containers
