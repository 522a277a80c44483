// Walking ISO base media boxes: HEIF's items, references and properties, and
// JPEG XL's container.
#include "isobmff.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace dimvaro::containers {

namespace {

// Big-endian numbers read one after another from a box's data, every read
// checked against its end.
class Reader
{
public:
    explicit Reader(QByteArray data) : m_data(std::move(data)) {}

    bool ok() const { return m_ok; }
    qint64 position() const { return m_at; }
    void skip(qint64 count) { take(count); }

    // A number of `bytes` bytes: 0, 1, 2, 4 or 8.
    std::uint64_t number(int bytes)
    {
        // Once a read runs past the end, m_ok stays false and every later read gives 0; a width of
        // 0 takes nothing and yields 0, which lets "iloc" fields of size 0 be absent.
        const char *p = take(bytes);
        if (!p)
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | static_cast<unsigned char>(p[i]);
        return value;
    }
    std::uint8_t u8() { return std::uint8_t(number(1)); }
    std::uint16_t u16() { return std::uint16_t(number(2)); }
    std::uint32_t u32() { return std::uint32_t(number(4)); }

    std::array<char, 4> fourCc()
    {
        std::array<char, 4> type{};
        if (const char *p = take(4))
            std::memcpy(type.data(), p, 4);
        return type;
    }

    // A string ending in a zero byte, or at the end of the data.
    QByteArray string()
    {
        if (!m_ok)
            return {};
        const qsizetype zero = m_data.indexOf('\0', m_at);
        const qsizetype end = zero < 0 ? m_data.size() : zero;
        QByteArray text = m_data.mid(m_at, end - m_at);
        // Steps past the zero byte so the next read starts after it; with no zero byte the reader
        // ends at the data's end.
        m_at = zero < 0 ? end : end + 1;
        return text;
    }

private:
    const char *take(qint64 count)
    {
        // Comparing with the bytes left, not m_at + count with the size, cannot overflow.
        if (!m_ok || count < 0 || count > m_data.size() - m_at) {
            m_ok = false;
            return nullptr;
        }
        const char *p = m_data.constData() + m_at;
        m_at += count;
        return p;
    }

    QByteArray m_data;
    qint64 m_at = 0;
    bool m_ok = true;
};

// Box data is read into memory only this far: the item tables of a real file
// are a few kilobytes.
constexpr qint64 tableLimit = 16 << 20;

std::optional<QByteArray> dataOf(Source &source, const IsoBox &box)
{
    // A larger box is refused rather than read into memory.
    if (box.dataSize() > tableLimit)
        return std::nullopt;
    return source.read(box.dataOffset(), box.dataSize());
}

const IsoBox *find(const std::vector<IsoBox> &boxes, QByteArrayView type)
{
    // The first box of that type; later ones are ignored.
    const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const IsoBox &b) { return b.is(type); });
    return it == boxes.end() ? nullptr : &*it;
}

// "iinf": the item entries ("infe", versions 2 and 3).
std::optional<std::vector<HeifItem>> itemInfo(Source &source, const IsoBox &iinf)
{
    const auto data = dataOf(source, iinf);
    if (!data || data->size() < 4)
        return std::nullopt;
    Reader r(*data);
    const int version = r.u8();
    r.skip(3);
    // Version 0 stores the entry count in 16 bits, later versions in 32.
    const std::uint32_t count = version == 0 ? r.u16() : r.u32();
    if (!r.ok())
        return std::nullopt;
    // The entries are boxes after the count, up to the end of "iinf".
    const auto entries = isoBoxes(source, iinf.dataOffset() + r.position(), iinf.end());
    // Fewer boxes than the count fails; more are allowed, and boxes other than "infe" are skipped
    // below.
    if (!entries || entries->size() < count)
        return std::nullopt;
    std::vector<HeifItem> items;
    for (const IsoBox &entry : *entries) {
        if (!entry.is("infe"))
            continue;
        const auto bytes = dataOf(source, entry);
        if (!bytes)
            return std::nullopt;
        Reader e(*bytes);
        const int entryVersion = e.u8();
        // The 24-bit flags; bit 0 marks the item hidden.
        const std::uint32_t flags = std::uint32_t(e.number(3));
        if (entryVersion < 2)
            continue; // no item type: nothing the writer or the reader looks for
        HeifItem item;
        item.hidden = (flags & 1) != 0;
        // Version 2 stores a 16-bit item id, version 3 a 32-bit one.
        item.id = entryVersion == 2 ? e.u16() : e.u32();
        e.skip(2); // protection index
        item.type = e.fourCc();
        e.string(); // name
        if (item.is("mime"))
            item.contentType = e.string();
        // A field read past the entry's end fails the whole table rather than dropping one item.
        if (!e.ok())
            return std::nullopt;
        items.push_back(std::move(item));
    }
    return items;
}

