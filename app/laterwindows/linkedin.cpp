// Where the windows are linked in (the tests, the screenshots), they are
// there from the start.
#include "laterwindowslinked.h"

namespace dimvaro {

const LaterWindows *laterWindows()
{
    return &linkedWindows();
}

} // namespace dimvaro
