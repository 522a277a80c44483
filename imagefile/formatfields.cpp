// libpng and libjpeg report errors by longjmp out of their calls. So that the
// jump skips no destructor, the functions that call setjmp hold nothing but
// plain C objects, and they free those on both paths themselves.
#include "formatfields.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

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
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    fields->width = info.image_width;
    fields->height = info.image_height;
    if (info.saw_JFIF_marker) {
        fields->horizontal = info.X_density;
        fields->vertical = info.Y_density;
        fields->unit = info.density_unit;
    }
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace dimvaro::formatfields
