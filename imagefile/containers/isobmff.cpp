// Walking ISO base media boxes: HEIF's items and JPEG XL's container.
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
        m_at = zero < 0 ? end : end + 1;
        return text;
    }

private:
    const char *take(qint64 count)
    {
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
    if (box.dataSize() > tableLimit)
        return std::nullopt;
    return source.read(box.dataOffset(), box.dataSize());
}

const IsoBox *find(const std::vector<IsoBox> &boxes, QByteArrayView type)
{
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
    const std::uint32_t count = version == 0 ? r.u16() : r.u32();
    if (!r.ok())
        return std::nullopt;
    const auto entries = isoBoxes(source, iinf.dataOffset() + r.position(), iinf.end());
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
        e.skip(3);
        if (entryVersion < 2)
            continue; // no item type: nothing the writer looks for
        HeifItem item;
        item.id = entryVersion == 2 ? e.u16() : e.u32();
        e.skip(2); // protection index
        item.type = e.fourCc();
        e.string(); // name
        if (item.is("mime"))
            item.contentType = e.string();
        if (!e.ok())
            return std::nullopt;
        items.push_back(std::move(item));
    }
    return items;
}

// "iloc": where each item's extents lie.
bool locate(Source &source, const IsoBox &iloc, const IsoBox *idat, std::vector<HeifItem> &items)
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
    const int offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15, baseSize = (sizes >> 4) & 15;
    const int indexSize = version > 0 ? sizes & 15 : 0;
    for (const int s : {offsetSize, lengthSize, baseSize, indexSize})
        if (s != 0 && s != 4 && s != 8)
            return false;
    const std::uint32_t count = version < 2 ? r.u16() : r.u32();
    for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
        const std::uint32_t id = version < 2 ? r.u16() : r.u32();
        const int method = version > 0 ? r.u16() & 15 : 0;
        r.skip(2); // data reference index
        const std::uint64_t base = r.number(baseSize);
        const int extents = r.u16();
        HeifItem *item = nullptr;
        for (HeifItem &candidate : items)
            if (candidate.id == id)
                item = &candidate;
        std::vector<HeifItem::Extent> located;
        for (int x = 0; x < extents && r.ok(); ++x) {
            r.number(indexSize);
            const std::uint64_t offset = r.number(offsetSize);
            const std::uint64_t length = r.number(lengthSize);
            if (method > 1)
                continue;
            // The extent within the file, or within the idat box's data.
            const qint64 start = method == 0 ? 0 : (idat ? idat->dataOffset() : -1);
            const qint64 limit = method == 0 ? source.size() : (idat ? idat->end() : -1);
            if (start < 0 || base > std::uint64_t(limit) || offset > std::uint64_t(limit))
                return false;
            const qint64 at = start + qint64(base) + qint64(offset);
            const qint64 size = length == 0 ? limit - at : qint64(std::min<std::uint64_t>(length, std::uint64_t(limit)));
            if (at > limit || size < 0 || size > limit - at)
                return false;
            located.push_back({at, size});
        }
        if (item) {
            item->constructionMethod = method;
            item->extents = std::move(located);
        }
    }
    return r.ok();
}

} // namespace

std::optional<std::vector<IsoBox>> isoBoxes(Source &source, qint64 begin, qint64 end)
{
    if (begin < 0 || end < begin || end > source.size())
        return std::nullopt;
    std::vector<IsoBox> boxes;
    for (qint64 at = begin; at < end;) {
        if (end - at < 8)
            return std::nullopt;
        const auto header = source.read(at, std::min<qint64>(16, end - at));
        if (!header)
            return std::nullopt;
        IsoBox box;
        box.offset = at;
        std::memcpy(box.type.data(), header->constData() + 4, 4);
        const quint32 size = qFromBigEndian<quint32>(header->constData());
        if (size == 1) {
            if (header->size() < 16)
                return std::nullopt;
            const quint64 large = qFromBigEndian<quint64>(header->constData() + 8);
            if (large > quint64(end - at))
                return std::nullopt;
            box.headerSize = 16;
            box.size = qint64(large);
        } else {
            box.size = size == 0 ? end - at : qint64(size);
        }
        if (box.size < box.headerSize || box.size > end - at)
            return std::nullopt;
        boxes.push_back(box);
        at = box.end();
    }
    return boxes;
}

std::vector<QByteArray> isoBrands(Source &source)
{
    const auto top = source.read(0, std::min<qint64>(source.size(), 8));
    if (!top || top->size() < 8 || top->mid(4, 4) != "ftyp")
        return {};
    const quint32 size = qFromBigEndian<quint32>(top->constData());
    if (size < 16 || size > 4096 || size % 4 != 0)
        return {};
    const auto box = source.read(0, size);
    if (!box)
        return {};
    std::vector<QByteArray> brands{box->mid(8, 4)};
    for (qint64 at = 16; at < size; at += 4)
        brands.push_back(box->mid(at, 4));
    return brands;
}

std::optional<std::vector<HeifItem>> heifItems(Source &source)
{
    const auto top = isoBoxes(source, 0, source.size());
    if (!top || top->empty() || !top->front().is("ftyp"))
        return std::nullopt;
    const IsoBox *meta = find(*top, "meta");
    if (!meta || meta->dataSize() < 4)
        return std::nullopt;
    const auto inMeta = isoBoxes(source, meta->dataOffset() + 4, meta->end()); // after version and flags
    if (!inMeta)
        return std::nullopt;
    const IsoBox *iinf = find(*inMeta, "iinf");
    const IsoBox *iloc = find(*inMeta, "iloc");
    if (!iinf || !iloc)
        return std::nullopt;
    auto items = itemInfo(source, *iinf);
    if (!items || !locate(source, *iloc, find(*inMeta, "idat"), *items))
        return std::nullopt;
    return items;
}

std::optional<std::vector<IsoBox>> jxlBoxes(Source &source)
{
    const auto start = source.read(0, std::min<qint64>(source.size(), jxlContainerSignature.size()));
    if (!start || *start != jxlContainerSignature)
        return std::nullopt;
    return isoBoxes(source, 0, source.size());
}

} // namespace dimvaro::containers
