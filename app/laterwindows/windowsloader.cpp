// The executable's windows: the module loaded when one is first opened,
// from where the image module is found (imageModuleFolders).
#include "windowsloader.h"

#include <QDir>
#include <QLibrary>

#include <mutex>

namespace dimvaro {

const LaterWindows *loadLaterWindows(const QStringList &folders)
{
    QStringList errors;
    for (const QString &folder : folders) {
        // Left loaded when the QLibrary goes: the windows' code lives in it.
        QLibrary library(QDir(folder).filePath(QLatin1String(laterWindowsLibraryName)));
        // A symbol it cannot find fails the load, not a click later.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (library.load()) {
            if (const auto factory = reinterpret_cast<LaterWindowsFactory>(library.resolve(laterWindowsFactoryName)))
                return factory();
        }
        errors << library.errorString();
    }
    qWarning("dimvaro: cannot load the windows' module: %s", qPrintable(errors.join(QLatin1String("; "))));
    return nullptr;
}

const LaterWindows *laterWindows()
{
    static std::once_flag tried;
    static const LaterWindows *windows = nullptr;
    std::call_once(tried, [] { windows = loadLaterWindows(imageModuleFolders()); });
    return windows;
}

} // namespace dimvaro
