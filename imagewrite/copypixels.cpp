// Decoding, turning, cutting and encoding the pixels of a re-encoded copy.
#include "copypixels.h"

#include <QBuffer>
#include <QtEndian>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "containers/photoshop.h"
#include "containers/psdsections.h"

#include <jxl/decode.h>
#include <libheif/heif.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace dimvaro::imagewrite {

namespace {

// The most pixels decoded here: 268 megapixels, twice an A0 poster at 300
// dpi, at up to 8 bytes a pixel.
constexpr qint64 largestDecoded = qint64(1) << 28;

// The formats a copy's pixels are kept in: every one a whole number of
// bytes a pixel, so that turning and cutting move bytes.
QImage normalised(QImage image)
{
    // Mono and indexed images are widened to eight-bit grey or RGB, or to ARGB32 when they have
    // alpha; premultiplied formats are unpremultiplied, so stored samples are the colours
    // themselves; formats already a whole number of bytes a pixel pass unchanged; any other goes
    // to ARGB32 or RGB888 by whether it has alpha.
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        if (image.hasAlphaChannel())
            return image.convertToFormat(QImage::Format_ARGB32);
        return image.convertToFormat(image.isGrayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    case QImage::Format_ARGB32_Premultiplied:
        return image.convertToFormat(QImage::Format_ARGB32);
    case QImage::Format_RGBA64_Premultiplied:
        return image.convertToFormat(QImage::Format_RGBA64);
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    }
}

// A sample of `bits` bits widened to 16.
quint16 widened(quint16 sample, int bits)
{
    if (bits >= 16)
        return sample;
    // The sample's top bits are repeated into the low bits the shift leaves empty, so the largest
    // sample becomes 0xffff: a 10-bit 1023 gives 1023 << 6 = 65472 OR 1023 >> 4 = 63, that is
    // 65535; a 12-bit 4095 gives 65520 OR 15.
    return quint16((quint32(sample) << (16 - bits)) | (quint32(sample) >> (2 * bits - 16 > 0 ? 2 * bits - 16 : 0)));
}

} // namespace

// Decodes any format Qt's reader knows, straight from memory, giving normalised pixels and the
// embedded profile; nullopt when the reader gives no image.
std::optional<Pixels> decodeWithQt(const QByteArray &file)
{
    QBuffer buffer;
    buffer.setData(file);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // Orientation is not applied while decoding: the pixels stay as stored, and uprightCut turns
    // them once by the orientation the caller gives.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    Pixels pixels;
    // An image with no valid colour space gives an empty profile.
    pixels.icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
    pixels.image = normalised(std::move(image));
    return pixels;
}

// Decodes the primary image of a HEIF file with libheif, at eight or sixteen bits a sample.
std::optional<Pixels> decodeHeif(const QByteArray &file)
{
    // The context reads the file's bytes in place, without a copy of its own, so `file` must
    // outlive it; the handle and image declared below are released first, in reverse order, before
    // the context is freed.
    const std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(), heif_context_free);
    if (!context
        || heif_context_read_from_memory_without_copy(context.get(), file.constData(), size_t(file.size()), nullptr)
                   .code
               != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle *)> handle(rawHandle,
                                                                                         heif_image_handle_release);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    const bool deep = bits > 8;
    // Images deeper than 8 bits, by their luma depth, are asked for as 16-bit little-endian
    // interleaved samples; others as bytes, RGB or RGBA by whether the image has alpha.
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, nullptr).code != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image, void (*)(const heif_image *)> decoded(rawImage, heif_image_release);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return std::nullopt;
    Pixels pixels;
    if (!deep) {
        // The view borrows the decoder's plane, which is freed with `decoded` when this returns,
        // so it is copied into pixels of its own.
        const QImage view(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        pixels.image = view.copy();
    } else {
        // The bits each 16-bit sample actually holds; when this gives nothing above zero, the luma
        // depth is used instead.
        const int depth = heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved);
        const int sampleBits = depth > 0 ? depth : bits;
        pixels.image = QImage(width, height, alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
        const int channels = alpha ? 4 : 3;
        for (int y = 0; y < height; ++y) {
            const uint8_t *from = plane + qsizetype(y) * stride;
            auto *to = reinterpret_cast<quint16 *>(pixels.image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // Every pixel gets four 16-bit samples: the decoded ones widened to the full
                // 16-bit range, and a fourth of 0xffff (opaque) when the image has no alpha.
                for (int c = 0; c < 4; ++c) {
                    to[4 * x + c] = c < channels ? widened(qFromLittleEndian<quint16>(from + 2 * (channels * x + c)),
                                                           sampleBits)
                                                 : 0xffff;
                }
            }
        }
    }
    if (pixels.image.isNull())
        return std::nullopt;
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle.get());
    // Only these two profile types carry raw profile bytes; any other leaves icc empty.
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle.get())), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle.get(), icc.data()).code == heif_error_Ok)
            pixels.icc = icc;
    }
    return pixels;
}

