// The header of a HEIF (HEIC) or AVIF file, read from its boxes: the tables
// of its "meta" box that say what the primary image is, how large, turned and
// cropped how, and where its EXIF and XMP items lie, which alone are read.
// The coded pixels are never read: a file cut short in them still gives
// its size. libheif reads the files whose boxes hold what this reading
// does not follow.
#include "heif.h"

#include "containers/isobmff.h"

#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace dimvaro::boxedimage {

namespace {

// The largest width or height accepted, in pixels. libheif refuses a file
// whose images claim more before it makes anything of them.
constexpr int largestSide = 1 << 17;

// libheif reads through these, from the source, at a position of its own.
struct Reading
{
    containers::Source *source;
    qint64 position = 0;
    bool failed = false; // a read the file's size promised came back short
};

int64_t position(void *reading)
{
    return static_cast<Reading *>(reading)->position;
}

int readBytes(void *data, size_t size, void *reading)
{
    auto *r = static_cast<Reading *>(reading);
    if (size == 0)
        return 0;
    const auto bytes = r->source->read(r->position, qint64(size));
    if (!bytes) {
        // libheif asks only for bytes within the size it was told, and
        // aborts on a failed read of an item's data; a file cut short while
        // it is read (or failing to be read) gives zeros instead, and no
        // image.
        r->failed = true;
        std::memset(data, 0, size);
        r->position += qint64(size);
        return 0;
    }
    std::memcpy(data, bytes->constData(), size);
    r->position += qint64(size);
    return 0;
}

int seekTo(int64_t position, void *reading)
{
    auto *r = static_cast<Reading *>(reading);
    if (position < 0 || position > r->source->size())
        return 1;
    r->position = position;
    return 0;
}

heif_reader_grow_status waitForSize(int64_t size, void *reading)
{
    return size <= static_cast<Reading *>(reading)->source->size() ? heif_reader_grow_status_size_reached
                                                                   : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader sourceReader = {1, position, readBytes, seekTo, waitForSize};

// The metadata item of the given type (and MIME type, for "mime" items)
// attached to the image: the first one, whole, or empty.
QByteArray metadata(const heif_image_handle *image, const char *type, const char *contentType = nullptr)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(image, type);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_image_handle_get_list_of_metadata_block_IDs(image, type, ids.data(), count);
    for (const heif_item_id id : ids) {
        if (contentType && std::strcmp(heif_image_handle_get_metadata_content_type(image, id), contentType) != 0)
            continue;
        const size_t size = heif_image_handle_get_metadata_size(image, id);
        if (size == 0 || size > size_t(largestMetadata))
            return {};
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(image, id, data.data()).code != heif_error_Ok)
            return {};
        return data;
    }
    return {};
}

// The primary image as libheif reads it, within its limit on the size of an
// image. libheif reads every item's data into memory on the way, the coded
// image's too, without decoding it.
std::optional<Primary> readWithLibheif(containers::Source &source)
{
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    if (!context)
        return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), largestSide);
    Reading reading{&source};
    if (heif_context_read_from_reader(context.get(), &sourceReader, &reading, nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok || !handle)
        return std::nullopt;
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> image(handle,
                                                                                       &heif_image_handle_release);

    // The size after the image's own rotation (irot), mirroring (imir) and
    // clean aperture (clap), as libheif works it out from them.
    Primary primary;
    primary.width = heif_image_handle_get_width(image.get());
    primary.height = heif_image_handle_get_height(image.get());
    if (primary.width <= 0 || primary.height <= 0)
        return std::nullopt;

    primary.exif = exifStructure(metadata(image.get(), "Exif"));
    primary.xmp = metadata(image.get(), "mime", "application/rdf+xml");
    if (reading.failed)
        return std::nullopt;
    return primary;
}

using containers::HeifItem;
using containers::HeifMeta;
using containers::HeifProperty;

bool among(const QByteArray &brand, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *name) { return brand == name; });
}

// What the brands of the "ftyp" box make of a file.
enum class ByBrands {
    Read,        // HEIC or AVIF: an image, a collection or a sequence coded in HEVC or AV1
    Other,       // a camera raw file (Canon's CR3), or a HEIF brand of another coding
    None,        // a movie, or no brand at all
    PrimaryItem, // only the brands of any HEIF file ("mif1", "msf1"): its primary item tells
};

ByBrands byBrands(containers::Source &source, const std::vector<QByteArray> &brands)
{
    if (brands.empty())
        return ByBrands::None;
    // A camera raw file in this form holds a preview in its boxes, and may
    // name HEIF brands besides its own.
    if (std::any_of(brands.begin(), brands.end(), [](const QByteArray &b) { return b == "crx "; }))
        return ByBrands::Other;
    for (const QByteArray &brand : brands)
        if (among(brand, {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "avif", "avis"}))
            return ByBrands::Read;
    for (const QByteArray &brand : brands)
        if (among(brand, {"mif1", "msf1"}))
            return ByBrands::PrimaryItem;
    // libheif knows the HEIF brands of other codings by the major brand.
    const auto start = source.read(0, std::min<qint64>(source.size(), 64)).value_or(QByteArray());
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(start.constData()), int(start.size()))
                   == heif_filetype_yes_unsupported
               ? ByBrands::Other
               : ByBrands::None;
}

