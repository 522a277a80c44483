#pragma once

// Reading the header of the image formats built of boxes: HEIF (HEIC) and
// AVIF through libheif, JPEG XL through libjxl. Each gives its primary
// image's size as it is seen, its container's own turning and cropping
// applied, and the EXIF and XMP it carries, for the reader to find a
// resolution in. No pixel is decoded.

#include "containers/bytesource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace dimvaro::boxedimage {

struct Primary
{
    qint64 width = 0;  // > 0, as the image is seen
    qint64 height = 0; // > 0
    // The EXIF attached to the image as a TIFF structure (from its byte
    // order mark on), and its XMP packet; empty when there is none, or more
    // than the reader takes (largestMetadata). The orientation in this EXIF
    // is not the one that turns the image: the container's own is.
    QByteArray exif;
    QByteArray xmp;
};

// The most bytes of EXIF or XMP read from one of these files; a file that
// claims more gives the size without them.
inline constexpr qint64 largestMetadata = 8 * 1024 * 1024;

// The TIFF structure of an EXIF item or box as HEIF and JPEG XL store it: a
// big-endian count of bytes to skip, then the structure (from its byte
// order mark on). Empty when the count goes past the end.
QByteArray exifStructure(QByteArrayView stored);

// Whether the file, of which `start` holds the first bytes, is in the ISO
// base media file format ("ftyp" box first): HEIF, AVIF, and also movies and
// camera raw files such as Canon's CR3.
bool isIsoMediaFile(QByteArrayView start);

// What the brands in the "ftyp" box of an ISO media file make of it: an
// image that readHeif reads (HEIF, AVIF), an image of another kind (a camera
// raw file, brand "crx ", or a HEIF brand that libheif does not read), or no
// image (a movie, or no brand at all).
enum class IsoMediaKind { ReadImage, OtherImage, NoImage };
IsoMediaKind isoMediaKind(QByteArrayView start);

// A HEIF or AVIF file's primary image, read by libheif within limits on the
// size of image and of boxes it accepts. Empty for a file of any other brand
// (a camera raw file such as CR3, brand "crx ", a movie), or one that is
// damaged, cut short before its header's end, or has no primary image.
std::optional<Primary> readHeif(containers::Source &source);

// Whether `start` begins like a JPEG XL file, a bare codestream or a container.
bool isJpegXlFile(QByteArrayView start);

// A JPEG XL file's image, read by libjxl, and its Exif and "xml " boxes
// (compressed ones too, through libjxl). The bytes are handed to libjxl a
// piece at a time, so that only the header is read when the file holds no
// box after its codestream. Empty for a file that is damaged or cut short
// before its size.
std::optional<Primary> readJpegXl(containers::Source &source);

} // namespace dimvaro::boxedimage
