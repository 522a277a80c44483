// Finding and writing the resolution tags of a TIFF structure's first IFD
// and the values the caller plans beside them. The structure is read
// through containers/tiffdirectory.h, as the reader reads it.
#include "tiffifd.h"

#include "containers/tiffdirectory.h"

#include <algorithm>
#include <utility>

namespace dimvaro::imagewrite {

namespace {

using containers::TiffByteOrder;
using containers::TiffEntry;
using containers::tiffRational;
using containers::tiffShort;
using containers::tiffSignedRational;

// The structure's byte order, for writing its numbers too.
struct Order : TiffByteOrder
{
    QByteArray of16(std::uint16_t v) const { return bigEndian ? bigEndianBytes(v) : littleEndianBytes(v); }
    QByteArray of32(std::uint32_t v) const { return bigEndian ? bigEndianBytes(v) : littleEndianBytes(v); }
};

constexpr std::uint16_t tagXResolution = 282;
constexpr std::uint16_t tagYResolution = 283;
constexpr std::uint16_t tagResolutionUnit = 296;
constexpr std::uint16_t unitInch = 2;

// Whether any of the changes, sorted by offset, runs into the next.
bool overlapping(std::vector<Change> changes)
{
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.offset < b.offset; });
    for (size_t i = 1; i < changes.size(); ++i) {
        if (changes[i - 1].offset + changes[i - 1].removed > changes[i].offset)
            return true;
    }
    return false;
}

// Whether a rational entry says the value; reads its 8 bytes.
bool rationalSays(Source &source, const TiffEntry &entry, const Order &o, const Target &target)
{
    if ((entry.type != tiffRational && entry.type != tiffSignedRational) || entry.count < 1)
        return false;
    const auto value = source.read(o.u32(entry.field), 8);
    if (!value)
        return false;
    const std::uint32_t numerator = o.u32(value->constData()), denominator = o.u32(value->constData() + 4);
    if (entry.type == tiffSignedRational && (numerator > 0x7fffffffu || denominator > 0x7fffffffu))
        return false;
    return target.equals(numerator, denominator);
}

// The one SHORT or LONG an entry holds.
std::optional<std::uint32_t> numberOf(const TiffEntry &entry, const Order &o)
{
    return entry.count == 1 ? containers::tiffUnsigned(entry, o) : std::nullopt;
}

QByteArray rationalBytes(const Target &target, const Order &o)
{
    const auto [numerator, denominator] = target.rational();
    return o.of32(numerator) + o.of32(denominator);
}

QByteArray entryBytes(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const QByteArray &value4, const Order &o)
{
    return o.of16(tag) + o.of16(type) + o.of32(count) + value4;
}

// The 12 bytes of an entry, as stored.
QByteArray entryBytes(const TiffEntry &e, const Order &o)
{
    return entryBytes(e.tag, e.type, e.count, QByteArray(e.field, 4), o);
}

// Where an entry's value lies when it is not inside the entry: [start, end).
std::optional<std::pair<qint64, qint64>> valueRange(const TiffEntry &entry, const Order &o)
{
    const qint64 length = entry.valueLength();
    if (length <= 4)
        return std::nullopt;
    const qint64 start = entry.valueOffset(o);
    return std::pair{start, start + length};
}

} // namespace

