#pragma once

// The image module as the program reaches it: one interface for reading an
// image file's header, writing a resolution into it, making a copy of it for
// a print lab and a small picture of it. Its code (Exiv2, libheif, libjxl,
// TurboJPEG and the program's own readers and writers) sits in a library of
// its own, which exports one function that gives the interface
// (imageModuleFactoryName); imageModule() loads it on first use, so that a
// window that opens no image does not pay for it.

#include "imageheader.h"
#include "labcopy.h"
#include "preview.h"
#include "resolutionwriter.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dimvaro {

// What the program made of an image file through the module: its header, or
// why there is none.
struct ImageRead
{
    std::optional<ImageHeader> header;
    // When there is no header: the reader's reason, unless the module itself
    // could not be loaded, and nothing was read.
    ReadFailure failure = ReadFailure::NotAnImage;
    bool moduleMissing = false;
};

// Every call may come from any thread, several at once: the list reads
// files on a thread of its own while a batch of them is written on another.
class ImageModule
{
public:
    virtual ~ImageModule() = default;

    // An image file's header, as readImageHeaderOrFailure reads it.
    virtual ImageRead read(const QString &path) const = 0;
    // What the file is now, as stampOf tells, to know it again.
    virtual std::optional<FileStamp> stamp(const QString &path) const = 0;

    // Writes a resolution into a file, as writeResolution does, its folder
    // flushed before it returns (many files go to writeMany); a written
    // file's result carries its header as read back.
    virtual WriteResult write(const QString &path, double dotsPerInch,
                              const std::optional<FileStamp> &openedAs) const = 0;
    // Writes a resolution into many files, as writeResolutions does: a group
    // of new files flushed to the disk at once, then put in place and
    // reported one by one, in order, each folder flushed once a group; false
    // when a folder could not be flushed.
    virtual bool writeMany(const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                           const std::function<void(int index, const WriteResult &result)> &onDone) const = 0;
    // Why write would refuse the file, found without writing it, reading no
    // image data (refusalBeforeWriting); empty where it would write.
    virtual std::optional<WriteResult> check(const QString &path, double dotsPerInch,
                                             const std::optional<FileStamp> &openedAs) const = 0;
    // Copies for a print lab, one or many, as makeLabCopies makes them: two
    // at a time, a group of copies flushed to the disk at once, then linked
    // and reported one by one, in order, each folder flushed once a group (a
    // single copy is flushed as it is made); false when a folder could not be
    // flushed. And what a copy would be, as planLabCopy says.
    virtual bool makeLabCopies(const std::vector<LabCopyRequest> &requests, const std::function<bool()> &isCancelled,
                               const std::function<void(int index, const LabCopyResult &result)> &onDone) const = 0;
    virtual LabCopyResult planLabCopy(const LabCopyRequest &request) const = 0;

    // A small picture of an image file, as previewImage makes it: the image
    // as seen, within `box` pixels.
    virtual ImagePreview preview(const QString &path, QSize box) const = 0;
};

// The module, loaded when it is first called and kept for the rest of the
// run. It is looked for in each of the folders in turn; with none given, in
// imageModuleFolders(). Where it cannot be loaded, a warning says why, once,
// and every call answers that the module is missing: a read says
// moduleMissing, a write, a check and a copy fail with no refusal
// (moduleMissing() below), a preview is null.
std::shared_ptr<ImageModule> imageModule(QStringList folders = {});

// Whether a result is the missing module's: the writer itself always says
// why it fails.
bool moduleMissing(const WriteResult &result);
bool moduleMissing(const LabCopyResult &result);

// Where the program keeps the module: beside the executable (in the build
// tree, and on Windows), or where an install puts it.
QStringList imageModuleFolders();

// Loads the library `name` (without "lib" and ".so") from the first of
// `folders` that has it, for good, and gives its function `entry`; null
// where none can be loaded, said on standard error as the module `what`.
QFunctionPointer loadModuleEntry(const QStringList &folders, const char *name, const char *entry,
                                 const char *what);

// The module's one entry point: the interface, owned by the module and
// alive as long as the library is loaded.
inline constexpr char imageModuleLibraryName[] = "dimvaro_imagereader";
inline constexpr char imageModuleFactoryName[] = "dimvaroImageModule";
using ImageModuleFactory = const ImageModule *(*)();

} // namespace dimvaro