// Runs libjxl's event loop over the whole file at once: basic info sets the pixel format, the
// colour event gives the profile, then the output buffer is set and filled until the full image is
// reported.
std::optional<Pixels> decodeJpegXl(const QByteArray &file)
{
    const std::unique_ptr<JxlDecoder, void (*)(JxlDecoder *)> decoder(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
    if (!decoder
        || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE)
               != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size()))
               != JXL_DEC_SUCCESS)
        return std::nullopt;
    // Closing the input tells the decoder the whole file is here, so a file that ends too soon is
    // reported as an error rather than a need for more bytes.
    JxlDecoderCloseInput(decoder.get());
    JxlBasicInfo info{};
    // This starting format is replaced at the basic-info event, before the profile or buffer are
    // asked for; native endianness lets 16-bit samples be read as quint16 directly.
    JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Pixels pixels;
    std::vector<uint8_t> buffer;
    bool grey = false, alpha = false, deep = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            // Empty images and those over largestDecoded pixels are refused before any buffer is
            // sized.
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS || info.xsize == 0 || info.ysize == 0
                || qint64(info.xsize) * info.ysize > largestDecoded)
                return std::nullopt;
            grey = info.num_color_channels == 1;
            alpha = info.alpha_bits > 0;
            deep = info.bits_per_sample > 8;
            // Grey with transparency is taken as RGBA: Qt has no grey with alpha.
            format.num_channels = grey && !alpha ? 1 : (alpha ? 4 : 3);
            format.data_type = deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8;
        } else if (status == JXL_DEC_COLOR_ENCODING) {
            size_t size = 0;
            // TARGET_DATA asks for the profile of the pixels the decoder puts out; a size of zero
            // or a failure leaves icc empty.
            if (JxlDecoderGetICCProfileSize(decoder.get(), &format, JXL_COLOR_PROFILE_TARGET_DATA, &size)
                    == JXL_DEC_SUCCESS
                && size > 0) {
                QByteArray icc(qsizetype(size), Qt::Uninitialized);
                if (JxlDecoderGetColorAsICCProfile(decoder.get(), &format, JXL_COLOR_PROFILE_TARGET_DATA,
                                                   reinterpret_cast<uint8_t *>(icc.data()), size)
                    == JXL_DEC_SUCCESS)
                    pixels.icc = icc;
            }
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t size = 0;
            // The decoder gives the size the buffer needs for `format`; it is resized to that
            // before being handed over, and the loop goes on to the full-image event.
            if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS)
                return std::nullopt;
            buffer.resize(size);
            if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, buffer.data(), buffer.size()) != JXL_DEC_SUCCESS)
                return std::nullopt;
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break;
        } else {
            return std::nullopt; // an error, or the input ended before the image
        }
    }
    const int width = int(info.xsize), height = int(info.ysize);
    const int channels = int(format.num_channels);
    const qsizetype sample = deep ? 2 : 1;
    // Rows are packed with no padding: 1000 pixels of three 16-bit samples give 6000 bytes a row.
    const qsizetype stride = qsizetype(width) * channels * sample;
    if (!deep) {
        const QImage::Format qtFormat = channels == 1   ? QImage::Format_Grayscale8
                                        : channels == 3 ? QImage::Format_RGB888
                                                        : QImage::Format_RGBA8888;
        pixels.image = QImage(buffer.data(), width, height, stride, qtFormat).copy();
    } else if (channels == 1) {
        pixels.image = QImage(buffer.data(), width, height, stride, QImage::Format_Grayscale16).copy();
    } else if (channels == 4) {
        pixels.image = QImage(buffer.data(), width, height, stride, QImage::Format_RGBA64).copy();
    } else {
        // Three 16-bit samples a pixel are spread to four, the fourth full, to fill RGBX64's
        // layout.
        pixels.image = QImage(width, height, QImage::Format_RGBX64);
        for (int y = 0; y < height; ++y) {
            const auto *from = reinterpret_cast<const quint16 *>(buffer.data() + y * stride);
            auto *to = reinterpret_cast<quint16 *>(pixels.image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                to[4 * x] = from[3 * x];
                to[4 * x + 1] = from[3 * x + 1];
                to[4 * x + 2] = from[3 * x + 2];
                to[4 * x + 3] = 0xffff;
            }
        }
    }
    if (pixels.image.isNull())
        return std::nullopt;
    return pixels;
}