bool isDerived(const HeifItem &item)
{
    return item.is("grid") || item.is("iden") || item.is("iovl");
}

// What codes the pixels of an item: the item itself, or for a derived image
// (a grid of tiles, an identity, an overlay) the first image it is made of.
IsoMediaKind codingOf(const HeifMeta &meta, std::uint32_t id, int depth = 0)
{
    const HeifItem *item = meta.item(id);
    if (!item || depth > 4)
        return IsoMediaKind::NoImage;
    if (item->is("hvc1") || item->is("av01"))
        return IsoMediaKind::ReadImage;
    if (isDerived(*item)) {
        const auto from = meta.referencedFrom(id, "dimg");
        return from.empty() ? IsoMediaKind::NoImage : codingOf(meta, from.front(), depth + 1);
    }
    for (const char *other : {"avc1", "jpeg", "j2k1", "vvc1", "evc1", "unci"})
        if (item->is(other))
            return IsoMediaKind::OtherImage;
    return IsoMediaKind::NoImage;
}

IsoMediaKind kindOf(ByBrands brands, const std::optional<HeifMeta> &meta)
{
    switch (brands) {
    case ByBrands::Read:
        return IsoMediaKind::ReadImage;
    case ByBrands::Other:
        return IsoMediaKind::OtherImage;
    case ByBrands::None:
        return IsoMediaKind::NoImage;
    case ByBrands::PrimaryItem:
        break;
    }
    return meta && meta->primary != 0 ? codingOf(*meta, meta->primary) : IsoMediaKind::NoImage;
}

// What the boxes make of the primary image.
enum class Boxes {
    Read,    // all there is to know
    Refused, // what libheif refuses too: too large, of no size
    Unusual, // something this reading does not follow, left to libheif
};

// A fraction rounded as libheif rounds a clean aperture's width and height:
// half up. Empty outside the range where libheif's arithmetic is exact.
std::optional<qint64> rounded(std::uint32_t numerator, std::uint32_t denominator)
{
    constexpr std::uint32_t exact = 1 << 16;
    if (denominator == 0 || denominator > exact || numerator > exact)
        return std::nullopt;
    return qint64((numerator + denominator / 2) / denominator);
}

// The image's size as it is seen, from its properties in the order they
// apply, as libheif works it out: the coded size (ispe), then the clean
// aperture (clap) and the rotation (irot) that follow it. A mirror (imir)
// changes no size.
Boxes sizeAsSeen(const HeifMeta &meta, std::uint32_t id, Primary &primary)
{
    bool sized = false;
    for (const HeifProperty *p : meta.propertiesOf(id)) {
        if (p->is("ispe")) {
            if (p->width > std::uint32_t(largestSide) || p->height > std::uint32_t(largestSide))
                return Boxes::Refused;
            primary.width = p->width;
            primary.height = p->height;
            sized = true;
        } else if (!sized) {
            continue;
        } else if (p->is("clap")) {
            // Numbers beyond a signed 32 bits, or a zero denominator, libheif refuses.
            const auto &c = p->cleanAperture;
            for (int i = 0; i < 8; ++i)
                if (c[i] > 0x7fffffffu || (i % 2 == 1 && c[i] == 0))
                    return Boxes::Unusual;
            const auto width = rounded(c[0], c[1]);
            const auto height = rounded(c[2], c[3]);
            if (!width || !height)
                return Boxes::Unusual;
            primary.width = *width;
            primary.height = *height;
        } else if (p->is("irot") && p->quarterTurns % 2 == 1) {
            std::swap(primary.width, primary.height);
        }
    }
    if (!sized)
        return Boxes::Unusual;
    return primary.width > 0 && primary.height > 0 ? Boxes::Read : Boxes::Refused;
}

// Whether the coded data of the image, and of the images it is made of,
// lies where this reading follows it: in this file or its idat box, each
// coded image with its decoder configuration. `pastEnd` is set when some of
// it lies past the end of the file.
Boxes imageData(const HeifMeta &meta, std::uint32_t id, bool &pastEnd, int depth = 0)
{
    const HeifItem *item = meta.item(id);
    if (!item || depth > 4 || item->extents.empty() || item->dataReference != 0 || item->constructionMethod > 1)
        return Boxes::Unusual;
    pastEnd = pastEnd || item->pastEnd;
    if (item->is("hvc1")) {
        const auto properties = meta.propertiesOf(id);
        if (std::none_of(properties.begin(), properties.end(), [](const HeifProperty *p) { return p->is("hvcC"); }))
            return Boxes::Unusual;
    }
    if (isDerived(*item)) {
        const auto from = meta.referencedFrom(id, "dimg");
        if (from.empty())
            return Boxes::Unusual;
        for (const std::uint32_t source : from)
            if (const Boxes b = imageData(meta, source, pastEnd, depth + 1); b != Boxes::Read)
                return b;
    }
    return Boxes::Read;
}

