#pragma once

// The benchmarks' HEIF (HEIC) and AVIF files, written with libheif: a smooth
// 48-megapixel picture, which its encoders code in seconds and small, and a
// 12-megapixel photo with grain, which codes to what a phone's photo weighs;
// each with EXIF declaring 300 dpi.

#include <QFile>
#include <QString>

#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace dimvaro::bench {

// A 48-megapixel photo's size, as a phone's main camera takes it.
constexpr int heifWidth = 8000;
constexpr int heifHeight = 6000;

// What a file holds and how it is coded.
struct HeifPicture
{
    int width;
    int height;
    // Noise added to each sample, up to this much either way: 0 for a smooth
    // gradient.
    int grain;
    int hevcQuality;
    int av1Quality;
    // The encoders' fastest settings (x265's preset "ultrafast", aom's speed
    // 8), which code a grainy photo in seconds rather than minutes.
    bool fast;
};

inline constexpr HeifPicture smoothPicture{heifWidth, heifHeight, 0, 50, 50, false};
// A 12-megapixel photo, 4032 x 3024 as a phone's camera takes it: about 3.4
// MB as HEIC and 3.5 MB as AVIF, as much as a real one.
inline constexpr HeifPicture photoPicture{4032, 3024, 12, 45, 70, true};

// A TIFF structure (big-endian) declaring 300 by 300 pixels per inch.
inline QByteArray exifAt300Dpi()
{
    static const unsigned char tiff[] = {
        'M', 'M', 0, 42, 0, 0, 0, 8,                          // header, first directory at 8
        0, 3,                                                 // three entries
        0x01, 0x1A, 0, 5, 0, 0, 0, 1, 0, 0, 0, 50,            // XResolution, a RATIONAL at 50
        0x01, 0x1B, 0, 5, 0, 0, 0, 1, 0, 0, 0, 58,            // YResolution, at 58
        0x01, 0x28, 0, 3, 0, 0, 0, 1, 0, 2, 0, 0,             // ResolutionUnit: inches
        0, 0, 0, 0,                                           // no next directory
        0, 0, 1, 44, 0, 0, 0, 1, 0, 0, 1, 44, 0, 0, 0, 1,     // 300/1, 300/1
    };
    return QByteArray(reinterpret_cast<const char *>(tiff), sizeof tiff);
}

// Writes `picture` in `format` (HEVC: HEIC, AV1: AVIF) at `path`; false
// when libheif has no encoder for it or fails.
inline bool writeHeif(const QString &path, heif_compression_format format, const HeifPicture &picture = smoothPicture)
{
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    heif_encoder *encoderHandle = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), format, &encoderHandle).code != heif_error_Ok)
        return false;
    const std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(encoderHandle,
                                                                                 &heif_encoder_release);
    const bool av1 = format == heif_compression_AV1;
    heif_encoder_set_lossy_quality(encoder.get(), av1 ? picture.av1Quality : picture.hevcQuality);
    if (picture.fast) {
        const heif_error set = av1 ? heif_encoder_set_parameter(encoder.get(), "speed", "8")
                                   : heif_encoder_set_parameter(encoder.get(), "preset", "ultrafast");
        if (set.code != heif_error_Ok)
            return false;
    }

    heif_image *imageHandle = nullptr;
    if (heif_image_create(picture.width, picture.height, heif_colorspace_YCbCr, heif_chroma_420, &imageHandle).code
        != heif_error_Ok)
        return false;
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(imageHandle, &heif_image_release);
    const struct
    {
        heif_channel channel;
        int width, height;
    } planes[] = {{heif_channel_Y, picture.width, picture.height},
                  {heif_channel_Cb, (picture.width + 1) / 2, (picture.height + 1) / 2},
                  {heif_channel_Cr, (picture.width + 1) / 2, (picture.height + 1) / 2}};
    std::uint32_t seed = 12345; // the same grain at every run
    const auto grain = [&]() -> int {
        if (picture.grain == 0)
            return 0;
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 24) % std::uint32_t(2 * picture.grain + 1)) - picture.grain;
    };
    for (const auto &plane : planes) {
        if (heif_image_add_plane(image.get(), plane.channel, plane.width, plane.height, 8).code != heif_error_Ok)
            return false;
        int stride = 0;
        std::uint8_t *data = heif_image_get_plane(image.get(), plane.channel, &stride);
        for (int y = 0; y < plane.height; ++y) {
            for (int x = 0; x < plane.width; ++x) {
                const int base = plane.channel == heif_channel_Y ? (x + y) * 255 / (plane.width + plane.height) : 128;
                data[y * stride + x] = static_cast<std::uint8_t>(std::clamp(base + grain(), 0, 255));
            }
        }
    }

    heif_image_handle *handle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &handle).code != heif_error_Ok)
        return false;
    const QByteArray exif = exifAt300Dpi();
    const bool tagged = heif_context_add_exif_metadata(context.get(), handle, exif.constData(), int(exif.size())).code
                        == heif_error_Ok;
    heif_image_handle_release(handle);
    return tagged
           && heif_context_write_to_file(context.get(), QFile::encodeName(path).constData()).code == heif_error_Ok;
}

} // namespace dimvaro::bench
