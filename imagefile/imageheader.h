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
    qint64 width = 0;  // pixels, > 0
    qint64 height = 0; // pixels, > 0
    // The declared resolution, to two decimals (resolution.h). Empty when the
    // file declares none, or different horizontal and vertical ones.
    std::optional<DotsPerInch> resolution;
};

// Reads the header of the image file at `path` (a symlink is followed).
// Empty when the file is missing, unreadable, a folder, not an image of a
// readable type, truncated before its size, or declares a zero or negative
// size; also for a camera raw file, even one in the form of a TIFF (CR2, DNG,
// NEF, IIQ, ...), whose first image is a preview.
//
// JPEG (8 and 12 bits a sample), PNG, TIFF, WebP, BMP, GIF and Photoshop
// (PSD) files are read. The resolution comes from the format's own field
// first (JFIF density, PNG pHYs, TIFF XResolution and YResolution, BMP pixels
// per metre, Photoshop's ResolutionInfo record), then from EXIF, then from
// XMP; in a JPEG, a Photoshop ResolutionInfo record in an APP13 segment comes
// after JFIF and before EXIF. A JFIF or pHYs unit of 0 (aspect ratio only)
// declares none, and the next place counts. GIF files give their size only.
std::optional<ImageHeader> readImageHeader(const QString &path);

// Exiv2 prints its warnings and errors to stderr unless told not to, and its
// XMP parser must be set up once before any thread uses it: whatever calls
// Exiv2 calls this first. readImageHeader does.
void setUpExiv2();

} // namespace dimvaro
