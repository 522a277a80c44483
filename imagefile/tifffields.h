#pragma once

// What a plain TIFF file's first directory says of the image, read by
// walking it (containers/tiffdirectory.h) rather than through Exiv2, whose
// reading of a TIFF's metadata costs ten times as much. Where the directory
// leaves a question that only a full reading answers (an XMP packet that may
// declare the resolution, sub-images that may hold the main picture, a field
// of an unusual type, a file cut short), the file is left to Exiv2.

#include "containers/bytesource.h"
#include "resolution.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace dimvaro::tifffields {

struct Fields
{
    qint64 width = 0;  // as stored, > 0
    qint64 height = 0; // as stored, > 0
    // The orientation turns the image by a quarter (5 to 8).
    bool turnedByAQuarter = false;
    // XResolution and YResolution with their unit (inches when missing).
    std::optional<resolution::Declared> declared;
};

enum class Outcome {
    Read,       // the fields say all there is to know
    CameraRaw,  // a camera raw file in the form of a TIFF (DNG, NEF, IIQ, ...)
    FullReading // a question the directory alone does not answer
};

struct Reading
{
    Outcome outcome = Outcome::FullReading;
    Fields fields; // with Outcome::Read
};

// The TIFF file in `source`, whose first bytes are `start`. A DNGVersion tag,
// a NewSubfileType with bit 0 set (the first image a reduced one) or a Phase
// One maker note make it a camera raw file, as a full reading finds too. A
// file that is not a TIFF, a BigTIFF or a Canon CR2 file is left to the full
// reading.
Reading readPlainTiff(containers::Source &source, QByteArrayView start);

// The resolution that the first directory (IFD0) of the TIFF structure in
// `source` declares: EXIF data, as HEIF, AVIF and JPEG XL files carry it.
// Outcome::Read with the fields' `declared` (empty when it declares none),
// or FullReading when the structure cannot be walked or a field is of a
// type that only a full reading takes.
Reading readExifResolution(containers::Source &source);

} // namespace dimvaro::tifffields
