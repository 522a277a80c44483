#pragma once

// The image types the program reads, by MIME type and file name patterns. A
// plain table: knowing the types costs nothing at start-up, unlike the
// reader itself.

#include <span>

namespace dimvaro {

// An image type: MIME type and file name patterns.
struct ImageType
{
    const char *mimeType; // e.g. "image/png"
    const char *patterns; // e.g. "*.png"; several separated by blanks: "*.jpg *.jpeg *.jpe"
};

inline constexpr ImageType readableImageTypeTable[] = {
    {"image/jpeg", "*.jpg *.jpeg *.jpe"},
    {"image/png", "*.png"},
    {"image/tiff", "*.tif *.tiff"},
    {"image/webp", "*.webp"},
    {"image/bmp", "*.bmp"},
    {"image/gif", "*.gif"},
    {"image/vnd.adobe.photoshop", "*.psd"},
};

// The image types readImageHeader reads.
constexpr std::span<const ImageType> readableImageTypes()
{
    return readableImageTypeTable;
}

} // namespace dimvaro
