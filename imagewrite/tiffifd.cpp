#include "tiffifd.h"

#include "bytes.h"

#include <algorithm>
#include <iterator>

namespace dimvaro::imagewrite {

namespace {

using namespace bytes;

constexpr std::uint16_t tagXResolution = 282;
constexpr std::uint16_t tagYResolution = 283;
constexpr std::uint16_t tagResolutionUnit = 296;
constexpr std::uint16_t typeShort = 3;
constexpr std::uint16_t typeLong = 4;
constexpr std::uint16_t typeRational = 5;
constexpr std::uint16_t typeSignedRational = 10;
constexpr std::uint16_t unitInch = 2;

// A plan that refuses the directories as damaged.
IfdPlan broken()
{
    IfdPlan plan;
    plan.refusal = QStringLiteral("i dati TIFF del file sono danneggiati");
    return plan;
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
bool rationalSays(Source &source, const Entry &entry, bool big, const Target &target)
{
    if ((entry.type != typeRational && entry.type != typeSignedRational) || entry.count < 1)
        return false;
    const auto value = source.read(u32(entry.raw, 8, big), 8);
    if (!value)
        return false;
    const std::uint32_t numerator = u32(*value, 0, big), denominator = u32(*value, 4, big);
    if (entry.type == typeSignedRational && (numerator > 0x7fffffffu || denominator > 0x7fffffffu))
        return false;
    return target.equals(numerator, denominator);
}

std::optional<std::uint32_t> unitOf(const Entry &entry, bool big)
{
    if (entry.count != 1)
        return std::nullopt;
    if (entry.type == typeShort)
        return u16(entry.raw, 8, big);
    if (entry.type == typeLong)
        return u32(entry.raw, 8, big);
    return std::nullopt;
}

QByteArray rationalBytes(const Target &target, bool big)
{
    const auto [numerator, denominator] = target.rational();
    return of32(numerator, big) + of32(denominator, big);
}

QByteArray entryBytes(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const QByteArray &value4, bool big)
{
    return of16(tag, big) + of16(type, big) + of32(count, big) + value4;
}

// Where an entry's value lies when it is not inside the entry: [start, end).
std::optional<std::pair<qint64, qint64>> valueRange(const Entry &entry, bool big)
{
    static const int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    const int size = entry.type < std::size(sizes) ? sizes[entry.type] : 0;
    const qint64 length = qint64(size) * entry.count;
    if (length <= 4)
        return std::nullopt;
    const qint64 start = u32(entry.raw, 8, big);
    return std::pair{start, start + length};
}

// The `count` entries of `table`, the 12-byte entries of the IFD at `offset`.
std::vector<Entry> parseEntries(const QByteArray &table, int count, qint64 offset, bool big)
{
    std::vector<Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        Entry e;
        e.position = offset + 2 + qint64(i) * 12;
        e.raw = table.mid(i * 12, 12);
        e.tag = u16(e.raw, 0, big);
        e.type = u16(e.raw, 2, big);
        e.count = u32(e.raw, 4, big);
        entries.push_back(e);
    }
    return entries;
}

// The entries of the IFD at `offset`; none when it is not there whole.
std::vector<Entry> entriesOf(Source &source, qint64 offset, bool big)
{
    const auto countBytes = offset >= 8 ? source.read(offset, 2) : std::nullopt;
    const int count = countBytes ? u16(*countBytes, 0, big) : 0;
    const auto table = count > 0 ? source.read(offset + 2, qint64(count) * 12) : std::nullopt;
    return table ? parseEntries(*table, count, offset, big) : std::vector<Entry>();
}

} // namespace

IfdPlan planIfdResolution(Source &source, const Target &target)
{
    IfdPlan plan;
    const auto header = source.read(0, 8);
    if (!header)
        return broken();
    bool big;
    if (header->startsWith(QByteArray("II*\0", 4)))
        big = false;
    else if (header->startsWith(QByteArray("MM\0*", 4)))
        big = true;
    else
        return broken();
    const qint64 ifd = u32(*header, 4, big);
    const auto countBytes = ifd >= 8 ? source.read(ifd, 2) : std::nullopt;
    if (!countBytes)
        return broken();
    const int count = u16(*countBytes, 0, big);
    const auto table = source.read(ifd + 2, qint64(count) * 12 + 4);
    if (!table)
        return broken();
    const std::vector<Entry> entries = parseEntries(*table, count, ifd, big);
    const Entry *x = nullptr, *y = nullptr, *unit = nullptr;
    for (const Entry &e : entries) {
        if (e.tag == tagXResolution && !x)
            x = &e;
        else if (e.tag == tagYResolution && !y)
            y = &e;
        else if (e.tag == tagResolutionUnit && !unit)
            unit = &e;
    }
    const auto unitValue = unit ? unitOf(*unit, big) : std::optional<std::uint32_t>(unitInch);
    plan.saying = x && y && rationalSays(source, *x, big, target) && rationalSays(source, *y, big, target)
                  && unitValue == unitInch;
    if (plan.saying)
        return plan;

    // Patched where they are, when they have the layout that holds the value
    // and no other value shares their bytes (a writer may point the
    // thumbnail's resolution in IFD1 at the same rational as the image's).
    const std::vector<Entry> next = entriesOf(source, u32(*table, count * 12, big), big);
    const auto shared = [&](qint64 at) {
        for (const std::vector<Entry> *list : {&entries, &next}) {
            for (const Entry &e : *list) {
                const auto range = valueRange(e, big);
                if (&e != x && &e != y && range && range->first < at + 8 && range->second > at)
                    return true;
            }
        }
        return false;
    };
    const auto patchable = [&](const Entry *e) {
        if (!e || e->type != typeRational || e->count != 1)
            return false;
        const qint64 at = u32(e->raw, 8, big);
        // Not over the header or the IFD itself.
        return at >= 8 && at + 8 <= source.size() && (at + 8 <= ifd || at >= ifd + 2 + qint64(count) * 12 + 4)
               && !shared(at);
    };
    if (patchable(x) && patchable(y) && unit && unit->type == typeShort && unit->count == 1) {
        const qint64 xAt = u32(x->raw, 8, big), yAt = u32(y->raw, 8, big);
        const QByteArray value = rationalBytes(target, big);
        std::vector<Change> changes;
        changes.push_back({xAt, 8, value});
        if (yAt != xAt)
            changes.push_back({yAt, 8, value});
        changes.push_back({unit->position + 8, 2, of16(unitInch, big)});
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
    if (newCount > 0xffff || values + 16 > 0xffffffffLL) {
        plan.refusal = QStringLiteral("il file è troppo grande per aggiungere la risoluzione");
        return plan;
    }
    QByteArray unitValueBytes = of16(unitInch, big) + QByteArray(2, '\0');
    kept.push_back(entryBytes(tagXResolution, typeRational, 1, of32(std::uint32_t(values), big), big));
    kept.push_back(entryBytes(tagYResolution, typeRational, 1, of32(std::uint32_t(values + 8), big), big));
    kept.push_back(entryBytes(tagResolutionUnit, typeShort, 1, unitValueBytes, big));
    std::stable_sort(kept.begin(), kept.end(),
                     [big](const QByteArray &a, const QByteArray &b) { return u16(a, 0, big) < u16(b, 0, big); });
    QByteArray added(padding, '\0');
    added += of16(std::uint16_t(newCount), big);
    for (const QByteArray &e : kept)
        added += e;
    added += table->right(4); // the next IFD, as it was
    added += rationalBytes(target, big) + rationalBytes(target, big);
    plan.changes.push_back({4, 4, of32(std::uint32_t(newIfd), big)});
    plan.changes.push_back({end, 0, added});
    return plan;
}

QByteArray minimalExif(const Target &target)
{
    const bool big = false;
    QByteArray exif("II*\0", 4);
    exif += of32(8, big);
    exif += of16(3, big);
    const std::uint32_t values = 8 + 2 + 3 * 12 + 4;
    exif += entryBytes(tagXResolution, typeRational, 1, of32(values, big), big);
    exif += entryBytes(tagYResolution, typeRational, 1, of32(values + 8, big), big);
    exif += entryBytes(tagResolutionUnit, typeShort, 1, of16(unitInch, big) + QByteArray(2, '\0'), big);
    exif += of32(0, big);
    exif += rationalBytes(target, big) + rationalBytes(target, big);
    return exif;
}

} // namespace dimvaro::imagewrite