// Whether the extents of items in the file must lie within it (the writer's
// reading, which changes bytes there), or may run past its end (the reader's,
// which tells a file cut short from a damaged one).
enum class Extents { WithinFile, MayRunPast };

// "iloc": where each item's extents lie.
bool locate(Source &source, const IsoBox &iloc, const IsoBox *idat, std::vector<HeifItem> &items, Extents rule)
{
    const auto data = dataOf(source, iloc);
    if (!data)
        return false;
    Reader r(*data);
    const int version = r.u8();
    r.skip(3);
    if (version > 2)
        return false;
    const int sizes = r.u16();
    // The 16-bit field packs four 4-bit sizes in bytes: 0x4400 gives offset 4, length 4, base 0
    // and (from version 1) index 0.
    const int offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15, baseSize = (sizes >> 4) & 15;
    const int indexSize = version > 0 ? sizes & 15 : 0;
    for (const int s : {offsetSize, lengthSize, baseSize, indexSize})
        if (s != 0 && s != 4 && s != 8)
            return false;
    // No real offset or length comes near this; past it, sums could overflow.
    constexpr std::uint64_t farOff = std::uint64_t(1) << 60;
    // Versions 0 and 1 store 16-bit counts and ids, version 2 32-bit ones.
    const std::uint32_t count = version < 2 ? r.u16() : r.u32();
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        const std::uint32_t id = version < 2 ? r.u16() : r.u32();
        // The construction method is the low 4 bits of a 16-bit field that version 0 lacks, so
        // there it is 0.
        const int method = version > 0 ? r.u16() & 15 : 0;
        const int reference = r.u16();
        const std::uint64_t base = r.number(baseSize);
        const int extents = r.u16();
        // An id that "iinf" does not list is still read through, so the reader stays in step, but
        // its extents are dropped; with duplicate ids the last item listed gets them.
        HeifItem *item = nullptr;
        for (HeifItem &candidate : items)
            if (candidate.id == id)
                item = &candidate;
        std::vector<HeifItem::Extent> located;
        bool pastEnd = false;
        for (int x = 0; x < extents && r.ok(); ++x) {
            // The extent index is read only to move past it.
            r.number(indexSize);
            const std::uint64_t offset = r.number(offsetSize);
            const std::uint64_t length = r.number(lengthSize);
            // Method 2 extents are read past but not located, so such an item ends with no
            // extents.
            if (method > 1)
                continue;
            // The extent within the file, or within the idat box's data.
            const qint64 start = method == 0 ? 0 : (idat ? idat->dataOffset() : -1);
            const qint64 limit = method == 0 ? source.size() : (idat ? idat->end() : -1);
            // Each of the three numbers at most 2^60 keeps their sum, under 2^62, within qint64.
            if (start < 0 || base > farOff || offset > farOff || length > farOff)
                return false;
            const qint64 at = start + qint64(base) + qint64(offset);
            // A length of 0 means the rest of the region: with a limit of 1000 and an extent at
            // 600 the size is 400.
            const qint64 size = length == 0 ? limit - at : qint64(length);
            if (at <= limit && size >= 0 && size <= limit - at) {
                located.push_back({at, size});
                continue;
            }
            // Past the end of a file cut short: kept as it is declared.
            if (method != 0 || rule != Extents::MayRunPast)
                return false;
            pastEnd = true;
            // A declared length of 0 is kept as 0, since "the rest of the file" no longer reaches
            // the extent.
            located.push_back({at, length == 0 ? 0 : qint64(length)});
        }
        if (item) {
            item->constructionMethod = method;
            item->dataReference = reference;
            item->extents = std::move(located);
            item->pastEnd = pastEnd;
        }
    }
    // A table cut short, even inside an item's extents, fails as a whole.
    return r.ok();
}

