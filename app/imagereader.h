#pragma once

#include "imageheader.h"

#include <QStringList>

#include <functional>

namespace dimvaro {

// Reads an image file's header, as readImageHeader does.
using ImageReader = std::function<std::optional<ImageHeader>(const QString &path, QChar decimalSeparator)>;

// readImageHeader from the image reader module, which is loaded when the
// first image is read. The reader brings Exiv2, whose tables cost about
// 2 MiB of memory and some start-up time as soon as it is loaded: a window
// that opens no image does not pay for it.
//
// The module is looked for in each of the folders in turn; with none given,
// in imageReaderFolders(). Where it cannot be loaded, a warning says why and
// no image can be read.
ImageReader imageReaderModule(QStringList folders = {});

// Where the program keeps the module: beside the executable (in the build
// tree, and on Windows), or where an install puts it.
QStringList imageReaderFolders();

// The module's entry point.
inline constexpr char imageReaderModuleName[] = "dimvaro_imagereader";
inline constexpr char imageReaderFunctionName[] = "dimvaroReadImageHeader";
using ImageReaderFunction = void (*)(const QString *path, QChar decimalSeparator,
                                     std::optional<ImageHeader> *header);

} // namespace dimvaro
