// The preview: the file's type from its first bytes, its orientation from
// its EXIF (as the header reader reads it), then its pixels decoded at about
// the size asked for.
#include "preview.h"

#include "heif.h"
#include "jpegxl.h"
#include "imageheader.h"
#include "rowscaler.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <vector>

namespace dimvaro {
namespace {

enum class Kind { Jpeg, Png, Tiff, Heif, NoPreview, Other };

Kind kindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Other;
    const QByteArray start = file.read(64);
    if (start.startsWith("\xff\xd8\xff"))
        return Kind::Jpeg;
    if (start.startsWith("\x89PNG\r\n\x1a\n"))
        return Kind::Png;
    if (start.startsWith("II*\0") || start.startsWith(QByteArray("MM\0*", 4)))
        return Kind::Tiff;
    if (boxedimage::isIsoMediaFile(start))
        return Kind::Heif;
    if (boxedimage::isJpegXlFile(start) || start.startsWith("8BPS"))
        return Kind::NoPreview;
    return Kind::Other;
}

// The EXIF orientation as the header reader finds it (Exiv2, which reads a
// TIFF's own tag as EXIF too): 1 where there is none, or none that is valid.
int orientationOf(const QString &path)
{
    setUpExiv2();
    try {
        const auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return 1;
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation == exif.end() || orientation->count() < 1 || !orientation->value().ok())
            return 1;
        const long value = orientation->toLong(0);
        return value >= 1 && value <= 8 ? int(value) : 1;
    } catch (const Exiv2::AnyError &) {
        return 1;
    }
}

bool swapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The size to ask Qt's JPEG reader for, to show a JPEG of `size` at
// `target`: an eighth, a quarter or half of it, which libjpeg decodes
// directly, scaling the blocks as it decodes them; the smallest of them
// that falls short of the target by a tenth at most, for the view to scale
// up unseen. (Qt asks libjpeg for the whole fraction that the size asked
// for goes into the image's: anything else, 759 pixels out of 6000, would
// be decoded at a quarter, four times the pixels, and scaled down.)
QSize jpegDecodeSize(QSize size, QSize target)
{
    for (int fraction : {8, 4, 2}) {
        const QSize scaled(size.width() / fraction, size.height() / fraction);
        if (!scaled.isEmpty() && scaled.width() * 10 >= target.width() * 9
            && scaled.height() * 10 >= target.height() * 9)
            return scaled;
    }
    return target;
}

// Qt's reader, scaled by the plugin where it can (JPEG, WebP), else after
// decoding.
QImage readWithQt(const QString &path, QSize box, bool jpeg = false)
{
    QImageReader reader(path);
    reader.setAutoTransform(false); // turned here, as the header reader turns it
    const QSize size = reader.size();
    QSize target = fittedWithin(size, box);
    if (jpeg && target.isValid())
        target = jpegDecodeSize(size, target);
    if (target.isValid() && target != size)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// libpng reports an error by a long jump back into the reading function.
void pngError(png_structp png, png_const_charp)
{
    std::longjmp(png_jmpbuf(png), 1);
}

void pngWarning(png_structp, png_const_charp) {}

// A PNG file a row at a time: every type of pixel made 8-bit RGBA by
// libpng. Interlaced files come whole from Qt: their rows come in passes.
QImage readPng(const QString &path, QSize box)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(QFile::encodeName(path).constData(), "rb"),
                                                           &std::fclose);
    if (!file)
        return {};
    // What changes after the jump point lives on the heap, where the long
    // jump back leaves it as it was.
    struct Reading
    {
        png_structp png = nullptr;
        png_infop info = nullptr;
        std::unique_ptr<RowScaler> scaler;
        std::vector<png_byte> row;
        bool interlaced = false;
        ~Reading() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    };
    const auto reading = std::make_unique<Reading>();
    Reading *const r = reading.get();
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngError, &pngWarning);
    if (!r->png)
        return {};
    r->info = png_create_info_struct(r->png);
    if (!r->info)
        return {};
    if (setjmp(png_jmpbuf(r->png))) {
        if (r->interlaced)
            return readWithQt(path, box);
        // A file cut short shows what came.
        return r->scaler ? r->scaler->image() : QImage();
    }
    png_init_io(r->png, file.get());
    png_set_user_limits(r->png, 1u << 20, 1u << 20);
    png_read_info(r->png, r->info);
    const png_uint_32 width = png_get_image_width(r->png, r->info);
    const png_uint_32 height = png_get_image_height(r->png, r->info);
    if (png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE) {
        r->interlaced = true;
        std::longjmp(png_jmpbuf(r->png), 1);
    }
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    png_set_add_alpha(r->png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != std::size_t(width) * 4)
        return {};
    const QSize size{int(width), int(height)};
    r->scaler = std::make_unique<RowScaler>(size.width(), size.height(), fittedWithin(size, box));
    r->row.resize(std::size_t(width) * 4);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(r->png, r->row.data(), nullptr);
        r->scaler->addRow(r->row.data());
    }
    return r->scaler->image();
}