// The items of the "meta" box among `top`, the file's top-level boxes, and
// the boxes inside it.
struct MetaBoxes
{
    std::vector<IsoBox> inside;
    std::vector<HeifItem> items;
};

std::optional<MetaBoxes> metaItems(Source &source, const std::vector<IsoBox> &top, Extents rule)
{
    // The file must open with "ftyp"; a "meta" box alone does not make it a HEIF file.
    if (top.empty() || !top.front().is("ftyp"))
        return std::nullopt;
    const IsoBox *meta = find(top, "meta");
    if (!meta || meta->dataSize() < 4)
        return std::nullopt;
    auto inMeta = isoBoxes(source, meta->dataOffset() + 4, meta->end()); // after version and flags
    if (!inMeta)
        return std::nullopt;
    const IsoBox *iinf = find(*inMeta, "iinf");
    const IsoBox *iloc = find(*inMeta, "iloc");
    if (!iinf || !iloc)
        return std::nullopt;
    auto items = itemInfo(source, *iinf);
    // The "idat" box is optional; without it, find gives null and only method 1 extents fail.
    if (!items || !locate(source, *iloc, find(*inMeta, "idat"), *items, rule))
        return std::nullopt;
    return MetaBoxes{std::move(*inMeta), std::move(*items)};
}

// "hdlr": the handler type, after version, flags and a field of 4 bytes.
std::optional<QByteArray> handlerType(Source &source, const IsoBox &hdlr)
{
    const auto data = dataOf(source, hdlr);
    if (!data || data->size() < 12)
        return std::nullopt;
    // Bytes 8 to 11: after version and flags (4 bytes) and a 4-byte field before the handler type.
    return data->mid(8, 4);
}

// "pitm": the primary item's id.
std::optional<std::uint32_t> primaryItem(Source &source, const IsoBox &pitm)
{
    const auto data = dataOf(source, pitm);
    if (!data)
        return std::nullopt;
    Reader r(*data);
    const int version = r.u8();
    r.skip(3);
    const std::uint32_t id = version == 0 ? r.u16() : r.u32();
    // A "pitm" box cut short fails heifMeta rather than leaving primary at 0.
    return r.ok() ? std::optional(id) : std::nullopt;
}

// "iref": one box for each reference, its type the reference's.
bool references(Source &source, const IsoBox &iref, std::vector<HeifReference> &found)
{
    const auto data = dataOf(source, iref);
    if (!data || data->size() < 4)
        return false;
    // The version is the first byte; any nonzero one is taken as 32-bit ids.
    const bool wide = data->at(0) != 0; // version 1: 32-bit item ids
    const auto children = isoBoxes(source, iref.dataOffset() + 4, iref.end());
    if (!children)
        return false;
    for (const IsoBox &child : *children) {
        const auto bytes = dataOf(source, child);
        if (!bytes)
            return false;
        Reader r(*bytes);
        HeifReference reference;
        // Each child's box type is its reference type, such as "dimg" or "thmb".
        reference.type = child.type;
        reference.from = wide ? r.u32() : r.u16();
        const int count = r.u16();
        // A "to" list cut short stops the loop and fails the whole "iref" below.
        for (int i = 0; i < count && r.ok(); ++i)
            reference.to.push_back(wide ? r.u32() : r.u16());
        if (!r.ok())
            return false;
        found.push_back(std::move(reference));
    }
    return true;
}

// One property of "ipco", with the values of those that size the image.
std::optional<HeifProperty> property(Source &source, const IsoBox &box)
{
    HeifProperty property;
    property.type = box.type;
    // Properties that do not size the image keep only their type, and their data is never read.
    const bool sizing = property.is("ispe") || property.is("irot") || property.is("imir") || property.is("clap");
    if (!sizing)
        return property;
    const auto data = dataOf(source, box);
    if (!data)
        return std::nullopt;
    Reader r(*data);
    if (property.is("ispe")) {
        r.skip(4); // version and flags
        property.width = r.u32();
        property.height = r.u32();
    } else if (property.is("irot")) {
        // The low 2 bits only; the rest of the byte is reserved.
        property.quarterTurns = r.u8() & 3;
    } else if (property.is("imir")) {
        property.mirrorAxis = r.u8() & 1;
    } else {
        // Eight 32-bit numbers: numerator and denominator for width, height and the two offsets.
        for (std::uint32_t &number : property.cleanAperture)
            number = r.u32();
    }
    return r.ok() ? std::optional(property) : std::nullopt;
}

