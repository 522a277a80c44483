#pragma once

// The places that declare a resolution inside several containers, each
// planned here once: EXIF data (a TIFF structure, in a JPEG APP1 segment, a
// PNG eXIf chunk or text profile, a WebP chunk, a Photoshop resource), an XMP
// packet (xmppacket.h) and Photoshop's resolution record (in a PSD file's
// resources or a JPEG's APP13 segments). Each gives a plan of its own, whose
// changes are relative to the piece of metadata; the container moves them to
// where the piece lies, or rewrites the piece whole with them applied.

#include "plan.h"
#include "xmppacket.h"

namespace dimvaro::imagewrite {

// EXIF data: the TIFF structure, from its byte-order mark on. Refused as
// DamagedExif when the structure cannot be read or written, or its
// directories lead back to one already seen. Where an offset in it points
// beyond the block, the plan's changes keep the block's length (the values
// patched where they stand), or it is refused as ExifOutsideBlock.
Plan planExif(const QByteArray &tiff, const Target &target);

// EXIF data stored as HEIF and JPEG XL store it: a 32-bit big-endian count
// of bytes to skip (an "Exif\0\0" header, usually), then the TIFF structure.
// Its resolution tags are patched where they stand, nothing moving; refused
// as ExifWithoutResolution where IFD0 lacks them (or they cannot be patched
// where they are), as DamagedExif where the structure cannot be read.
Plan planStoredExifInPlace(const QByteArray &stored, const Target &target);

// An XMP packet edited within its own length, its padding taking up the
// difference (planXmp, xmppacket.h); refused as XmpNotEditable where that
// cannot be done.
Plan planXmpInPlace(const QByteArray &packet, const Target &target, XmpWithout without);

// Photoshop's resolution record: the 16 bytes of data of image resource
// 0x03ED. Its resolutions are 16.16 fixed-point numbers per inch, whatever
// its units, which only say how Photoshop shows them: the units stay as they
// are. Refused as PhotoshopLimit above 32767 dpi.
Plan planPhotoshopRecord(const QByteArray &record, const Target &target);

// A run of Photoshop's image resources (a TIFF file's tag 34377): the first
// resolution record among them patched where it is, as planPhotoshopRecord
// does; no place without one.
Plan planPhotoshopResources(const QByteArray &run, const Target &target);

// A whole resolution record resource ("8BIM", id, empty name, size, data),
// units in inches, for a file that has none; empty above 32767 dpi.
std::optional<QByteArray> photoshopRecordResource(const Target &target);

// Photoshop's image resources, in a PSD file's resources section or a JPEG's
// APP13 segments joined.
inline constexpr std::uint16_t photoshopExifResource = 0x0422;
inline constexpr std::uint16_t photoshopXmpResource = 0x0424;

} // namespace dimvaro::imagewrite