Plan planIfdResolution(Source &source, const Target &target, Place::Kind kind,
                       const std::vector<IfdValuePlanner> &values)
{
    Plan plan;
    const auto start = source.read(0, 8);
    const auto header = start ? containers::tiffHeader(*start) : std::nullopt;
    if (!header)
        return refused(Refusal::DamagedTiff);
    const Order o{header->order};
    const qint64 ifd = header->firstDirectory;
    const auto directory = containers::tiffDirectory(source, ifd, o);
    if (!directory)
        return refused(Refusal::DamagedTiff);
    const std::vector<TiffEntry> &entries = directory->entries;
    const qint64 ifdEnd = ifd + 2 + qint64(entries.size()) * 12 + 4;
    const TiffEntry *x = directory->find(tagXResolution), *y = directory->find(tagYResolution),
                    *unit = directory->find(tagResolutionUnit);
    const auto unitValue = unit ? numberOf(*unit, o) : std::optional<std::uint32_t>(unitInch);
    const bool saying = x && y && rationalSays(source, *x, o, target) && rationalSays(source, *y, o, target)
                        && unitValue == unitInch;
    plan.found(kind, saying);

    // The values the caller plans: patched where they are, or moved.
    std::vector<Change> changes;
    struct Moved
    {
        const TiffEntry *entry;
        QByteArray bytes;
        qint64 offset = 0; // where it goes
    };
    std::vector<Moved> moved;
    for (const IfdValuePlanner &planner : values) {
        const TiffEntry *e = directory->find(planner.tag);
        const auto range = e ? valueRange(*e, o) : std::nullopt;
        if (!range)
            continue;
        // Bytes, and not over the header or IFD0, which patching them would spoil.
        if (containers::tiffTypeSize(e->type) != 1 || range->first < 8 || (range->first < ifdEnd && range->second > ifd))
            return refused(Refusal::DamagedTiff);
        if (range->second - range->first > metadataLimit)
            return refused(Refusal::MetadataTooLarge);
        const auto bytes = source.read(range->first, range->second - range->first);
        if (!bytes)
            return refused(Refusal::DamagedTiff);
        const Plan piece = planner.plan(*bytes);
        if (piece.refusal)
            return piece;
        plan.adopt(piece);
        if (piece.changes.empty())
            continue;
        if (growth(piece.changes) == 0) {
            for (const Change &change : piece.changes)
                changes.push_back({change.offset + range->first, change.removed, change.inserted});
        } else {
            moved.push_back({e, applied(*bytes, piece.changes)});
        }
    }
    if (saying && changes.empty() && moved.empty())
        return plan;

    // The tags patched where they are, when they have the layout that holds
    // the value and no other value shares their bytes (a writer may point
    // the thumbnail's resolution in IFD1 at the same rational as the
    // image's); else a new IFD0 at the end.
    bool newIfd0 = false;
    if (!saying) {
        // IFD1, the thumbnail's, when it is there whole.
        const auto ifd1 = containers::tiffDirectory(source, directory->next, o, containers::TiffLink::Skipped);
        const std::vector<TiffEntry> next = ifd1 ? ifd1->entries : std::vector<TiffEntry>();
        const auto shared = [&](qint64 at) {
            for (const std::vector<TiffEntry> *list : {&entries, &next}) {
                for (const TiffEntry &e : *list) {
                    const auto range = valueRange(e, o);
                    if (&e != x && &e != y && range && range->first < at + 8 && range->second > at)
                        return true;
                }
            }
            return false;
        };
        const auto patchable = [&](const TiffEntry *e) {
            if (!e || e->type != tiffRational || e->count != 1)
                return false;
            const qint64 at = o.u32(e->field);
            // Not over the header or the IFD itself.
            return at >= 8 && at + 8 <= source.size() && (at + 8 <= ifd || at >= ifdEnd) && !shared(at);
        };
        std::vector<Change> tags;
        if (patchable(x) && patchable(y) && unit && unit->type == tiffShort && unit->count == 1) {
            const qint64 xAt = o.u32(x->field), yAt = o.u32(y->field);
            const QByteArray value = rationalBytes(target, o);
            tags.push_back({xAt, 8, value});
            if (yAt != xAt)
                tags.push_back({yAt, 8, value});
            tags.push_back({unit->position + 8, 2, o.of16(unitInch)});
        }
        if (!tags.empty() && !overlapping(tags))
            changes.insert(changes.end(), tags.begin(), tags.end());
        else
            newIfd0 = true;
    }

    // What goes at the end, each piece at an even offset: the new IFD0 and
    // its two rationals, then the values moved.
    const qint64 end = source.size();
    qint64 cursor = end;
    const auto aligned = [&cursor] { return cursor += cursor % 2; };
    std::vector<QByteArray> kept;
    qint64 newIfd = 0;
    if (newIfd0) {
        for (const TiffEntry &e : entries) {
            if (e.tag != tagXResolution && e.tag != tagYResolution && e.tag != tagResolutionUnit)
                kept.push_back(entryBytes(e, o));
        }
        if (kept.size() + 3 > 0xffff)
            return refused(Refusal::FileTooLarge);
        newIfd = aligned();
        cursor += 2 + qint64(kept.size() + 3) * 12 + 4 + 16;
    }
    for (Moved &m : moved)
        cursor = (m.offset = aligned()) + m.bytes.size();
    if (cursor > 0xffffffffLL)
        return refused(Refusal::FileTooLarge);
    const auto movedEntry = [&](const Moved &m) {
        return entryBytes(m.entry->tag, m.entry->type, std::uint32_t(m.bytes.size()), o.of32(std::uint32_t(m.offset)),
                          o);
    };

    QByteArray added;
    const auto pad = [&](qint64 to) { added += QByteArray(to - end - added.size(), '\0'); };
    if (newIfd0) {
        for (const Moved &m : moved)
            std::replace(kept.begin(), kept.end(), entryBytes(*m.entry, o), movedEntry(m));
        const qint64 rationals = newIfd + 2 + qint64(kept.size() + 3) * 12 + 4;
        kept.push_back(entryBytes(tagXResolution, tiffRational, 1, o.of32(std::uint32_t(rationals)), o));
        kept.push_back(entryBytes(tagYResolution, tiffRational, 1, o.of32(std::uint32_t(rationals + 8)), o));
        kept.push_back(entryBytes(tagResolutionUnit, tiffShort, 1, o.of16(unitInch) + QByteArray(2, '\0'), o));
        std::stable_sort(kept.begin(), kept.end(),
                         [o](const QByteArray &a, const QByteArray &b) { return o.u16(a.constData()) < o.u16(b.constData()); });
        pad(newIfd);
        added += o.of16(std::uint16_t(kept.size()));
        for (const QByteArray &e : kept)
            added += e;
        added += o.of32(directory->next); // the next IFD, as it was
        added += rationalBytes(target, o) + rationalBytes(target, o);
        changes.push_back({4, 4, o.of32(std::uint32_t(newIfd))});
    } else {
        for (const Moved &m : moved)
            changes.push_back({m.entry->position + 4, 8, movedEntry(m).mid(4)});
    }
    for (const Moved &m : moved) {
        pad(m.offset);
        added += m.bytes;
    }
    if (!added.isEmpty())
        changes.push_back({end, 0, added});
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.offset < b.offset; });
    // Values that share bytes with each other or with the tags cannot each
    // be patched.
    if (overlapping(changes))
        return refused(Refusal::DamagedTiff);
    plan.changes = std::move(changes);
    return plan;
}

QByteArray minimalExif(const Target &target)
{
    const Order o{}; // little-endian
    QByteArray exif("II*\0", 4);
    exif += o.of32(8);
    exif += o.of16(3);
    const std::uint32_t values = 8 + 2 + 3 * 12 + 4;
    exif += entryBytes(tagXResolution, tiffRational, 1, o.of32(values), o);
    exif += entryBytes(tagYResolution, tiffRational, 1, o.of32(values + 8), o);
    exif += entryBytes(tagResolutionUnit, tiffShort, 1, o.of16(unitInch) + QByteArray(2, '\0'), o);
    exif += o.of32(0);
    exif += rationalBytes(target, o) + rationalBytes(target, o);
    return exif;
}

} // namespace dimvaro::imagewrite