// "iprp": the properties ("ipco") and which items have them ("ipma").
bool itemProperties(Source &source, const IsoBox &iprp, HeifMeta &meta)
{
    const auto inside = isoBoxes(source, iprp.dataOffset(), iprp.end());
    if (!inside)
        return false;
    // Without "ipco", no properties are held, so any nonzero index in "ipma" fails the range check
    // below.
    if (const IsoBox *ipco = find(*inside, "ipco")) {
        const auto boxes = isoBoxes(source, ipco->dataOffset(), ipco->end());
        if (!boxes)
            return false;
        for (const IsoBox &box : *boxes) {
            auto found = property(source, box);
            if (!found)
                return false;
            // Order matters: an association's index 1 names the first property pushed here.
            meta.properties.push_back(*found);
        }
    }
    // Every "ipma" box is read, each adding its associations.
    for (const IsoBox &ipma : *inside) {
        if (!ipma.is("ipma"))
            continue;
        const auto data = dataOf(source, ipma);
        if (!data)
            return false;
        Reader r(*data);
        const int version = r.u8();
        // Bit 0 of the flags makes each index 16 bits rather than 8.
        const bool wideIndex = (r.number(3) & 1) != 0;
        const std::uint32_t count = r.u32();
        for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
            HeifMeta::Association association;
            association.item = version < 1 ? r.u16() : r.u32();
            const int associated = r.u8();
            for (int a = 0; a < associated && r.ok(); ++a) {
                // The top bit says whether the property is essential.
                const std::uint16_t index = wideIndex ? r.u16() & 0x7fff : r.u8() & 0x7f;
                // An index past the properties read fails; index 0 means no property and is
                // dropped.
                if (index > meta.properties.size())
                    return false;
                if (index != 0)
                    association.properties.push_back(index);
            }
            meta.associations.push_back(std::move(association));
        }
        if (!r.ok())
            return false;
    }
    return true;
}

} // namespace

namespace {

// The boxes from `begin` to `end`; with `cutShort` given, a box that runs past
// `end` ends the walk and sets it, rather than failing it.
std::optional<std::vector<IsoBox>> walk(Source &source, qint64 begin, qint64 end, bool *cutShort)
{
    if (begin < 0 || end < begin || end > source.size())
        return std::nullopt;
    std::vector<IsoBox> boxes;
    // Without `cutShort`, a box running past `end` fails the walk; with it, the walk returns the
    // whole boxes found so far and marks the cut.
    const auto runsPast = [&]() -> std::optional<std::vector<IsoBox>> {
        if (!cutShort)
            return std::nullopt;
        *cutShort = true;
        return std::move(boxes);
    };
    for (qint64 at = begin; at < end;) {
        // Fewer than 8 bytes cannot hold a size and a type.
        if (end - at < 8)
            return runsPast();
        // Up to 16 bytes, enough for the 64-bit size after the type.
        const auto header = source.read(at, std::min<qint64>(16, end - at));
        if (!header)
            return std::nullopt;
        IsoBox box;
        box.offset = at;
        std::memcpy(box.type.data(), header->constData() + 4, 4);
        const quint32 size = qFromBigEndian<quint32>(header->constData());
        if (size == 1) {
            if (header->size() < 16)
                return runsPast();
            const quint64 large = qFromBigEndian<quint64>(header->constData() + 8);
            // A large size past the region ends the walk like any box running past.
            if (large > quint64(end - at))
                return runsPast();
            box.headerSize = 16;
            box.size = qint64(large);
        } else {
            // Size 0 makes the box run to `end`.
            box.size = size == 0 ? end - at : qint64(size);
        }
        // A size under the header (such as 4) is damage, not a cut, so it fails even the top-level
        // walk; it also keeps every box at least 8 bytes, so the walk always moves forward.
        if (box.size < box.headerSize)
            return std::nullopt;
        if (box.size > end - at)
            return runsPast();
        boxes.push_back(box);
        at = box.end();
    }
    return boxes;
}

} // namespace

std::optional<std::vector<IsoBox>> isoBoxes(Source &source, qint64 begin, qint64 end)
{
    return walk(source, begin, end, nullptr);
}

