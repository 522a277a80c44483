// libpng and libjpeg report errors by longjmp out of their calls. So that the
// jump skips no destructor, the functions that call setjmp hold nothing but
// plain C objects, and they free those on both paths themselves.
#include "formatfields.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <exception>

namespace dimvaro::formatfields {

namespace {

// Errors jump back to readPng; warnings (a bad checksum on an ancillary
// chunk, say) are dropped, as is all printing.
[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Everything but the size and pHYs is skipped unread: text, colour profiles
// and the like are no concern here, and some are compressed.
void skipAllButPhys(png_structp png)
{
    // A negative count means every chunk but the critical ones and tRNS.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte phys[] = {'p', 'H', 'Y', 's', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, phys, 1);
}

struct JpegErrors
{
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is one to the whole
    std::jmp_buf jump;
};

[[noreturn]] void jpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

void jpegMessage(j_common_ptr) {}

// APP13 segments that libjpeg kept (jpeg_save_markers), whole up to 65533
// bytes, which is all a segment holds.
void keepPhotoshopResources(jpeg_saved_marker_ptr marker, Fields *fields) noexcept
{
    static const char photoshop[] = "Photoshop 3.0"; // and its terminating zero
    try {
        for (; marker; marker = marker->next) {
            if (marker->marker == JPEG_APP0 + 13 && marker->data_length >= sizeof photoshop
                && std::memcmp(marker->data, photoshop, sizeof photoshop) == 0)
                fields->photoshopResources.append(reinterpret_cast<const char *>(marker->data) + sizeof photoshop,
                                                  marker->data_length - sizeof photoshop);
        }
    } catch (const std::exception &) { // out of memory: no Photoshop resources
        fields->photoshopResources.clear();
    }
}

void keepJpegFields(const jpeg_decompress_struct &info, Fields *fields) noexcept
{
    fields->width = info.image_width;
    fields->height = info.image_height;
    if (info.saw_JFIF_marker) {
        fields->horizontal = info.X_density;
        fields->vertical = info.Y_density;
        fields->unit = info.density_unit;
    }
    keepPhotoshopResources(info.marker_list, fields);
}

} // namespace

bool readPng(std::FILE *file, Fields *fields) noexcept
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    skipAllButPhys(png);
    png_read_info(png, info);
    // libpng stops right after the chunk header (length and name, 8 bytes)
    // of the first IDAT.
    fields->imageDataOffset = std::ftell(file) - 8;
    fields->width = png_get_image_width(png, info);
    fields->height = png_get_image_height(png, info);
    png_uint_32 horizontal = 0, vertical = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &horizontal, &vertical, &unit) & PNG_INFO_pHYs) {
        fields->horizontal = horizontal;
        fields->vertical = vertical;
        fields->unit = unit;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool readJpeg(std::FILE *file, Fields *fields) noexcept
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegError;
    errors.manager.output_message = jpegMessage;
    if (setjmp(errors.jump)) {
        // A 12-bit file: libjpeg has read the frame header (and checked its
        // size) and every marker before the first scan, and stopped there.
        const bool twelveBits = errors.manager.msg_code == JERR_BAD_PRECISION && info.data_precision == 12
                                && info.image_width > 0 && info.image_height > 0;
        if (twelveBits)
            keepJpegFields(info, fields);
        jpeg_destroy_decompress(&info);
        return twelveBits;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 13, 0xffff);
    jpeg_read_header(&info, TRUE);
    keepJpegFields(info, fields);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace dimvaro::formatfields
