#pragma once

// The pixels of a copy that is re-encoded: decoded from its file (Qt's
// readers, libheif for HEIF and AVIF, libjxl for JPEG XL), turned upright,
// cut or set on a white canvas, and encoded again without loss (PNG, TIFF,
// BMP through Qt's writers) with their bit depth and ICC profile. Private
// to imagewrite/ and its tests.

#include "cropframe.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace dimvaro::imagewrite {

// Decoded pixels, as stored (not turned), and what decoding them found.
struct Pixels
{
    QImage image;
    // CMYK samples, four bytes a pixel in a Format_RGBA8888 image that is
    // never drawn; inverted as Adobe's programs store them.
    bool cmyk = false;
    bool inverted = false;
    QByteArray icc; // the ICC profile, when the file carries one
};

// The pixels of an image file Qt reads (PNG, TIFF, BMP, GIF, WebP, JPEG),
// not turned by any orientation; 16 bits a sample stay 16. Empty where Qt
// cannot decode it.
std::optional<Pixels> decodeWithQt(const QByteArray &file);

// The primary image of a HEIF or AVIF file, through libheif, turned and
// cut as its own boxes say; more than 8 bits a sample give 16.
std::optional<Pixels> decodeHeif(const QByteArray &file);

// A JPEG XL image, through libjxl, turned as its codestream says; more
// than 8 bits a sample give 16.
std::optional<Pixels> decodeJpegXl(const QByteArray &file);

// The image a Photoshop file keeps beside its layers (the composite, as
// saved with "maximise compatibility", which every PSD written by Photoshop
// has), RGB or greyscale, 8 or 16 bits a sample, raw or PackBits; its ICC
// profile from its image resources. Empty for other colour modes, or a
// file cut short.
std::optional<Pixels> decodePsd(const QByteArray &file);

// The part `stored` of the pixels, in the image as stored, turned upright
// by the EXIF orientation.
QImage uprightCut(const QImage &image, const PixelRect &stored, int orientation);

// The pixels turned upright, then set at `at` on a white canvas of
// width × height (for CMYK, no ink).
QImage onWhiteCanvas(const Pixels &pixels, int orientation, qint64 width, qint64 height, const PixelRect &at);

// Pixels as a JPEG encoder takes them: 8 bits, RGB or grey, anything
// transparent laid on white.
QImage forJpeg(const QImage &image);

// Pixels encoded by Qt as `format` ("png", "tiff", "bmp"), losslessly,
// with the resolution and the ICC profile where the format holds them.
std::optional<QByteArray> encodeWithQt(const QImage &image, const char *format, double dotsPerInch,
                                       const QByteArray &icc);

} // namespace dimvaro::imagewrite
