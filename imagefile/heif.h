#pragma once

// Reading the header of a HEIF (HEIC) or AVIF file from its boxes, with
// libheif for what those hold that the reading does not follow (heif.cpp).

#include "boxedimage.h"
#include "containers/bytesource.h"

#include <QByteArrayView>

#include <optional>

namespace dimvaro::boxedimage {

// Whether the file, of which `start` holds the first bytes, is in the ISO
// base media file format ("ftyp" box first): HEIF, AVIF, and also movies and
// camera raw files such as Canon's CR3.
bool isIsoMediaFile(QByteArrayView start);

// What an ISO media file is: an image that readHeif reads (HEIF, AVIF), an
// image of another kind (a camera raw file, brand "crx ", or a HEIF brand or
// coding that libheif does not read), or no image (a movie, or no brand at
// all). The brands of the "ftyp" box tell: those of HEVC and AVIF images
// ("heic", "heix", "hevc", "heim", "heis", "avif", "avis", ...) among them
// make it HEIC or AVIF whatever the major brand; where it names only the
// brands of any HEIF file ("mif1", "msf1"), as some cameras and converters
// write it, the coding of its primary item tells (HEVC "hvc1", AV1 "av01").
enum class IsoMediaKind { ReadImage, OtherImage, NoImage };
IsoMediaKind isoMediaKind(containers::Source &source);

// A HEIF or AVIF file's primary image. Empty for a file of any other brand
// or coding (a camera raw file such as CR3, brand "crx ", a movie), or one
// that is damaged, cut short before the end of its "meta" box, has no
// primary image, or one larger than 131072 pixels a side. A file cut short
// after its "meta" box, in the image's coded data, gives the size, marked
// incomplete. Its boxes are read, and libheif reads the files that hold what
// readHeifBoxes leaves to it.
std::optional<Primary> readHeif(containers::Source &source);

// What the boxes of a HEIF or AVIF file ("meta": "hdlr", "pitm", "iinf",
// "iloc", "iref", "iprp"), whatever its brands, say of its primary image:
// its size from its properties, turned by "irot" and cropped by "clap" as
// libheif turns and crops it, and its EXIF and XMP items (those that
// describe it, "cdsc"), read from the file; nothing else is read. Unusual
// where the boxes hold something this reading does not follow: an image
// without "ispe", an image or metadata item built from other items or in
// another file, a clean aperture beyond libheif's exact arithmetic, a
// damaged table.
struct BoxReading
{
    enum class Outcome { Read, Refused, Unusual };
    Outcome outcome = Outcome::Read;
    Primary primary; // with Outcome::Read
};
BoxReading readHeifBoxes(containers::Source &source);

} // namespace dimvaro::boxedimage
