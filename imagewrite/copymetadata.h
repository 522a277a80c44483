#pragma once

// The metadata of a copy for a print lab, made true of the copy: the EXIF
// sizes its pixels have, no EXIF thumbnail (a picture of the whole image,
// not of the copy), the orientation normal where the pixels were turned
// upright; the XMP sizes and orientation likewise; and where the pieces go
// in a JPEG or PNG file. Everything else is carried as it was. Private to
// imagewrite/ and its tests.

#include "containers/bytesource.h"
#include "refusal.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace dimvaro::imagewrite {

// What the copy is, for its metadata: its pixels as stored, and whether
// they were turned upright (the orientation then normal, 1).
struct CopyFacts
{
    qint64 width = 0;
    qint64 height = 0;
    bool upright = false;
};

// EXIF data (a TIFF structure, from its byte-order mark on) made true of
// the copy: PixelXDimension and PixelYDimension of the EXIF directory, and
// ImageWidth and ImageLength of IFD0 where it has them, say the copy's size
// (a SHORT made a LONG where the size needs it); IFD0 links to no IFD1,
// whose thumbnail shows the whole image, and its bytes are cut off where
// they end the block; Orientation is 1 where the pixels were turned upright.
// Every other byte stays as it was. Empty when the structure cannot be read.
std::optional<QByteArray> exifForCopy(const QByteArray &tiff, const CopyFacts &facts);

// The orientation the EXIF data says (IFD0's tag 274), 1 to 8; 1 when it
// says none, or something else. Also of a TIFF file, whose first directory
// is its image's.
int exifOrientation(const QByteArray &tiff);
int exifOrientation(containers::Source &tiff);

// An XMP packet made true of the copy: tiff:ImageWidth, tiff:ImageLength,
// exif:PixelXDimension and exif:PixelYDimension where it has them, and
// tiff:Orientation 1 where the pixels were turned upright, edited as text.
// A packet that cannot be edited so (not UTF-8, or laid out otherwise) is
// the packet as it was.
QByteArray xmpForCopy(const QByteArray &packet, const CopyFacts &facts);

// What becomes of a JPEG file's segments in a copy.
struct JpegSegmentsForCopy
{
    CopyFacts facts;
    // Leave out the JFIF segment: a resolution with decimals, which its
    // density cannot hold, goes into EXIF.
    bool withoutJfif = false;
    // Whole segments (marker, length, data) put after the JFIF and Adobe
    // segments that start the file: the metadata of a re-encoded image.
    std::vector<QByteArray> inserted;
};

// The JPEG file with its EXIF and XMP made true of the copy, the MPF
// segment (an index of images after the end of this one, which a copy does
// not carry) left out, and the segments asked for put in; the image data
// as it was. DamagedExif where its EXIF cannot be read, Damaged where the
// file's segments cannot.
struct JpegForCopy
{
    QByteArray bytes;
    std::optional<Refusal> refusal;
};
JpegForCopy jpegForCopy(const QByteArray &jpeg, const JpegSegmentsForCopy &how);

// The segments of a JPEG file's header that a re-encoded copy carries: its
// application segments and comments but JFIF, Adobe's (the encoder writes
// its own) and MPF; EXIF and XMP among them, made true by jpegForCopy.
std::vector<QByteArray> carriedJpegSegments(const QByteArray &jpeg);

// Segments for a JPEG file: EXIF (APP1, "Exif\0\0" then the TIFF
// structure), XMP (APP1) and an ICC profile (APP2 "ICC_PROFILE" segments,
// as many as it takes). Empty pieces give none; a piece too large for its
// segment is left out.
std::vector<QByteArray> jpegMetadataSegments(const QByteArray &exif, const QByteArray &xmp, const QByteArray &icc);

// A TIFF file (as Qt's writer makes it) with the EXIF directory of
// `exifFrom` (a TIFF structure whose first directory points at one: a TIFF
// file, or EXIF data) and an XMP packet added to its first directory: their
// values, the EXIF directory and a new first directory (the old one's
// entries, the two pointers) appended, the header pointing at it. The EXIF
// directory's values are turned into the file's byte order, its sizes made
// the copy's; its maker note and interoperability directory, which may
// hold offsets of their own, are left out. Empty when the file's structure
// cannot be read; the file as it was when there is nothing to add.
std::optional<QByteArray> tiffWithMetadata(const QByteArray &tiff, const QByteArray &exifFrom, const QByteArray &xmp,
                                           const CopyFacts &facts);

// The XMP packet of a TIFF file's first directory (tag 700); empty when it
// has none.
QByteArray tiffXmp(const QByteArray &tiff);

// A PNG file with an eXIf chunk and an XMP iTXt chunk put before its image
// data, where given. Empty when its chunks cannot be walked.
std::optional<QByteArray> pngWithMetadata(const QByteArray &png, const QByteArray &exif, const QByteArray &xmp);

} // namespace dimvaro::imagewrite
