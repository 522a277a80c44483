// Walking the directories of a TIFF structure.
#include "tiffdirectory.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace dimvaro::containers {

std::optional<TiffHeader> tiffHeader(QByteArrayView start)
{
    if (start.size() < 8)
        return std::nullopt;
    TiffHeader header;
    if (start.startsWith(QByteArrayView("II*\0", 4)))
        header.order.bigEndian = false;
    else if (start.startsWith(QByteArrayView("MM\0*", 4)))
        header.order.bigEndian = true;
    else
        return std::nullopt;
    header.firstDirectory = header.order.u32(start.data() + 4);
    return header;
}

qint64 TiffEntry::valueLength() const
{
    static constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    const int size = type < std::size(sizes) ? sizes[type] : 0;
    return qint64(size) * count;
}

const TiffEntry *TiffDirectory::find(std::uint16_t tag) const
{
    const auto found = std::find_if(entries.begin(), entries.end(), [tag](const TiffEntry &e) { return e.tag == tag; });
    return found == entries.end() ? nullptr : &*found;
}

std::optional<TiffDirectory> tiffDirectory(Source &source, qint64 offset, const TiffByteOrder &order)
{
    if (offset < 8)
        return std::nullopt;
    const auto countBytes = source.read(offset, 2);
    if (!countBytes)
        return std::nullopt;
    const int count = order.u16(countBytes->constData());
    const auto table = source.read(offset + 2, qint64(count) * 12 + 4);
    if (!table)
        return std::nullopt;
    TiffDirectory directory;
    directory.offset = offset;
    directory.entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char *raw = table->constData() + qsizetype(i) * 12;
        TiffEntry entry;
        entry.position = offset + 2 + qint64(i) * 12;
        entry.tag = order.u16(raw);
        entry.type = order.u16(raw + 2);
        entry.count = order.u32(raw + 4);
        std::memcpy(entry.field, raw + 8, 4);
        directory.entries.push_back(entry);
    }
    directory.next = order.u32(table->constData() + qsizetype(count) * 12);
    return directory;
}

std::optional<QByteArray> tiffValue(Source &source, const TiffEntry &entry, const TiffByteOrder &order)
{
    const qint64 length = entry.valueLength();
    if (length == 0 && entry.count != 0)
        return std::nullopt;
    if (length <= 4)
        return QByteArray(entry.field, length);
    return source.read(order.u32(entry.field), length);
}

std::optional<std::uint32_t> tiffUnsigned(const TiffEntry &entry, const TiffByteOrder &order)
{
    if (entry.count < 1)
        return std::nullopt;
    if (entry.type == tiffShort)
        return order.u16(entry.field);
    if (entry.type == tiffLong)
        return order.u32(entry.field);
    return std::nullopt;
}

} // namespace dimvaro::containers
