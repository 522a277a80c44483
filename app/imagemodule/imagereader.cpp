// Loading the image module on first use, from beside the executable or
// from where an install puts it.
#include "imagereader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>
#include <mutex>

namespace dimvaro {
namespace {

// The module, loaded on first use and kept for the rest of the run.
class Module
{
public:
    // An empty list here means the default folders from imageReaderFolders(), chosen when the
    // library is first loaded.
    explicit Module(QStringList folders) : m_folders(std::move(folders)) {}

    // The module's function of that name, or null where the module cannot
    // be loaded (said once, on standard error). Safe to call from several
    // threads at once: a batch of files is written on a thread of its own
    // while the window reads others.
    template<typename Function>
    Function function(const char *name)
    {
        // The lock is held through the whole first load, so threads calling at the same moment
        // wait for one load instead of racing to load twice.
        const std::lock_guard lock(m_mutex);
        // m_tried makes the outcome final: a failed load warns once and is never retried.
        if (!m_tried) {
            m_tried = true;
            m_loaded = load();
        }
        // Each call resolves its function by name. The result is null when the library lacks that
        // symbol, and the callers below treat that the same as a missing module.
        return m_loaded ? reinterpret_cast<Function>(m_library.resolve(name)) : nullptr;
    }

private:
    bool load()
    {
        const QStringList folders = m_folders.isEmpty() ? imageReaderFolders() : m_folders;
        QStringList errors;
        for (const QString &folder : folders) {
            // QLibrary adds the platform's prefix and suffix when it looks for the file. A folder
            // counts only if its library also has the reader's function; otherwise the next folder
            // is tried.
            m_library.setFileName(QDir(folder).filePath(QLatin1String(imageReaderModuleName)));
            if (m_library.load() && m_library.resolve(imageReaderFunctionName))
                return true;
            // Each folder's error is kept and joined with "; " into the single warning below.
            errors << m_library.errorString();
        }
        qWarning("dimvaro: cannot load the image reader: %s", qPrintable(errors.join(QLatin1String("; "))));
        return false;
    }

    const QStringList m_folders;
    std::mutex m_mutex;
    QLibrary m_library;
    bool m_tried = false;
    bool m_loaded = false;
};

} // namespace

ImageReader imageReaderModule(QStringList folders)
{
    // Each maker builds its own Module, so the reader, the writer and the previewer load, and
    // fail, separately, each warning once. The lambdas capture the shared_ptr, so the Module lives
    // as long as any copy of them.
    auto module = std::make_shared<Module>(std::move(folders));
    return [module](const QString &path) {
        const auto read = module->function<ImageReaderFunction>(imageReaderFunctionName);
        if (!read)
            return ImageRead{std::nullopt, ReadFailure::NotAnImage, true};
        HeaderRead result;
        // The module's function receives the path and a HeaderRead by pointer and fills the result
        // in place.
        read(&path, &result);
        return ImageRead{std::move(result.header), result.failure, false};
    };
}

ImageWriter imageWriterModule(QStringList folders)
{
    auto module = std::make_shared<Module>(std::move(folders));
    ImageWriter writer;
    writer.stamp = [module](const QString &path) {
        std::optional<FileStamp> stamp;
        if (auto stampOf = module->function<ImageStampFunction>(imageStampFunctionName))
            stampOf(&path, &stamp);
        return stamp;
    };
    writer.write = [module](const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs,
                            WriteBatch *batch) {
        WriteResult result;
        // The result starts out as a missing-module refusal. It is what the caller gets when no
        // function is found; otherwise the module's function fills it in.
        result.refusal = Refusal::ModuleMissing;
        if (auto write = module->function<ImageWriterFunction>(imageWriterFunctionName))
            write(&path, dotsPerInch, &openedAs, batch, &result);
        return result;
    };
    writer.writeMany = [module](const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                                const std::function<void(int index, const WriteResult &result)> &onDone) {
        bool flushed = false;
        if (auto write = module->function<ImageWriterManyFunction>(imageWriterManyFunctionName)) {
            write(&requests, &isCancelled, &onDone, &flushed);
            return flushed;
        }
        // Without the module, each request still gets an onDone call, in index order, until
        // isCancelled says true. For example, with three requests cancelled after the second, only
        // indices 0 and 1 are reported. No folder flush was attempted, so the answer is true.
        const WriteResult missing{WriteResult::Outcome::Failed, Refusal::ModuleMissing, {}};
        for (int i = 0; i < int(requests.size()) && !(isCancelled && isCancelled()); ++i)
            onDone(i, missing);
        return true;
    };
    writer.check = [module](const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs) {
        // check starts as a refusal, so without the module every file is refused; the module's
        // function is given the chance to overwrite it.
        std::optional<WriteResult> refused = WriteResult{WriteResult::Outcome::Failed, Refusal::ModuleMissing, {}};
        if (auto check = module->function<CheckFunction>(checkFunctionName))
            check(&path, dotsPerInch, &openedAs, &refused);
        return refused;
    };
    writer.startBatch = [module] {
        std::shared_ptr<WriteBatch> batch;
        // Without the module there is no batch: the shared_ptr stays null.
        if (auto start = module->function<StartBatchFunction>(startBatchFunctionName))
            start(&batch);
        return batch;
    };
    writer.flushBatch = [module](WriteBatch &batch) {
        bool flushed = false;
        // A flush reports false unless the module's function says the batch was flushed.
        if (auto flush = module->function<FlushBatchFunction>(flushBatchFunctionName))
            flush(&batch, &flushed);
        return flushed;
    };
    writer.copyForLab = [module](const LabCopyRequest &request, WriteBatch *batch) {
        LabCopyResult result;
        result.refusal = Refusal::ModuleMissing;
        if (auto copy = module->function<LabCopyFunction>(labCopyFunctionName))
            copy(&request, batch, &result);
        return result;
    };
    writer.planCopyForLab = [module](const LabCopyRequest &request) {
        LabCopyResult result;
        result.refusal = Refusal::ModuleMissing;
        if (auto plan = module->function<LabCopyPlanFunction>(labCopyPlanFunctionName))
            plan(&request, &result);
        return result;
    };
    return writer;
}

ImagePreviewer imagePreviewModule(QStringList folders)
{
    auto module = std::make_shared<Module>(std::move(folders));
    return [module](const QString &path, QSize box) {
        ImagePreview preview;
        if (auto make = module->function<PreviewFunction>(previewFunctionName))
            make(&path, box, &preview);
        return preview;
    };
}

QStringList imageReaderFolders()
{
    // The executable's own folder is searched first, then a folder given relative to it at build
    // time. cleanPath resolves its ".." parts, so a relative "../lib/dimvaro" from /usr/bin
    // becomes /usr/lib/dimvaro.
    const QDir executable(QCoreApplication::applicationDirPath());
    return {executable.path(),
            QDir::cleanPath(executable.filePath(QStringLiteral(DIMVARO_IMAGE_READER_FROM_BIN)))};
}

} // namespace dimvaro
