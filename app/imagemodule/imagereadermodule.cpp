// The image module: readImageHeaderOrFailure, writeResolution, the copies
// for a print lab and the previews, with Exiv2 and the image libraries
// behind them, in
// a library of its own that the window loads only when it first reads an
// image (imagereader.h).
#include "imagereader.h"
#include "writebatch.h"

extern "C" Q_DECL_EXPORT void dimvaroReadImageHeaderOrFailure(const QString *path, dimvaro::HeaderRead *read)
{
    static_assert(std::is_same_v<decltype(&dimvaroReadImageHeaderOrFailure), dimvaro::ImageReaderFunction>);
    *read = dimvaro::readImageHeaderOrFailure(*path);
}

extern "C" Q_DECL_EXPORT void dimvaroStampOf(const QString *path, std::optional<dimvaro::FileStamp> *stamp)
{
    static_assert(std::is_same_v<decltype(&dimvaroStampOf), dimvaro::ImageStampFunction>);
    *stamp = dimvaro::stampOf(*path);
}

extern "C" Q_DECL_EXPORT void dimvaroWriteResolution(const QString *path, double dotsPerInch,
                                                     const std::optional<dimvaro::FileStamp> *openedAs,
                                                     dimvaro::WriteBatch *batch, dimvaro::WriteResult *result)
{
    static_assert(std::is_same_v<decltype(&dimvaroWriteResolution), dimvaro::ImageWriterFunction>);
    *result = dimvaro::writeResolution(*path, dotsPerInch, *openedAs, batch);
}

extern "C" Q_DECL_EXPORT void dimvaroWriteResolutions(const std::vector<dimvaro::ResolutionRequest> *requests,
                                                      const std::function<bool()> *isCancelled,
                                                      const std::function<void(int, const dimvaro::WriteResult &)> *onDone,
                                                      bool *flushed)
{
    static_assert(std::is_same_v<decltype(&dimvaroWriteResolutions), dimvaro::ImageWriterManyFunction>);
    *flushed = dimvaro::writeResolutions(*requests, *isCancelled, *onDone);
}

extern "C" Q_DECL_EXPORT void dimvaroRefusalBeforeWriting(const QString *path, double dotsPerInch,
                                                          const std::optional<dimvaro::FileStamp> *openedAs,
                                                          std::optional<dimvaro::WriteResult> *refused)
{
    static_assert(std::is_same_v<decltype(&dimvaroRefusalBeforeWriting), dimvaro::CheckFunction>);
    *refused = dimvaro::refusalBeforeWriting(*path, dotsPerInch, *openedAs);
}

// The batch is made, and in the end destroyed, by the module's code.
extern "C" Q_DECL_EXPORT void dimvaroStartWriteBatch(std::shared_ptr<dimvaro::WriteBatch> *batch)
{
    static_assert(std::is_same_v<decltype(&dimvaroStartWriteBatch), dimvaro::StartBatchFunction>);
    *batch = std::make_shared<dimvaro::WriteBatch>();
}

extern "C" Q_DECL_EXPORT void dimvaroFlushWriteBatch(dimvaro::WriteBatch *batch, bool *flushed)
{
    static_assert(std::is_same_v<decltype(&dimvaroFlushWriteBatch), dimvaro::FlushBatchFunction>);
    *flushed = batch->flush();
}

extern "C" Q_DECL_EXPORT void dimvaroMakeLabCopy(const dimvaro::LabCopyRequest *request, dimvaro::WriteBatch *batch,
                                                 dimvaro::LabCopyResult *result)
{
    static_assert(std::is_same_v<decltype(&dimvaroMakeLabCopy), dimvaro::LabCopyFunction>);
    *result = dimvaro::makeLabCopy(*request, batch);
}

extern "C" Q_DECL_EXPORT void dimvaroPlanLabCopy(const dimvaro::LabCopyRequest *request,
                                                 dimvaro::LabCopyResult *result)
{
    static_assert(std::is_same_v<decltype(&dimvaroPlanLabCopy), dimvaro::LabCopyPlanFunction>);
    *result = dimvaro::planLabCopy(*request);
}

extern "C" Q_DECL_EXPORT void dimvaroPreviewImage(const QString *path, QSize box, dimvaro::ImagePreview *preview)
{
    static_assert(std::is_same_v<decltype(&dimvaroPreviewImage), dimvaro::PreviewFunction>);
    *preview = dimvaro::previewImage(*path, box);
}
