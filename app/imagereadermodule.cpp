// The image reader module: readImageHeader, with Exiv2 and the image
// libraries behind it, in a library of its own that the window loads only
// when it first reads an image (imagereader.h).
#include "imagereader.h"

extern "C" Q_DECL_EXPORT void dimvaroReadImageHeader(const QString *path, QChar decimalSeparator,
                                                     std::optional<dimvaro::ImageHeader> *header)
{
    static_assert(std::is_same_v<decltype(&dimvaroReadImageHeader), dimvaro::ImageReaderFunction>);
    *header = dimvaro::readImageHeader(*path, decimalSeparator);
}
