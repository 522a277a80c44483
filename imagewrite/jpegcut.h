#pragma once

// JPEG files through libjpeg-turbo's TurboJPEG: a part of the image cut out
// without decoding a pixel (the coefficients of the blocks kept are copied
// as they are, the markers with them), the coefficients of a file summed up
// to compare two files, and the pixels decoded and encoded where a copy has
// to be re-encoded. Private to imagewrite/ and its tests.

#include "containers/bytesource.h"
#include "cropframe.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <optional>

namespace dimvaro::imagewrite {

// What the frame header of a JPEG file says of how it is coded.
struct JpegCoding
{
    qint64 storedWidth = 0; // as stored, before any orientation
    qint64 storedHeight = 0;
    int precision = 8;
    int components = 0;
    bool progressive = false;
    // The grid of blocks a part must start on to be cut without decoding:
    // 8 × 8 pixels for one component, else 8 times the largest sampling
    // factors (16 × 16 for 4:2:0, 16 × 8 for 4:2:2).
    int blockWidth = 8;
    int blockHeight = 8;
};

// The coding of the JPEG file in `source`; empty when it has no frame header
// before its first scan.
std::optional<JpegCoding> jpegCoding(containers::Source &source);

// Whether TurboJPEG reads the coding of the JPEG file whose header (up to
// and with its first scan's header) is `head`: 8 bits a sample, a process
// and sampling it knows. Then it cuts the file without decoding it.
bool jpegCodingCutsLosslessly(const QByteArray &head);

// A digest of every DCT coefficient of a JPEG image, component by component
// and block by block: two files with the same digest and the same
// quantisation tables decode to the same pixels.
using CoefficientDigest = quint64;

struct LosslessCut
{
    QByteArray jpeg; // the new file, every marker of the original copied
    CoefficientDigest coefficients = 0;
};

// The part `stored` (in the image as stored, its corner on the grid of
// blocks) of the JPEG file `jpeg`, cut without decoding; progressive when
// asked. Empty where TurboJPEG cannot: 12-bit or lossless JPEG, sampling
// factors it does not know.
std::optional<LosslessCut> cutLosslessly(const QByteArray &jpeg, const PixelRect &stored, bool progressive);

// The digest of a JPEG file's coefficients, read without decoding its
// pixels; empty where TurboJPEG cannot read it.
std::optional<CoefficientDigest> coefficientDigest(const QByteArray &jpeg);

// Pixels as the program holds them for a copy: 8 bits a sample in
// Format_RGB888 or Format_Grayscale8, or CMYK, four bytes a pixel in the
// order they are stored, in a Format_RGBA8888 image that is never drawn.
struct DecodedJpeg
{
    QImage pixels;
    bool cmyk = false;
    // The CMYK samples are stored inverted (0 is full ink), as Adobe's
    // programs write them, with an Adobe marker.
    bool inverted = false;
};

// The JPEG file's pixels as stored, not turned; empty where TurboJPEG
// cannot decode it.
std::optional<DecodedJpeg> decodeJpeg(const QByteArray &jpeg);

// Pixels encoded at quality 95 without subsampling the colour (4:4:4), as
// a JPEG file with a JFIF segment (an Adobe one for CMYK) and no other
// metadata. `pixels` is Format_RGB888, Format_Grayscale8 or, with cmyk,
// CMYK in Format_RGBA8888. Empty where it cannot be encoded.
std::optional<QByteArray> encodeJpeg(const QImage &pixels, bool cmyk);

} // namespace dimvaro::imagewrite
