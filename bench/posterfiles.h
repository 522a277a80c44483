#pragma once

// The benchmarks' image files: an A0 poster at 300 dpi (9933 x 14043 pixels,
// 139 megapixels) and a 1-megapixel picture, as TIFF, PNG and JPEG, filled
// with noise so that they are as large as photographs of that size; and
// colour photos as a camera writes them (JPEG, 4:2:0, quality 90).

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dimvaro::bench {

constexpr int dotsPerMetre = 11811; // 300 dpi

struct Size
{
    int width;
    int height;
};

constexpr Size a0{9933, 14043};
constexpr Size megapixel{1000, 1000};

// Grey noise, so that the files are as large as photographs of that size
// (flat grey would compress to almost nothing and hide the cost of walking
// through the data that follows the header).
class Noise
{
public:
    void fill(std::vector<std::uint8_t> &row)
    {
        for (auto &value : row) {
            m_state ^= m_state << 13;
            m_state ^= m_state >> 7;
            m_state ^= m_state << 17;
            value = static_cast<std::uint8_t>(m_state >> 56);
        }
    }

private:
    std::uint64_t m_state = 0x9e3779b97f4a7c15;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

inline File create(const QString &path)
{
    return File(std::fopen(QFile::encodeName(path).constData(), "wb"), &std::fclose);
}

// Written row by row, so that no picture of the whole image is ever held.
// Errors abort the benchmark (libpng's default handler), which is enough here.
inline bool writePng(const QString &path, Size size)
{
    File file = create(path);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file.get());
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, size.width, size.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, dotsPerMetre, dotsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    Noise noise;
    std::vector<std::uint8_t> row(size.width);
    for (int y = 0; y < size.height; ++y) {
        noise.fill(row);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

using RowFill = std::function<void(int y, std::vector<std::uint8_t> &row)>;

// Written row by row with libjpeg, `components` samples a pixel in the
// colour space `space`: `settings` changes libjpeg's defaults, `fill` gives
// row `y`'s samples.
inline bool writeJpegRows(const QString &path, Size size, int components, J_COLOR_SPACE space,
                          const std::function<void(jpeg_compress_struct &)> &settings, const RowFill &fill)
{
    File file = create(path);
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = JDIMENSION(size.width);
    info.image_height = JDIMENSION(size.height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    settings(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(size.width) * std::size_t(components));
    while (info.next_scanline < info.image_height) {
        fill(int(info.next_scanline), row);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Grey noise at 300 dpi, libjpeg's default quality.
inline bool writeJpeg(const QString &path, Size size)
{
    Noise noise;
    return writeJpegRows(
        path, size, 1, JCS_GRAYSCALE,
        [](jpeg_compress_struct &info) {
            info.density_unit = 1; // dots per inch
            info.X_density = info.Y_density = 300;
        },
        [&](int, std::vector<std::uint8_t> &row) { noise.fill(row); });
}

// A colour photo as a camera writes it, 4:2:0 at quality 90: `fill` gives
// row `y`'s samples, red, green and blue for each pixel.
inline bool writeColourJpeg(const QString &path, Size size, const RowFill &fill)
{
    return writeJpegRows(
        path, size, 3, JCS_RGB, [](jpeg_compress_struct &info) { jpeg_set_quality(&info, 90, TRUE); }, fill);
}

// Qt's TIFF writer, uncompressed, from one greyscale picture of the whole
// image (139 MB for A0).
inline bool writeTiff(const QString &path, Size size)
{
    QImage image(size.width, size.height, QImage::Format_Grayscale8);
    Noise noise;
    std::vector<std::uint8_t> row(size.width);
    for (int y = 0; y < size.height; ++y) {
        noise.fill(row);
        std::copy(row.begin(), row.end(), image.scanLine(y));
    }
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return QImageWriter(path, "tiff").write(image);
}

} // namespace dimvaro::bench