// A TIFF file's first image a band of rows at a time, every type of pixel
// made RGBA by libtiff, its rows as stored: turned afterwards, by the
// orientation the header reader reads.
QImage readTiff(const QString &path, QSize box)
{
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    // Read, not mapped: the pages of a mapped poster would count as the
    // process's memory as they are read.
    std::unique_ptr<TIFF, void (*)(TIFF *)> tiff(TIFFOpen(QFile::encodeName(path).constData(), "rm"), &TIFFClose);
    if (!tiff)
        return {};
    char message[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tiff.get(), message) || !TIFFRGBAImageBegin(&image, tiff.get(), 0, message))
        return {};
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage *)> ending(&image, &TIFFRGBAImageEnd);
    // The rows in the order the file stores them: libtiff turns none.
    image.req_orientation = image.orientation;
    if (image.width == 0 || image.height == 0 || image.width > (1u << 20) || image.height > (1u << 20))
        return {};
    const QSize size(int(image.width), int(image.height));
    // libtiff gives colours premultiplied by alpha.
    RowScaler scaler(size.width(), size.height(), fittedWithin(size, box), RowScaler::Alpha::Premultiplied);
    // A band is a strip or a row of tiles, each decoded once; a band that
    // would take more than a few megabytes is cut into smaller ones, whose
    // strip libtiff decodes again for each.
    uint32_t band = 0;
    if (TIFFIsTiled(tiff.get()))
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &band);
    const uint32_t fewMegabytes = std::max<uint32_t>(1, (4u << 20) / (image.width * 4));
    band = std::clamp<uint32_t>(band, 1, fewMegabytes);
    std::vector<uint32_t> raster(std::size_t(image.width) * band);
    std::vector<uchar> row(std::size_t(image.width) * 4);
    for (uint32_t y = 0; y < image.height; y += band) {
        const uint32_t rows = std::min(band, image.height - y);
        image.row_offset = int(y);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), image.width, rows))
            break; // what came shows
        for (uint32_t r = 0; r < rows; ++r) {
            // One 32-bit word a pixel, red in its lowest byte (TIFFGetR).
            const uint32_t *from = raster.data() + std::size_t(r) * image.width;
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint32_t pixel = from[x];
                row[std::size_t(x) * 4] = uchar(TIFFGetR(pixel));
                row[std::size_t(x) * 4 + 1] = uchar(TIFFGetG(pixel));
                row[std::size_t(x) * 4 + 2] = uchar(TIFFGetB(pixel));
                row[std::size_t(x) * 4 + 3] = uchar(TIFFGetA(pixel));
            }
            scaler.addRow(row.data());
        }
    }
    return scaler.image();
}

// A HEIF or AVIF file's own thumbnail, when it has one with the proportions
// of the image as seen (libheif turns both by their own boxes), else the
// image decoded whole.
ImagePreview readHeif(const QString &path, QSize box)
{
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    if (!context)
        return {};
    heif_context_set_maximum_image_size_limit(context.get(), 1 << 17);
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code
        != heif_error_Ok)
        return {};
    heif_image_handle *primaryHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primaryHandle).code != heif_error_Ok)
        return {};
    using Handle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
    const Handle primary(primaryHandle, &heif_image_handle_release);
    const QSize seen(heif_image_handle_get_width(primary.get()), heif_image_handle_get_height(primary.get()));
    if (seen.isEmpty())
        return {};

    const auto decoded = [&box](const heif_image_handle *handle) -> QImage {
        heif_image *raw = nullptr;
        if (heif_decode_image(handle, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
            != heif_error_Ok)
            return {};
        const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(raw, &heif_image_release);
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
        const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
        if (!plane || width <= 0 || height <= 0)
            return {};
        const QImage view(plane, width, height, stride, QImage::Format_RGBA8888);
        const QSize target = fittedWithin(view.size(), box);
        return target == view.size() ? view.copy() : view.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };

    heif_item_id thumbnailId = 0;
    if (heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), &thumbnailId, 1) == 1) {
        heif_image_handle *thumbnailHandle = nullptr;
        if (heif_image_handle_get_thumbnail(primary.get(), thumbnailId, &thumbnailHandle).code == heif_error_Ok) {
            const Handle thumbnail(thumbnailHandle, &heif_image_handle_release);
            const QSize size(heif_image_handle_get_width(thumbnail.get()),
                             heif_image_handle_get_height(thumbnail.get()));
            // Within a pixel of the image's proportions: turned as it is.
            const bool sameShape = !size.isEmpty()
                && std::abs(qint64(size.width()) * seen.height() - qint64(size.height()) * seen.width())
                       <= std::max(seen.width(), seen.height());
            if (sameShape) {
                QImage image = decoded(thumbnail.get());
                if (!image.isNull())
                    return {image, true};
            }
        }
    }
    return {decoded(primary.get()), false};
}

} // namespace

QImage orientedImage(const QImage &stored, int orientation)
{
    switch (orientation) {
    case 2: // mirrored left to right
        return stored.mirrored(true, false);
    case 3: // turned half round
        return stored.transformed(QTransform().rotate(180));
    case 4: // mirrored top to bottom
        return stored.mirrored(false, true);
    case 5: // rows and columns swapped
        return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: // turned a quarter clockwise to be seen
        return stored.transformed(QTransform().rotate(90));
    case 7: // swapped and turned half round
        return stored.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8: // turned a quarter anticlockwise to be seen
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

ImagePreview previewImage(const QString &path, QSize box)
{
    if (box.isEmpty())
        return {};
    const Kind kind = kindOf(path);
    switch (kind) {
    case Kind::Heif:
        return readHeif(path, box);
    case Kind::NoPreview:
        return {};
    default:
        break;
    }
    const int orientation = orientationOf(path);
    // Decoded as stored: the room turned the same way.
    const QSize storedBox = swapsSides(orientation) ? box.transposed() : box;
    QImage stored;
    switch (kind) {
    case Kind::Png:
        stored = readPng(path, storedBox);
        break;
    case Kind::Tiff:
        stored = readTiff(path, storedBox);
        break;
    default:
        stored = readWithQt(path, storedBox, kind == Kind::Jpeg);
        break;
    }
    return {orientedImage(stored, orientation), false};
}

} // namespace dimvaro