std::optional<IsoTopLevel> isoTopLevel(Source &source)
{
    IsoTopLevel top;
    // The whole file is walked, so a box cut short at its end marks cutShort instead of failing.
    auto boxes = walk(source, 0, source.size(), &top.cutShort);
    if (!boxes)
        return std::nullopt;
    top.boxes = std::move(*boxes);
    return top;
}

std::vector<QByteArray> isoBrands(Source &source)
{
    const auto top = source.read(0, std::min<qint64>(source.size(), 8));
    if (!top || top->size() < 8 || top->mid(4, 4) != "ftyp")
        return {};
    const quint32 size = qFromBigEndian<quint32>(top->constData());
    // At least 16 bytes (header, major brand, minor version), at most 4096, and a whole number of
    // 4-byte brands.
    if (size < 16 || size > 4096 || size % 4 != 0)
        return {};
    const auto box = source.read(0, size);
    if (!box)
        return {};
    // The major brand at 8; the minor version at 12 is skipped, and compatible brands follow from
    // 16.
    std::vector<QByteArray> brands{box->mid(8, 4)};
    for (qint64 at = 16; at < size; at += 4)
        brands.push_back(box->mid(at, 4));
    return brands;
}

std::optional<std::vector<HeifItem>> heifItems(Source &source)
{
    // The strict walk: any top-level box cut short fails, unlike heifMeta's walk.
    const auto top = isoBoxes(source, 0, source.size());
    if (!top)
        return std::nullopt;
    auto meta = metaItems(source, *top, Extents::WithinFile);
    if (!meta)
        return std::nullopt;
    return std::move(meta->items);
}

const HeifItem *HeifMeta::item(std::uint32_t id) const
{
    const auto it = std::find_if(items.begin(), items.end(), [id](const HeifItem &i) { return i.id == id; });
    return it == items.end() ? nullptr : &*it;
}

std::vector<const HeifProperty *> HeifMeta::propertiesOf(std::uint32_t id) const
{
    std::vector<const HeifProperty *> found;
    for (const Association &association : associations) {
        if (association.item != id)
            continue;
        for (const std::uint16_t index : association.properties)
            found.push_back(&properties[index - 1]);
    }
    return found;
}

std::vector<std::uint32_t> HeifMeta::referencedFrom(std::uint32_t from, QByteArrayView type) const
{
    std::vector<std::uint32_t> found;
    for (const HeifReference &reference : references)
        if (reference.from == from && reference.is(type))
            found.insert(found.end(), reference.to.begin(), reference.to.end());
    return found;
}

std::optional<HeifMeta> heifMeta(Source &source)
{
    const auto top = isoTopLevel(source);
    if (!top)
        return std::nullopt;
    auto inMeta = metaItems(source, top->boxes, Extents::MayRunPast);
    if (!inMeta)
        return std::nullopt;
    HeifMeta meta;
    meta.items = std::move(inMeta->items);
    // The cut lies in a box after the whole "meta" box, since metaItems needed it whole.
    meta.cutShort = top->cutShort;
    const std::vector<IsoBox> &inside = inMeta->inside;
    if (const IsoBox *hdlr = find(inside, "hdlr")) {
        auto type = handlerType(source, *hdlr);
        if (!type)
            return std::nullopt;
        meta.handler = std::move(*type);
    }
    if (const IsoBox *pitm = find(inside, "pitm")) {
        const auto id = primaryItem(source, *pitm);
        if (!id)
            return std::nullopt;
        meta.primary = *id;
    }
    // An "iref" box is optional, but one that is present and cannot be read fails the whole meta.
    if (const IsoBox *iref = find(inside, "iref"); iref && !references(source, *iref, meta.references))
        return std::nullopt;
    if (const IsoBox *iprp = find(inside, "iprp"); iprp && !itemProperties(source, *iprp, meta))
        return std::nullopt;
    return meta;
}

std::optional<std::vector<IsoBox>> jxlBoxes(Source &source)
{
    const auto start = source.read(0, std::min<qint64>(source.size(), jxlContainerSignature.size()));
    // A bare JPEG XL codestream, without the container, is refused here.
    if (!start || *start != jxlContainerSignature)
        return std::nullopt;
    // The signature box is itself a 12-byte box, so the walk starts at offset 0 and includes it.
    return isoBoxes(source, 0, source.size());
}

} // namespace dimvaro::containers
