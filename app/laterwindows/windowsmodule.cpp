// The module of the list window and the copies' dialog: its one export
// gives them.
#include "laterwindowslinked.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT const dimvaro::LaterWindows *dimvaroLaterWindows()
{
    static_assert(std::is_same_v<decltype(&dimvaroLaterWindows), dimvaro::LaterWindowsFactory>);
    return &dimvaro::linkedWindows();
}
