// Loading the image module on first use, from beside the executable or
// from where an install puts it.
#include "imagemodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <mutex>

namespace dimvaro {
namespace {

// The missing module's answer to a run over many files: each one, until a
// cancel, the missing module's result.
template<typename Result>
bool eachMissing(std::size_t count, const std::function<bool()> &isCancelled,
                 const std::function<void(int index, const Result &result)> &onDone)
{
    for (int i = 0; i < int(count) && !(isCancelled && isCancelled()); ++i)
        onDone(i, Result{});
    return true;
}

// The module's interface once loaded; until then, and for good where it
// cannot be, the missing module's answers.
class ModuleOnDemand final : public ImageModule
{
public:
    explicit ModuleOnDemand(QStringList folders) : m_folders(std::move(folders)) {}

    ImageRead read(const QString &path) const override
    {
        const ImageModule *module = loaded();
        return module ? module->read(path) : ImageRead{std::nullopt, ReadFailure::NotAnImage, true};
    }

    std::optional<FileStamp> stamp(const QString &path) const override
    {
        const ImageModule *module = loaded();
        return module ? module->stamp(path) : std::nullopt;
    }

    WriteResult write(const QString &path, double dotsPerInch, const std::optional<FileStamp> &openedAs) const override
    {
        const ImageModule *module = loaded();
        return module ? module->write(path, dotsPerInch, openedAs) : WriteResult{};
    }

    bool writeMany(const std::vector<ResolutionRequest> &requests, const std::function<bool()> &isCancelled,
                   const std::function<void(int index, const WriteResult &result)> &onDone) const override
    {
        if (const ImageModule *module = loaded())
            return module->writeMany(requests, isCancelled, onDone);
        return eachMissing(requests.size(), isCancelled, onDone);
    }

    std::optional<WriteResult> check(const QString &path, double dotsPerInch,
                                     const std::optional<FileStamp> &openedAs) const override
    {
        const ImageModule *module = loaded();
        return module ? module->check(path, dotsPerInch, openedAs) : std::optional<WriteResult>(WriteResult{});
    }

    bool makeLabCopies(const std::vector<LabCopyRequest> &requests, const std::function<bool()> &isCancelled,
                       const std::function<void(int index, const LabCopyResult &result)> &onDone) const override
    {
        if (const ImageModule *module = loaded())
            return module->makeLabCopies(requests, isCancelled, onDone);
        return eachMissing(requests.size(), isCancelled, onDone);
    }

    LabCopyResult planLabCopy(const LabCopyRequest &request) const override
    {
        const ImageModule *module = loaded();
        return module ? module->planLabCopy(request) : LabCopyResult{};
    }

    ImagePreview preview(const QString &path, QSize box) const override
    {
        const ImageModule *module = loaded();
        return module ? module->preview(path, box) : ImagePreview{};
    }

private:
    // Null where the module cannot be loaded (said once, on standard error).
    const ImageModule *loaded() const
    {
        std::call_once(m_tried, [this] { m_module = load(); });
        return m_module;
    }

    const ImageModule *load() const
    {
        const auto factory = reinterpret_cast<ImageModuleFactory>(
            loadModuleEntry(m_folders.isEmpty() ? imageModuleFolders() : m_folders, imageModuleLibraryName,
                            imageModuleFactoryName, "the image module"));
        return factory ? factory() : nullptr;
    }

    const QStringList m_folders;
    // Loaded once and never unloaded: the module's interface lives in it.
    mutable std::once_flag m_tried;
    mutable const ImageModule *m_module = nullptr;
};

} // namespace

std::shared_ptr<ImageModule> imageModule(QStringList folders)
{
    return std::make_shared<ModuleOnDemand>(std::move(folders));
}

bool moduleMissing(const WriteResult &result)
{
    return result.outcome == WriteResult::Outcome::Failed && !result.refusal;
}

bool moduleMissing(const LabCopyResult &result)
{
    return !result.copy && !result.refusal;
}

QFunctionPointer loadModuleEntry(const QStringList &folders, const char *name, const char *entry,
                                 const char *what)
{
    QStringList errors;
    for (const QString &folder : folders) {
        // Left loaded when the QLibrary goes: the module's code and objects
        // live in it.
        QLibrary library(QDir(folder).filePath(QLatin1String(name)));
        if (library.load()) {
            if (const QFunctionPointer function = library.resolve(entry))
                return function;
        }
        errors << library.errorString();
    }
    qWarning("dimvaro: cannot load %s: %s", what, qPrintable(errors.join(QLatin1String("; "))));
    return nullptr;
}

QStringList imageModuleFolders()
{
    const QDir executable(QCoreApplication::applicationDirPath());
    return {executable.path(),
            QDir::cleanPath(executable.filePath(QStringLiteral(DIMVARO_IMAGE_READER_FROM_BIN)))};
}

} // namespace dimvaro
