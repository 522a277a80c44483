#pragma once

// Reading an image file's pixel size and declared resolution from its header,
// without decoding its pixels.

#include "dotsperinch.h"
#include "imagetypes.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace dimvaro {

// What an image file's header says, read without decoding its pixels.
struct ImageHeader
{
    // The image as it is seen, turned as the file says (readImageHeader).
    qint64 width = 0;  // pixels, > 0
    qint64 height = 0; // pixels, > 0
    // The declared resolution, to two decimals (resolution.h). Empty when the
    // file declares none, or different horizontal and vertical ones.
    std::optional<DotsPerInch> resolution;
    // The file ends before the image data its header points at (cut short by
    // a card pulled out or a download stopped): its size is known, but it
    // does not print as it is.
    bool incomplete = false;
};

// Why a file gives no header.
enum class ReadFailure {
    Missing,         // no such file, or a symlink to nothing
    NameNotUtf8,     // not found under a name that held bytes that are not UTF-8
    Folder,          // a folder
    NotAFile,        // a FIFO, a device, a socket
    NoPermission,    // it cannot be opened for reading
    NotAnImage,      // text, an empty file, zeros: no image signature at all
    Damaged,         // it starts like a type that is read, but its header cannot be read
    UnsupportedKind, // an image of a type that is not read: a camera raw file, JPEG 2000, ...
};

// A file's header, or why there is none.
struct HeaderRead
{
    std::optional<ImageHeader> header;
    ReadFailure failure = ReadFailure::NotAnImage; // meaningful when there is no header
};

// Reads the header of the image file at `path` (a symlink is followed).
// Without a header, the failure says why. The file system tells a file that
// is missing (a symlink to nothing too), a folder, anything else that is not
// a regular file, and one that cannot be opened (NoPermission); a FIFO is
// never opened. Then the first bytes: a file that starts like a type that is
// read but whose header cannot be read (cut short, a zero or negative size,
// broken) is Damaged; a camera raw file, even one in the form of a TIFF (CR2,
// DNG, NEF, IIQ, ...) or of a HEIF (CR3), whose first image is a preview, is
// UnsupportedKind, as are other images with a well-known signature that are
// not read (JPEG 2000, BigTIFF, large Photoshop documents, ICO and CUR,
// OpenEXR, a HEIF brand or coding that libheif does not read); anything else
// is NotAnImage. A HEIF file is told by its brands, or by its primary item
// where it names only those of any HEIF file (boxedimage.h).
//
// A JPEG, PNG, TIFF, WebP, BMP or Photoshop file that ends before the image
// data its header points at gives its header, marked incomplete
// (completeness.h tells how).
//
// JPEG (8 and 12 bits a sample), PNG, TIFF, WebP, BMP, GIF and Photoshop
// (PSD) files are read. The resolution comes from the format's own field
// first (JFIF density, PNG pHYs, TIFF XResolution and YResolution, BMP pixels
// per metre, Photoshop's ResolutionInfo record), then from EXIF, then from
// XMP; in a JPEG, a Photoshop ResolutionInfo record in an APP13 segment comes
// after JFIF and before EXIF. A JFIF or pHYs unit of 0 (aspect ratio only)
// declares none, and the next place counts. GIF files give their size only.
//
// HEIF (HEIC) and AVIF files (from their boxes) and JPEG XL files (through
// libjxl) give their primary image's size, and a resolution from the EXIF,
// then the XMP attached to it; their limits on the size of an image and on
// what the libraries allocate make a hostile file no image. A HEIF or AVIF
// file that ends before its image's coded data gives its size, incomplete.
//
// Width and height are those of the image as it is seen: an EXIF orientation
// of 5 to 8 (in JPEG, PNG, WebP and Photoshop files; in a TIFF, the tag of
// its first image) turns it by a quarter, and swaps them; 1 to 4, a missing
// or an invalid value keep them. A photo stored 4032 x 3024 with orientation
// 6 is 3024 wide and 4032 high. A HEIF or AVIF file is turned, mirrored and
// cropped by its own boxes (irot, imir, clap) and a JPEG XL file by its
// codestream's orientation; the EXIF orientation in them turns nothing more.
HeaderRead readImageHeaderOrFailure(const QString &path);

// The header alone, for a caller to whom the reason makes no difference.
std::optional<ImageHeader> readImageHeader(const QString &path);

// Exiv2 prints its warnings and errors to stderr unless told not to, and its
// XMP parser must be set up once before any thread uses it: whatever calls
// Exiv2 calls this first. readImageHeaderOrFailure does.
void setUpExiv2();

} // namespace dimvaro
