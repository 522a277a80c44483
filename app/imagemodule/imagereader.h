#pragma once

// The image module's reader and writer as the program uses them: functions
// that load the module when first called, and the entry points the module
// exports.

#include "imageheader.h"
#include "labcopy.h"
#include "preview.h"
#include "resolutionwriter.h"

#include <QStringList>

#include <functional>
#include <memory>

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

// Reads an image file's header, as readImageHeaderOrFailure does.
using ImageReader = std::function<ImageRead(const QString &path)>;

// Writes a resolution into an image file, as writeResolution does, and
// tells what a file is now, as stampOf does, to know it again. A run over
// many files starts a batch and writes each file in it, so that each folder
// is flushed once, by flushBatch, rather than after each file (writebatch.h);
// a single write gives no batch, and its folder is flushed before it
// returns.
struct ImageWriter
{
    std::function<std::optional<FileStamp>(const QString &path)> stamp;
    std::function<WriteResult(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs,
                              WriteBatch *batch)>
        write;
    // Writes a resolution into many files, as writeResolutions does: a
    // group of new files flushed to the disk at once, then put in place and
    // reported one by one, each folder flushed once a group; false when a
    // folder could not be flushed.
    std::function<bool(const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                       const std::function<void(int index, const WriteResult &result)> &onDone)>
        writeMany;
    // Why write would refuse the file, found without writing it, reading
    // no image data (refusalBeforeWriting); empty where it would write.
    std::function<std::optional<WriteResult>(const QString &path, double dotsPerInch,
                                             const std::optional<FileStamp> &openedAs)>
        check;
    // A new batch; none where the module cannot be loaded.
    std::function<std::shared_ptr<WriteBatch>()> startBatch;
    // Flushes the folders written into: false when one could not be.
    std::function<bool(WriteBatch &batch)> flushBatch;
    // A copy for a print lab, as makeLabCopy makes it (in a batch, for a
    // run over many files), and what it would be, as planLabCopy says.
    std::function<LabCopyResult(const LabCopyRequest &request, WriteBatch *batch)> copyForLab;
    std::function<LabCopyResult(const LabCopyRequest &request)> planCopyForLab;
};

// readImageHeaderOrFailure from the image module, which is loaded when the first
// image is read. The module brings Exiv2, whose tables cost about 2 MiB of
// memory and some start-up time as soon as it is loaded: a window that
// opens no image does not pay for it.
//
// The module is looked for in each of the folders in turn; with none given,
// in imageReaderFolders(). Where it cannot be loaded, a warning says why and
// no image can be read (moduleMissing).
ImageReader imageReaderModule(QStringList folders = {});

// writeResolution and stampOf from the same module, loaded on first use in
// the same way. Where it cannot be loaded, nothing is written, and the
// result says so.
ImageWriter imageWriterModule(QStringList folders = {});

// A small picture of an image file, as previewImage makes it (preview.h):
// the image as seen, within `box` pixels. Safe to call from any thread.
using ImagePreviewer = std::function<ImagePreview(const QString &path, QSize box)>;

// previewImage from the same module, loaded on first use in the same way.
// Where it cannot be loaded, the preview is null.
ImagePreviewer imagePreviewModule(QStringList folders = {});

// Where the program keeps the module: beside the executable (in the build
// tree, and on Windows), or where an install puts it.
QStringList imageReaderFolders();

// The module's entry points.
inline constexpr char imageReaderModuleName[] = "dimvaro_imagereader";
inline constexpr char imageReaderFunctionName[] = "dimvaroReadImageHeaderOrFailure";
using ImageReaderFunction = void (*)(const QString *path, HeaderRead *read);
inline constexpr char imageStampFunctionName[] = "dimvaroStampOf";
using ImageStampFunction = void (*)(const QString *path, std::optional<FileStamp> *stamp);
inline constexpr char imageWriterFunctionName[] = "dimvaroWriteResolution";
using ImageWriterFunction = void (*)(const QString *path, double dotsPerInch,
                                     const std::optional<FileStamp> *openedAs, WriteBatch *batch,
                                     WriteResult *result);
inline constexpr char imageWriterManyFunctionName[] = "dimvaroWriteResolutions";
using ImageWriterManyFunction = void (*)(const std::vector<ResolutionRequest> *requests,
                                         const std::function<bool()> *isCancelled,
                                         const std::function<void(int, const WriteResult &)> *onDone, bool *flushed);
inline constexpr char checkFunctionName[] = "dimvaroRefusalBeforeWriting";
using CheckFunction = void (*)(const QString *path, double dotsPerInch, const std::optional<FileStamp> *openedAs,
                               std::optional<WriteResult> *refused);
inline constexpr char startBatchFunctionName[] = "dimvaroStartWriteBatch";
using StartBatchFunction = void (*)(std::shared_ptr<WriteBatch> *batch);
inline constexpr char flushBatchFunctionName[] = "dimvaroFlushWriteBatch";
using FlushBatchFunction = void (*)(WriteBatch *batch, bool *flushed);
inline constexpr char labCopyFunctionName[] = "dimvaroMakeLabCopy";
using LabCopyFunction = void (*)(const LabCopyRequest *request, WriteBatch *batch, LabCopyResult *result);
inline constexpr char labCopyPlanFunctionName[] = "dimvaroPlanLabCopy";
using LabCopyPlanFunction = void (*)(const LabCopyRequest *request, LabCopyResult *result);
inline constexpr char previewFunctionName[] = "dimvaroPreviewImage";
using PreviewFunction = void (*)(const QString *path, QSize box, ImagePreview *preview);

} // namespace dimvaro
