// The executable's windows: the module loaded when one is first opened,
// from where the image module is found (imageModuleFolders).
#include "windowsloader.h"

#include <mutex>

namespace dimvaro {

const LaterWindows *loadLaterWindows(const QStringList &folders)
{
    const auto factory = reinterpret_cast<LaterWindowsFactory>(
        loadModuleEntry(folders, laterWindowsLibraryName, laterWindowsFactoryName, "the windows' module"));
    return factory ? factory() : nullptr;
}

const LaterWindows *laterWindows()
{
    static std::once_flag tried;
    static const LaterWindows *windows = nullptr;
    std::call_once(tried, [] { windows = loadLaterWindows(imageModuleFolders()); });
    return windows;
}

} // namespace dimvaro