// The first item (the lowest id, as libheif lists them) that describes the
// image ("cdsc") and is of the kind asked.
template<typename Kind>
const HeifItem *describing(const HeifMeta &meta, std::uint32_t image, Kind kind)
{
    const HeifItem *chosen = nullptr;
    for (const auto &reference : meta.references) {
        if (!reference.is("cdsc") || std::find(reference.to.begin(), reference.to.end(), image) == reference.to.end())
            continue;
        const HeifItem *item = meta.item(reference.from);
        if (item && kind(*item) && (!chosen || item->id < chosen->id))
            chosen = item;
    }
    return chosen;
}

// A metadata item's bytes, joined from its extents; empty when it lies
// past the end of the file or is larger than largestMetadata.
Boxes metadataOf(containers::Source &source, const HeifItem &item, QByteArray &data)
{
    if (item.dataReference != 0 || item.constructionMethod > 1)
        return Boxes::Unusual;
    if (item.pastEnd)
        return Boxes::Read;
    qint64 total = 0;
    for (const HeifItem::Extent &e : item.extents)
        total += e.length;
    if (total == 0 || total > largestMetadata)
        return Boxes::Read;
    data.reserve(qsizetype(total));
    for (const HeifItem::Extent &e : item.extents) {
        const auto piece = source.read(e.offset, e.length);
        if (!piece)
            return Boxes::Unusual; // the file changed while it was read
        data += *piece;
    }
    return Boxes::Read;
}

Boxes fromBoxes(containers::Source &source, const HeifMeta &meta, Primary &primary)
{
    const HeifItem *image = meta.item(meta.primary);
    if (meta.handler != "pict" || !image || image->hidden || codingOf(meta, image->id) != IsoMediaKind::ReadImage)
        return Boxes::Unusual;
    if (const Boxes size = sizeAsSeen(meta, image->id, primary); size != Boxes::Read)
        return size;
    if (const Boxes data = imageData(meta, image->id, primary.incomplete); data != Boxes::Read)
        return data;

    QByteArray exif;
    if (const HeifItem *item = describing(meta, image->id, [](const HeifItem &i) { return i.is("Exif"); }))
        if (metadataOf(source, *item, exif) != Boxes::Read)
            return Boxes::Unusual;
    primary.exif = exifStructure(exif);
    const auto isXmp = [](const HeifItem &i) { return i.is("mime") && i.contentType == "application/rdf+xml"; };
    if (const HeifItem *item = describing(meta, image->id, isXmp))
        if (metadataOf(source, *item, primary.xmp) != Boxes::Read)
            return Boxes::Unusual;
    return Boxes::Read;
}

BoxReading readBoxes(containers::Source &source, const std::optional<HeifMeta> &meta)
{
    BoxReading reading;
    switch (meta ? fromBoxes(source, *meta, reading.primary) : Boxes::Unusual) {
    case Boxes::Read:
        return reading;
    case Boxes::Refused:
        return {BoxReading::Outcome::Refused, {}};
    case Boxes::Unusual:
        break;
    }
    return {BoxReading::Outcome::Unusual, {}};
}

} // namespace

bool isIsoMediaFile(QByteArrayView start)
{
    return start.size() >= 8 && start.sliced(4, 4) == "ftyp";
}

IsoMediaKind isoMediaKind(containers::Source &source)
{
    const ByBrands brands = byBrands(source, containers::isoBrands(source));
    return kindOf(brands, brands == ByBrands::PrimaryItem ? containers::heifMeta(source) : std::nullopt);
}

BoxReading readHeifBoxes(containers::Source &source)
{
    return readBoxes(source, containers::heifMeta(source));
}

std::optional<Primary> readHeif(containers::Source &source)
{
    const ByBrands brands = byBrands(source, containers::isoBrands(source));
    if (brands == ByBrands::Other || brands == ByBrands::None)
        return std::nullopt;
    const auto meta = containers::heifMeta(source);
    if (kindOf(brands, meta) != IsoMediaKind::ReadImage)
        return std::nullopt;
    BoxReading boxes = readBoxes(source, meta);
    switch (boxes.outcome) {
    case BoxReading::Outcome::Read:
        return std::move(boxes.primary);
    case BoxReading::Outcome::Refused:
        return std::nullopt;
    case BoxReading::Outcome::Unusual:
        break;
    }
    return readWithLibheif(source);
}

} // namespace dimvaro::boxedimage
