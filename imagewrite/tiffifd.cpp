// Finding and writing the resolution tags of a TIFF structure's first IFD.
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

std::optional<std::uint32_t> unitOf(const Entry &entry, const Order &o)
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
    static const int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    const int size = entry.type < std::size(sizes) ? sizes[entry.type] : 0;
    const qint64 length = qint64(size) * entry.count;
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

Plan planIfdResolution(Source &source, const Target &target, Place::Kind kind)
{
    Plan plan;
    const auto header = source.read(0, 8);
    if (!header)
        return refused(Refusal::DamagedTiff);
    Order o;
    if (header->startsWith(QByteArray("II*\0", 4)))
        o.big = false;
    else if (header->startsWith(QByteArray("MM\0*", 4)))
        o.big = true;
    else
        return refused(Refusal::DamagedTiff);
    const qint64 ifd = o.u32(*header, 4);
    const auto countBytes = ifd >= 8 ? source.read(ifd, 2) : std::nullopt;
    if (!countBytes)
        return refused(Refusal::DamagedTiff);
    const int count = o.u16(*countBytes, 0);
    const auto table = source.read(ifd + 2, qint64(count) * 12 + 4);
    if (!table)
        return refused(Refusal::DamagedTiff);
    const std::vector<Entry> entries = parseEntries(*table, count, ifd, o);
    const Entry *x = nullptr, *y = nullptr, *unit = nullptr;
    for (const Entry &e : entries) {
        if (e.tag == tagXResolution && !x)
            x = &e;
        else if (e.tag == tagYResolution && !y)
            y = &e;
        else if (e.tag == tagResolutionUnit && !unit)
            unit = &e;
    }
    const auto unitValue = unit ? unitOf(*unit, o) : std::optional<std::uint32_t>(unitInch);
    const bool saying = x && y && rationalSays(source, *x, o, target) && rationalSays(source, *y, o, target)
                        && unitValue == unitInch;
    plan.found(kind, saying);
    if (saying)
        return plan;

    // Patched where they are, when they have the layout that holds the value
    // and no other value shares their bytes (a writer may point the
    // thumbnail's resolution in IFD1 at the same rational as the image's).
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
        return at >= 8 && at + 8 <= source.size() && (at + 8 <= ifd || at >= ifd + 2 + qint64(count) * 12 + 4)
               && !shared(at);
    };
    if (patchable(x) && patchable(y) && unit && unit->type == typeShort && unit->count == 1) {
        const qint64 xAt = o.u32(x->raw, 8), yAt = o.u32(y->raw, 8);
        const QByteArray value = rationalBytes(target, o);
        std::vector<Change> changes;
        changes.push_back({xAt, 8, value});
        if (yAt != xAt)
            changes.push_back({yAt, 8, value});
        changes.push_back({unit->position + 8, 2, o.of16(unitInch)});
        std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.offset < b.offset; });
        bool overlapping = false;
        for (size_t i = 1; i < changes.size(); ++i)
            overlapping |= changes[i - 1].offset + changes[i - 1].removed > changes[i].offset;
        if (!overlapping) {
            plan.changes = std::move(changes);
            return plan;
        }
    }

    // A new IFD0 at the end.
    const qint64 end = source.size();
    const qint64 padding = end % 2;
    const qint64 newIfd = end + padding;
    std::vector<QByteArray> kept;
    for (const Entry &e : entries) {
        if (e.tag != tagXResolution && e.tag != tagYResolution && e.tag != tagResolutionUnit)
            kept.push_back(e.raw);
    }
    const qint64 newCount = qint64(kept.size()) + 3;
    const qint64 values = newIfd + 2 + newCount * 12 + 4;
    if (newCount > 0xffff || values + 16 > 0xffffffffLL)
        return refused(Refusal::FileTooLarge);
    QByteArray unitValueBytes = o.of16(unitInch) + QByteArray(2, '\0');
    kept.push_back(entryBytes(tagXResolution, typeRational, 1, o.of32(std::uint32_t(values)), o));
    kept.push_back(entryBytes(tagYResolution, typeRational, 1, o.of32(std::uint32_t(values + 8)), o));
    kept.push_back(entryBytes(tagResolutionUnit, typeShort, 1, unitValueBytes, o));
    std::stable_sort(kept.begin(), kept.end(),
                     [o](const QByteArray &a, const QByteArray &b) { return o.u16(a, 0) < o.u16(b, 0); });
    QByteArray added(padding, '\0');
    added += o.of16(std::uint16_t(newCount));
    for (const QByteArray &e : kept)
        added += e;
    added += table->right(4); // the next IFD, as it was
    added += rationalBytes(target, o) + rationalBytes(target, o);
    plan.changes.push_back({4, 4, o.of32(std::uint32_t(newIfd))});
    plan.changes.push_back({end, 0, added});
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
