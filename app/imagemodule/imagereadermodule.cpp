// The image module: readImageHeaderOrFailure, writeResolution, the copies
// for a print lab and the previews, with Exiv2 and the image libraries
// behind them, in a library of its own that the program loads only when it
// first needs one of them (imagemodule.h).
#include "imagemodule.h"

namespace {

using namespace dimvaro;

class Module final : public ImageModule
{
public:
    ImageRead read(const QString &path) const override
    {
        HeaderRead read = readImageHeaderOrFailure(path);
        return {std::move(read.header), read.failure, false};
    }

    std::optional<FileStamp> stamp(const QString &path) const override { return stampOf(path); }

    WriteResult write(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs) const override
    {
        return writeResolution(path, dotsPerInch, openedAs);
    }

    bool writeMany(const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                   const std::function<void(int index, const WriteResult &result)> &onDone) const override
    {
        return writeResolutions(requests, isCancelled, onDone);
    }

    std::optional<WriteResult> check(const QString &path, double dotsPerInch,
                                     const std::optional<FileStamp> &openedAs) const override
    {
        return refusalBeforeWriting(path, dotsPerInch, openedAs);
    }

    bool makeLabCopies(const std::vector<LabCopyRequest> &requests, const std::function<bool()> &isCancelled,
                       const std::function<void(int index, const LabCopyResult &result)> &onDone) const override
    {
        return dimvaro::makeLabCopies(requests, isCancelled, onDone);
    }

    LabCopyResult planLabCopy(const LabCopyRequest &request) const override { return dimvaro::planLabCopy(request); }

    ImagePreview preview(const QString &path, QSize box) const override { return previewImage(path, box); }
};

} // namespace

extern "C" Q_DECL_EXPORT const dimvaro::ImageModule *dimvaroImageModule()
{
    static_assert(std::is_same_v<decltype(&dimvaroImageModule), dimvaro::ImageModuleFactory>);
    static const Module module;
    return &module;
}