// Decodes a PSD's merged composite, not its layers, for grey or RGB at 8 or 16 bits a sample.
std::optional<Pixels> decodePsd(const QByteArray &file)
{
    containers::BytesSource source(file);
    const auto sections = containers::psdSections(source);
    // Only version 1 (PSD, not PSB) is read; the two-byte row counts below are sized for it.
    if (!sections || sections->header.version != 1)
        return std::nullopt;
    const containers::PsdHeader &header = sections->header;
    constexpr int grey = 1, rgb = 3;
    // Colour mode 3 is RGB and 1 greyscale; any other mode gives 0 and is refused, as are depths
    // other than 8 and 16 and files with fewer channels than colours.
    const int colours = header.colourMode == rgb ? 3 : header.colourMode == grey ? 1 : 0;
    const int bytes = header.depth / 8;
    if (colours == 0 || (header.depth != 8 && header.depth != 16) || header.channels < colours)
        return std::nullopt;
    const qint64 width = header.width, height = header.height;
    const qint64 layers = sections->layerAndMaskOffset();
    if (layers + 4 > file.size() || width <= 0 || height <= 0 || width * height > largestDecoded)
        return std::nullopt;
    // The layer and mask section starts with its 32-bit length; skipping the length and the
    // section lands on the merged image data, whose first two bytes give its compression.
    qint64 at = layers + 4 + qFromBigEndian<quint32>(file.constData() + layers);
    if (at + 2 > file.size())
        return std::nullopt;
    const int compression = qFromBigEndian<quint16>(file.constData() + at);
    at += 2;
    const qint64 rowBytes = width * bytes;
    // The channels one after the other, each row after row; only the
    // colour channels are kept (the rest are masks).
    std::vector<QByteArray> planes(size_t(colours), QByteArray(rowBytes * height, Qt::Uninitialized));
    // Raw data: each colour channel is height × rowBytes bytes, one after the other; a file too
    // short for any of them is refused.
    if (compression == 0) {
        for (int c = 0; c < colours; ++c) {
            if (at + rowBytes * height > file.size())
                return std::nullopt;
            planes[size_t(c)] = file.mid(at, rowBytes * height);
            at += rowBytes * height;
        }
    } else if (compression == 1) {
        // A count of packed bytes for every row of every channel, then the rows.
        const qint64 counts = at;
        // The table holds a two-byte count for every row of every channel, masks included, so the
        // rows start channels × height × 2 bytes on: 4 channels of 100 rows give 800 bytes.
        at += qint64(header.channels) * height * 2;
        if (at > file.size())
            return std::nullopt;
        for (int c = 0; c < colours; ++c) {
            char *out = planes[size_t(c)].data();
            for (qint64 y = 0; y < height; ++y) {
                // Channel c's count for row y is the (c × height + y)th in the table.
                const qint64 packed = qFromBigEndian<quint16>(file.constData() + counts + 2 * (c * height + y));
                if (at + packed > file.size())
                    return std::nullopt;
                qint64 in = at, written = 0;
                char *row = out + y * rowBytes;
                while (in < at + packed && written < rowBytes) {
                    // PackBits: a header n from 0 to 127 copies the next n + 1 bytes; −1 to −127
                    // repeats the next byte 1 − n times (−3 gives 4); −128 does nothing. Runs are
                    // clipped to the row and to the packed bytes.
                    const int n = static_cast<signed char>(file[in++]);
                    if (n >= 0) {
                        const qint64 run = std::min<qint64>(n + 1, std::min(rowBytes - written, at + packed - in));
                        std::memcpy(row + written, file.constData() + in, size_t(run));
                        in += n + 1;
                        written += run;
                    } else if (n != -128 && in < at + packed) {
                        const qint64 run = std::min<qint64>(1 - n, rowBytes - written);
                        std::memset(row + written, file[in++], size_t(run));
                        written += run;
                    }
                }
                // A row that unpacks short of rowBytes is refused; the next row starts after this
                // row's packed count, however much of it was read.
                if (written != rowBytes)
                    return std::nullopt;
                at += packed;
            }
        }
    } else {
        return std::nullopt; // ZIP-compressed composites: not written by Photoshop for a PSD
    }
    Pixels pixels;
    // 16-bit RGB goes into RGBX64, four samples a pixel with the fourth 0xffff; PSD's big-endian
    // samples are turned to native order as they are copied.
    const QImage::Format format = colours == 1 ? (bytes == 1 ? QImage::Format_Grayscale8 : QImage::Format_Grayscale16)
                                               : (bytes == 1 ? QImage::Format_RGB888 : QImage::Format_RGBX64);
    pixels.image = QImage(int(width), int(height), format);
    if (pixels.image.isNull())
        return std::nullopt;
    const int perPixel = colours == 1 ? 1 : (bytes == 1 ? 3 : 4);
    for (qint64 y = 0; y < height; ++y) {
        uchar *row = pixels.image.scanLine(int(y));
        for (qint64 x = 0; x < width; ++x) {
            for (int c = 0; c < perPixel; ++c) {
                if (bytes == 1) {
                    row[x * perPixel + c] = uchar(planes[size_t(c)][y * rowBytes + x]);
                } else {
                    const quint16 sample = c < colours ? qFromBigEndian<quint16>(planes[size_t(c)].constData()
                                                                                 + y * rowBytes + 2 * x)
                                                       : 0xffff;
                    reinterpret_cast<quint16 *>(row)[x * perPixel + c] = sample;
                }
            }
        }
    }
    // When the image resources cannot be read, an empty list is walked and icc stays empty; with
    // several profile resources, the last one is kept.
    const auto resources = source.read(sections->imageResourcesDataOffset(), sections->imageResourcesLength);
    for (const auto &resource : containers::imageResources(resources.value_or(QByteArray()))) {
        if (resource.id == 0x040F) // the ICC profile
            pixels.icc = resources->mid(resource.dataOffset, resource.dataLength);
    }
    return pixels;
}

