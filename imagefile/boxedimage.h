#pragma once

// What the readers of the image formats built of boxes give: HEIF (HEIC) and
// AVIF (heif.h), JPEG XL (jpegxl.h). Each gives its primary image's size as
// it is seen, its container's own turning and cropping applied, and the EXIF
// and XMP it carries, for the reader to find a resolution in. No pixel is
// decoded, and a HEIF file's coded pixels are not even read.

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
    // The file ends before the coded data of the image (a HEIF file cut
    // short): its size is known all the same.
    bool incomplete = false;
};

// The most bytes of EXIF or XMP read from one of these files; a file that
// claims more gives the size without them.
inline constexpr qint64 largestMetadata = 8 * 1024 * 1024;

// The TIFF structure of an EXIF item or box as HEIF and JPEG XL store it: a
// big-endian count of bytes to skip, then the structure (from its byte
// order mark on). Empty when the count goes past the end.
QByteArray exifStructure(QByteArrayView stored);

} // namespace dimvaro::boxedimage
