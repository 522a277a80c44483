// The header of a HEIF (HEIC) or AVIF file, read by libheif: the boxes that
// describe the images, never the coded pixels.
#include "boxedimage.h"

#include <QList>
#include <QtEndian>

#include <libheif/heif.h>

#include <cstring>
#include <memory>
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

// The brands a file names in its "ftyp" box, major brand first; empty when
// it has no such box first.
QList<QByteArray> brands(QByteArrayView start)
{
    if (start.size() < 16 || start.sliced(4, 4) != "ftyp")
        return {};
    const qint64 length = qFromBigEndian<quint32>(start.data());
    if (length < 16 || length > start.size() || length % 4 != 0)
        return {};
    QList<QByteArray> named{start.sliced(8, 4).toByteArray()};
    for (qint64 at = 16; at < length; at += 4)
        named << start.sliced(at, 4).toByteArray();
    return named;
}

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

} // namespace

bool isIsoMediaFile(QByteArrayView start)
{
    return start.size() >= 8 && start.sliced(4, 4) == "ftyp";
}

IsoMediaKind isoMediaKind(QByteArrayView start)
{
    const QList<QByteArray> named = brands(start);
    if (named.isEmpty())
        return IsoMediaKind::NoImage;
    if (named.contains("crx "))
        return IsoMediaKind::OtherImage;
    switch (heif_check_filetype(reinterpret_cast<const uint8_t *>(start.data()), int(start.size()))) {
    case heif_filetype_yes_supported:
        return IsoMediaKind::ReadImage;
    case heif_filetype_yes_unsupported:
        return IsoMediaKind::OtherImage;
    default:
        return IsoMediaKind::NoImage;
    }
}

QByteArray exifStructure(QByteArrayView stored)
{
    if (stored.size() < 4)
        return {};
    const quint32 skip = qFromBigEndian<quint32>(stored.data());
    if (skip > quint32(stored.size() - 4))
        return {};
    return stored.sliced(4 + qsizetype(skip)).toByteArray();
}

std::optional<Primary> readHeif(containers::Source &source)
{
    const auto start = source.read(0, std::min<qint64>(source.size(), 1024));
    if (!start)
        return std::nullopt;
    // A camera raw file in the same form (Canon's CR3) holds a preview in
    // its boxes; libheif is not to find an image in it.
    const QList<QByteArray> named = brands(*start);
    if (named.isEmpty() || named.contains("crx "))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uint8_t *>(start->constData());
    if (heif_check_filetype(bytes, int(start->size())) != heif_filetype_yes_supported)
        return std::nullopt;

    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    if (!context)
        return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), largestSide);
    // libheif reads the boxes, and also the primary image's coded data into
    // memory, without decoding it (5 ms for the 22 MB of a 48-megapixel
    // photo); a file claiming more than it holds is refused before any of it
    // is read.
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

} // namespace dimvaro::boxedimage
