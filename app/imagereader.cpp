/*
 * Loads the header reader from a shared library the first time an image is read, then passes each
 * read to the function that library exports. imageReaderModule wraps one shared Module in an
 * ImageReader. Each call goes through Module::read, which tries to load the library once and then
 * either calls the resolved function or returns no header. The library is looked for in the given
 * folders, or in imageReaderFolders() when none are given.
 */
#include "imagereader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

namespace dimvaro {
namespace {

// The module, loaded on the first read and kept for the rest of the run.
class Module
{
public:
    explicit Module(QStringList folders) : m_folders(std::move(folders)) {}

    std::optional<ImageHeader> read(const QString &path, QChar decimalSeparator)
    {
        // m_tried is set before loading, so a failed load is never retried: later reads return no
        // header at once, with no second search and no second warning.
        if (!m_tried) {
            m_tried = true;
            m_read = load();
        }
        if (!m_read)
            return std::nullopt;
        std::optional<ImageHeader> header;
        // The exported function fills `header` through the pointer; it starts empty, so the result
        // is empty unless the function sets it.
        m_read(&path, decimalSeparator, &header);
        return header;
    }

private:
    ImageReaderFunction load()
    {
        const QStringList folders = m_folders.isEmpty() ? imageReaderFolders() : m_folders;
        QStringList errors;
        for (const QString &folder : folders) {
            m_library.setFileName(QDir(folder).filePath(QLatin1String(imageReaderModuleName)));
            if (m_library.load()) {
                if (auto read = reinterpret_cast<ImageReaderFunction>(m_library.resolve(imageReaderFunctionName)))
                    return read;
            }
            // One message is collected for each folder that failed, whether at load or at resolve,
            // so the single warning lists every reason, joined by "; ".
            errors << m_library.errorString();
        }
        qWarning("dimvaro: cannot load the image reader: %s", qPrintable(errors.join(QLatin1String("; "))));
        return nullptr;
    }

    const QStringList m_folders;
    QLibrary m_library;
    bool m_tried = false;
    ImageReaderFunction m_read = nullptr;
};

} // namespace

ImageReader imageReaderModule(QStringList folders)
{
    // Shared, so every copy of the returned function uses one Module and so one load.
    auto module = std::make_shared<Module>(std::move(folders));
    return [module](const QString &path, QChar decimalSeparator) {
        return module->read(path, decimalSeparator);
    };
}

QStringList imageReaderFolders()
{
    const QDir executable(QCoreApplication::applicationDirPath());
    return {executable.path(),
            QDir::cleanPath(executable.filePath(QStringLiteral(DIMVARO_IMAGE_READER_FROM_BIN)))};
}

} // namespace dimvaro
