// Reading the directories of a TIFF structure, and the walk over all of them.
#include "tiffdirectory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace dimvaro::containers {

namespace {

// The JPEG thumbnail of EXIF's IFD1: its offset and length.
constexpr std::uint16_t tagThumbnail = 513;
constexpr std::uint16_t tagThumbnailLength = 514;
// Tags whose values are offsets of directories: SubIFDs, EXIF, GPS, interoperability.
constexpr std::uint16_t directoryTags[] = {330, 34665, 34853, 40965};
// More directories than any real file has: a walk stops there.
constexpr size_t maxDirectories = 65536;

} // namespace

std::optional<TiffHeader> tiffHeader(QByteArrayView start)
{
    // A header takes 8 bytes: the byte order mark, 42, and the first directory's offset.
    if (start.size() < 8)
        return std::nullopt;
    TiffHeader header;
    if (start.startsWith(QByteArrayView("II*\0", 4)))
        header.order.bigEndian = false;
    else if (start.startsWith(QByteArrayView("MM\0*", 4)))
        header.order.bigEndian = true;
    else
        return std::nullopt;
    // Read in the order the mark just chose, as every later field is.
    header.firstDirectory = header.order.u32(start.data() + 4);
    return header;
}

int tiffTypeSize(std::uint16_t type)
{
    // Byte size of one value of each TIFF type code; codes past the table, or mapped to 0, give 0.
    static constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < std::size(sizes) ? sizes[type] : 0;
}

// A linear search that returns the first entry with the tag, or null when none has it.
const TiffEntry *TiffDirectory::find(std::uint16_t tag) const
{
    const auto found = std::find_if(entries.begin(), entries.end(), [tag](const TiffEntry &e) { return e.tag == tag; });
    return found == entries.end() ? nullptr : &*found;
}

std::optional<TiffDirectory> tiffDirectory(Source &source, qint64 offset, const TiffByteOrder &order, TiffLink link)
{
    // A directory below 8 would overlap the header.
    if (offset < 8)
        return std::nullopt;
    const auto countBytes = source.read(offset, 2);
    if (!countBytes)
        return std::nullopt;
    const int count = order.u16(countBytes->constData());
    const bool linked = link == TiffLink::Read;
    // The table is 12 bytes an entry, plus the 4-byte link only when it is read. For example, a
    // count of 3 reads 36 or 40 bytes.
    const auto table = source.read(offset + 2, qint64(count) * 12 + (linked ? 4 : 0));
    if (!table)
        return std::nullopt;
    TiffDirectory directory;
    directory.offset = offset;
    directory.entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char *raw = table->constData() + qsizetype(i) * 12;
        TiffEntry entry;
        // The entry's own offset in the file.
        entry.position = offset + 2 + qint64(i) * 12;
        entry.tag = order.u16(raw);
        entry.type = order.u16(raw + 2);
        entry.count = order.u32(raw + 4);
        // The field's 4 bytes are kept raw in file order; readers decode them with `order`.
        std::memcpy(entry.field, raw + 8, 4);
        directory.entries.push_back(entry);
    }
    if (linked)
        directory.next = order.u32(table->constData() + qsizetype(count) * 12);
    return directory;
}

std::optional<QByteArray> tiffValue(Source &source, const TiffEntry &entry, const TiffByteOrder &order)
{
    const qint64 length = entry.valueLength();
    // A length of 0 with a nonzero count means a type of unknown size, which cannot be read.
    if (length == 0 && entry.count != 0)
        return std::nullopt;
    // Values of up to 4 bytes lie in the field itself; longer ones lie at the offset the field
    // holds.
    if (length <= 4)
        return QByteArray(entry.field, length);
    return source.read(order.u32(entry.field), length);
}

