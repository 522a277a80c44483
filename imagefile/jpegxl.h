#pragma once

// Reading the header of a JPEG XL file through libjxl (jpegxl.cpp).

#include "boxedimage.h"
#include "containers/bytesource.h"

#include <QByteArrayView>

#include <optional>

namespace dimvaro::boxedimage {

// Whether `start` begins like a JPEG XL file, a bare codestream or a container.
bool isJpegXlFile(QByteArrayView start);

// A JPEG XL file's image, read by libjxl, and its Exif and "xml " boxes
// (compressed ones too, through libjxl). The bytes are handed to libjxl a
// piece at a time, so that only the header is read when the file holds no
// box after its codestream. Empty for a file that is damaged or cut short
// before its size.
std::optional<Primary> readJpegXl(containers::Source &source);

} // namespace dimvaro::boxedimage
