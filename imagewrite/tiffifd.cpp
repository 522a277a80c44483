// Finding and writing the resolution tags of a TIFF structure's first IFD
// and the values the caller plans beside them.
#include "tiffifd.h"

#include <algorithm>
#include <iterator>

namespace dimvaro::imagewrite {

namespace {

// The structure's byte order, for reading and writing its numbers.
struct Order
{
    bool big = false;

    std::uint16_t u16(const char *p) const { return big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p); }
    std::uint32_t u32(const char *p) const { return big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p); }
    std::uint16_t u16(const QByteArray &b, qsizetype i) const { return u16(b.constData() + i); }
    std::uint32_t u32(const QByteArray &b, qsizetype i) const { return u32(b.constData() + i); }
    QByteArray of16(std::uint16_t v) const { return big ? bigEndianBytes(v) : littleEndianBytes(v); }
    QByteArray of32(std::uint32_t v) const { return big ? bigEndianBytes(v) : littleEndianBytes(v); }
};

constexpr std::uint16_t tagXResolution = 282;
constexpr std::uint16_t tagYResolution = 283;
constexpr std::uint16_t tagResolutionUnit = 296;
constexpr std::uint16_t typeShort = 3;
constexpr std::uint16_t typeLong = 4;
constexpr std::uint16_t typeRational = 5;
constexpr std::uint16_t typeSignedRational = 10;
constexpr std::uint16_t unitInch = 2;

std::optional<Order> orderOf(const QByteArray &header)
{
    if (header.startsWith(QByteArray("II*\0", 4)))
        return Order{false};
    if (header.startsWith(QByteArray("MM\0*", 4)))
        return Order{true};
    return std::nullopt;
}

// The size of one value of a type (BigTIFF's 64-bit ones among them); 0 for
// a type TIFF does not define.
int typeSize(std::uint16_t type)
{
    static const int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < std::size(sizes) ? sizes[type] : 0;
}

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

struct Entry
{
    qint64 position = 0; // of the 12-byte entry in the source
    QByteArray raw;      // the entry as stored
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
};

// Whether a rational entry says the value; reads its 8 bytes.
bool rationalSays(Source &source, const Entry &entry, const Order &o, const Target &target)
{
    if ((entry.type != typeRational && entry.type != typeSignedRational) || entry.count < 1)
        return false;
    const auto value = source.read(o.u32(entry.raw, 8), 8);
    if (!value)
        return false;
    const std::uint32_t numerator = o.u32(*value, 0), denominator = o.u32(*value, 4);
    if (entry.type == typeSignedRational && (numerator > 0x7fffffffu || denominator > 0x7fffffffu))
        return false;
    return target.equals(numerator, denominator);
}

// The one SHORT or LONG an entry holds.
std::optional<std::uint32_t> numberOf(const Entry &entry, const Order &o)
{
    if (entry.count != 1)
        return std::nullopt;
    if (entry.type == typeShort)
        return o.u16(entry.raw, 8);
    if (entry.type == typeLong)
        return o.u32(entry.raw, 8);
    return std::nullopt;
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

// Where an entry's value lies when it is not inside the entry: [start, end).
std::optional<std::pair<qint64, qint64>> valueRange(const Entry &entry, const Order &o)
{
    const qint64 length = qint64(typeSize(entry.type)) * entry.count;
    if (length <= 4)
        return std::nullopt;
    const qint64 start = o.u32(entry.raw, 8);
    return std::pair{start, start + length};
}

// The `count` entries of `table`, the 12-byte entries of the IFD at `offset`.
std::vector<Entry> parseEntries(const QByteArray &table, int count, qint64 offset, const Order &o)
{
    std::vector<Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        Entry e;
        e.position = offset + 2 + qint64(i) * 12;
        const char *raw = table.constData() + qsizetype(i) * 12;
        e.raw = QByteArray(raw, 12);
        e.tag = o.u16(raw);
        e.type = o.u16(raw + 2);
        e.count = o.u32(raw + 4);
        entries.push_back(e);
    }
    return entries;
}

// The entries of the IFD at `offset`; none when it is not there whole.
std::vector<Entry> entriesOf(Source &source, qint64 offset, const Order &o)
{
    const auto countBytes = offset >= 8 ? source.read(offset, 2) : std::nullopt;
    const int count = countBytes ? o.u16(*countBytes, 0) : 0;
    const auto table = count > 0 ? source.read(offset + 2, qint64(count) * 12) : std::nullopt;
    return table ? parseEntries(*table, count, offset, o) : std::vector<Entry>();
}

} // namespace