std::optional<std::uint32_t> tiffUnsigned(const TiffEntry &entry, const TiffByteOrder &order)
{
    // Only the first value, of a SHORT or LONG entry, is read.
    if (entry.count < 1)
        return std::nullopt;
    if (entry.type == tiffShort)
        return order.u16(entry.field);
    if (entry.type == tiffLong)
        return order.u32(entry.field);
    return std::nullopt;
}

std::optional<TiffLayout> tiffLayout(Source &source)
{
    const auto start = source.read(0, 8);
    const auto header = start ? tiffHeader(*start) : std::nullopt;
    if (!header)
        return std::nullopt;
    const TiffByteOrder &order = header->order;
    TiffLayout layout;
    const auto reached = [&layout](qint64 end) { layout.reach = std::max(layout.reach, end); };
    // `reach` is the furthest end of any byte the structure uses, starting with the header.
    reached(8);
    std::unordered_set<qint64> seen;
    // Directories still to visit, and whether each is in IFD0's chain (whose
    // link to the next one counts as part of it).
    std::vector<std::pair<qint64, bool>> pending{{header->firstDirectory, true}};
    while (!pending.empty()) {
        const auto [offset, inChain] = pending.back();
        pending.pop_back();
        if (offset < 8) // none, or nothing a directory can be
            continue;
        // An offset met again is counted as a loop and not walked twice, so cycles cannot keep the
        // walk going.
        if (!seen.insert(offset).second) {
            layout.loops = true;
            continue;
        }
        if (seen.size() > maxDirectories)
            return std::nullopt;
        // The directory's extent counts even when it is not all there.
        const auto countBytes = source.read(offset, 2);
        if (!countBytes) {
            // With no readable count, only the count field counts toward `reach`.
            reached(offset + 2);
            continue;
        }
        // Computed from the count before the table is read. For example, 5 entries in the chain
        // reach offset + 2 + 60 + 4.
        reached(offset + 2 + qint64(order.u16(countBytes->constData())) * 12 + (inChain ? 4 : 0));
        const auto directory = tiffDirectory(source, offset, order, inChain ? TiffLink::Read : TiffLink::Skipped);
        if (!directory)
            continue;
        std::optional<qint64> thumbnail, thumbnailLength;
        for (const TiffEntry &e : directory->entries) {
            const qint64 length = e.valueLength();
            // Values longer than 4 bytes lie outside the table, and their ends count too.
            if (length > 4)
                reached(e.valueOffset(order) + length);
            // Only single-valued SHORT or LONG thumbnail entries are used.
            if ((e.tag == tagThumbnail || e.tag == tagThumbnailLength) && e.count == 1) {
                if (const auto value = tiffUnsigned(e, order))
                    (e.tag == tagThumbnail ? thumbnail : thumbnailLength) = *value;
            }
            // Only the directory tags of type LONG or IFD, with at least one value, are followed.
            if (std::find(std::begin(directoryTags), std::end(directoryTags), e.tag) == std::end(directoryTags)
                || (e.type != tiffLong && e.type != tiffIfd) || e.count == 0)
                continue;
            // Offsets of directories, in the entry or where it points.
            if (length > qint64(maxDirectories) * 4)
                return std::nullopt;
            const auto pointers = tiffValue(source, e, order);
            // Pointed-to directories are outside IFD0's chain, so their links are skipped, not
            // followed.
            for (qsizetype i = 0; pointers && i + 4 <= pointers->size(); i += 4)
                pending.push_back({order.u32(pointers->constData() + i), false});
        }
        // The thumbnail's bytes count only when both its offset and a nonzero length were found.
        if (thumbnail && thumbnailLength && *thumbnailLength > 0)
            reached(*thumbnail + *thumbnailLength);
        // The link continues IFD0's chain; a link of 0 ends it at the check for offsets below 8.
        if (inChain)
            pending.push_back({directory->next, true});
        // A pending list past the cap means more directories than any real file has, so the walk
        // fails.
        if (pending.size() > maxDirectories)
            return std::nullopt;
    }
    return layout;
}

} // namespace dimvaro::containers