// Cuts `stored` from the image, then turns the cut upright by the EXIF orientation, 2 to 8; any
// other orientation leaves the cut as it is.
QImage uprightCut(const QImage &image, const PixelRect &stored, int orientation)
{
    // The cut is taken in stored coordinates, before turning; a null cut is returned as it is.
    const QImage part = image.copy(int(stored.x), int(stored.y), int(stored.width), int(stored.height));
    if (orientation < 2 || orientation > 8 || part.isNull())
        return part;
    const int w = part.width(), h = part.height();
    const bool swapped = swapsSides(orientation);
    // When swapsSides says so, width and height trade places, so a 4 × 2 cut comes out 2 × 4.
    QImage upright(swapped ? h : w, swapped ? w : h, part.format());
    if (upright.isNull())
        return upright;
    upright.setColorSpace(part.colorSpace());
    // Whole bytes a pixel, as normalised keeps them, let each pixel be moved with one memcpy.
    const int bytes = part.depth() / 8;
    for (int y = 0; y < upright.height(); ++y) {
        uchar *to = upright.scanLine(y);
        for (int x = 0; x < upright.width(); ++x) {
            // The stored pixel this one shows (cropframe.h's orientations).
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            // Orientation 6 with w 4, h 2: upright pixel (0, 0) shows stored (0, 1), the
            // bottom-left, since sx = y = 0 and sy = h − 1 − x = 1.
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            default: break;
            }
            std::memcpy(to + qsizetype(x) * bytes, part.constScanLine(sy) + qsizetype(sx) * bytes, size_t(bytes));
        }
    }
    return upright;
}

