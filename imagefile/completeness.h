#pragma once

// Whether an image file ends before the image data its header points at: a
// card pulled out while the camera wrote, a download stopped. Told by a few
// reads at known places, never by decoding the pixels. Each answers true only
// on a sign of a cut: a file that merely has something unusual at its end
// (zero padding, a trailer of a camera's or a phone's, more images after the
// first) is whole, since taking a whole file for a cut one is the worse
// mistake.

#include "containers/bmpheader.h"
#include "containers/bytesource.h"

#include <QtGlobal>

namespace dimvaro::completeness {

// A JPEG file, whose first scan's coded data starts at `scanData`. Whole
// when it ends with its end of image marker (FF D9); or with the marker
// followed by zeros; or with a trailer that holds offsets from the file's
// start (AFCP, Samsung's); or when the marker lies within
// containers::jpegEndMarkerReach of its end before any zeros (data a phone
// appends, the further images of an MPF file). Cut short when no marker
// follows the first scan's header at all. Where more lies beyond that reach,
// cut short only when its last bytes before any zeros read as coded data:
// compressed, every 0xFF byte in them stuffed with a 0 or a restart marker
// or starting a segment that comes between scans, and some stuffed bytes
// among them, as in any photo's scan. Other data at its end is something
// appended, a movie say, and the file is taken as whole.
bool jpegCutShort(containers::Source &source, qint64 scanData);

// A PNG file whose last chunk is not its end chunk (IEND), walked to find
// that one: cut short when a chunk runs past the end of the file before it.
// Bytes after the end chunk are not looked at.
bool pngCutShort(containers::Source &source);

// A TIFF file whose first directory, or its first image's strips
// (StripOffsets, StripByteCounts) or tiles (TileOffsets, TileByteCounts),
// or the lists of them, run past the end of the file.
bool tiffCutShort(containers::Source &source);

// A WebP file shorter than its RIFF header says.
bool webpCutShort(containers::Source &source);

// A BMP file, whose header is `header`, that ends before its pixels do:
// uncompressed rows, each padded to 4 bytes, or the image size the header
// gives for run-length coded ones.
bool bmpCutShort(containers::Source &source, const containers::BmpHeader &header);

// A Photoshop document without layers, whose image data is the picture,
// that ends before that data does: its compression field, and its rows, raw
// or run-length coded (the length of each listed before them). A document
// with layers can be put together again from them, as readers do when the
// image data is missing, and is taken as whole; so is image data compressed
// with ZIP.
bool psdCutShort(containers::Source &source);

} // namespace dimvaro::completeness