Plan planIfdResolution(Source &source, const Target &target, Place::Kind kind,
                       const std::vector<IfdValuePlanner> &values)
{
    Plan plan;
    const auto header = source.read(0, 8);
    if (!header)
        return refused(Refusal::DamagedTiff);
    const auto order = orderOf(*header);
    if (!order)
        return refused(Refusal::DamagedTiff);
    const Order o = *order;
    const qint64 ifd = o.u32(*header, 4);
    const auto countBytes = ifd >= 8 ? source.read(ifd, 2) : std::nullopt;
    if (!countBytes)
        return refused(Refusal::DamagedTiff);
    const int count = o.u16(*countBytes, 0);
    const auto table = source.read(ifd + 2, qint64(count) * 12 + 4);
    if (!table)
        return refused(Refusal::DamagedTiff);
    const std::vector<Entry> entries = parseEntries(*table, count, ifd, o);
    const auto first = [&](std::uint16_t tag) -> const Entry * {
        const auto found = std::find_if(entries.begin(), entries.end(), [tag](const Entry &e) { return e.tag == tag; });
        return found == entries.end() ? nullptr : &*found;
    };
    const Entry *x = first(tagXResolution), *y = first(tagYResolution), *unit = first(tagResolutionUnit);
    const auto unitValue = unit ? numberOf(*unit, o) : std::optional<std::uint32_t>(unitInch);
    const bool saying = x && y && rationalSays(source, *x, o, target) && rationalSays(source, *y, o, target)
                        && unitValue == unitInch;
    plan.found(kind, saying);

    // The values the caller plans: patched where they are, or moved.
    std::vector<Change> changes;
    struct Moved
    {
        const Entry *entry;
        QByteArray bytes;
        qint64 offset = 0; // where it goes
    };
    std::vector<Moved> moved;
    for (const IfdValuePlanner &planner : values) {
        const Entry *e = first(planner.tag);
        const auto range = e ? valueRange(*e, o) : std::nullopt;
        if (!range)
            continue;
        // Bytes, and not over the header or IFD0, which patching them would spoil.
        const qint64 ifdEnd = ifd + 2 + qint64(count) * 12 + 4;
        if (typeSize(e->type) != 1 || range->first < 8 || (range->first < ifdEnd && range->second > ifd))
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
        const std::vector<Entry> next = entriesOf(source, o.u32(*table, count * 12), o);
        const auto shared = [&](qint64 at) {
            for (const std::vector<Entry> *list : {&entries, &next}) {
                for (const Entry &e : *list) {
                    const auto range = valueRange(e, o);
                    if (&e != x && &e != y && range && range->first < at + 8 && range->second > at)
                        return true;
                }
            }
            return false;
        };
        const auto patchable = [&](const Entry *e) {
            if (!e || e->type != typeRational || e->count != 1)
                return false;
            const qint64 at = o.u32(e->raw, 8);
            // Not over the header or the IFD itself.
            return at >= 8 && at + 8 <= source.size()
                   && (at + 8 <= ifd || at >= ifd + 2 + qint64(count) * 12 + 4) && !shared(at);
        };
        std::vector<Change> tags;
        if (patchable(x) && patchable(y) && unit && unit->type == typeShort && unit->count == 1) {
            const qint64 xAt = o.u32(x->raw, 8), yAt = o.u32(y->raw, 8);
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
        for (const Entry &e : entries) {
            if (e.tag != tagXResolution && e.tag != tagYResolution && e.tag != tagResolutionUnit)
                kept.push_back(e.raw);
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
            std::replace(kept.begin(), kept.end(), m.entry->raw, movedEntry(m));
        const qint64 rationals = newIfd + 2 + qint64(kept.size() + 3) * 12 + 4;
        kept.push_back(entryBytes(tagXResolution, typeRational, 1, o.of32(std::uint32_t(rationals)), o));
        kept.push_back(entryBytes(tagYResolution, typeRational, 1, o.of32(std::uint32_t(rationals + 8)), o));
        kept.push_back(entryBytes(tagResolutionUnit, typeShort, 1, o.of16(unitInch) + QByteArray(2, '\0'), o));
        std::stable_sort(kept.begin(), kept.end(),
                         [o](const QByteArray &a, const QByteArray &b) { return o.u16(a, 0) < o.u16(b, 0); });
        pad(newIfd);
        added += o.of16(std::uint16_t(kept.size()));
        for (const QByteArray &e : kept)
            added += e;
        added += table->right(4); // the next IFD, as it was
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
    const Order o{false};
    QByteArray exif("II*\0", 4);
    exif += o.of32(8);
    exif += o.of16(3);
    const std::uint32_t values = 8 + 2 + 3 * 12 + 4;
    exif += entryBytes(tagXResolution, typeRational, 1, o.of32(values), o);
    exif += entryBytes(tagYResolution, typeRational, 1, o.of32(values + 8), o);
    exif += entryBytes(tagResolutionUnit, typeShort, 1, o.of16(unitInch) + QByteArray(2, '\0'), o);
    exif += o.of32(0);
    exif += rationalBytes(target, o) + rationalBytes(target, o);
    return exif;
}

} // namespace dimvaro::imagewrite