// Draws the whole image, turned upright, at `at` on a white canvas of width × height in the
// image's format.
QImage onWhiteCanvas(const Pixels &pixels, int orientation, qint64 width, qint64 height, const PixelRect &at)
{
    const QImage &image = pixels.image;
    const QImage upright = uprightCut(image, {0, 0, image.width(), image.height()}, orientation);
    QImage canvas(int(width), int(height), upright.format());
    if (canvas.isNull() || upright.isNull())
        return {};
    // CMYK samples count ink, so white is zero ink, or every bit set when samples are stored
    // inverted; other images are filled with Qt's white.
    if (pixels.cmyk)
        canvas.fill(pixels.inverted ? 0xffffffffu : 0u);
    else
        canvas.fill(Qt::white);
    const int bytes = upright.depth() / 8;
    for (int y = 0; y < upright.height(); ++y) {
        // Each upright row goes into canvas row at.y + y from pixel at.x, so `at` must leave room
        // for the whole turned image.
        std::memcpy(canvas.scanLine(int(at.y) + y) + at.x * bytes, upright.constScanLine(y),
                    size_t(upright.width()) * size_t(bytes));
    }
    return canvas;
}

// Makes pixels JPEG can hold: eight-bit grey or RGB with no alpha.
QImage forJpeg(const QImage &image)
{
    // Eight-bit grey and RGB go as they are; 16-bit grey is narrowed to eight bits.
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
        return image;
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        break;
    }
    // Images with no alpha are only converted; images with alpha are drawn over white, so
    // transparent parts show white rather than whatever colours their pixels hold.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

// Encodes with Qt's writer in `format`, with resolution and colour profile set on a copy of the
// image.
std::optional<QByteArray> encodeWithQt(const QImage &image, const char *format, double dotsPerInch,
                                       const QByteArray &icc)
{
    QImage copy = image;
    // Dots per inch become dots per metre: 300 dpi / 0.0254 = 11811.02, rounded to 11811.
    const int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    copy.setDotsPerMeterX(dotsPerMetre);
    copy.setDotsPerMeterY(dotsPerMetre);
    // An empty profile gives a default colour space, which is not valid.
    copy.setColorSpace(icc.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(icc));
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "tiff") == 0)
        writer.setCompression(1); // LZW: lossless
    // A failed write gives nullopt; otherwise the buffer's bytes are the whole encoded file.
    if (!writer.write(copy))
        return std::nullopt;
    return buffer.data();
}

} // namespace dimvaro::imagewrite
