// The list window and the copies' dialog made by their own code.
#include "laterwindowslinked.h"

#include "imagelistwindow.h"
#include "printcopydialog.h"

namespace dimvaro {
namespace {

// Builds both windows directly in this executable, with no module lookup. It keeps no state, so
// one const instance can serve every caller.
class LinkedWindows final : public LaterWindows
{
public:
    ImageList *makeImageList(Separators separators, const Dialogs &dialogs, std::shared_ptr<ImageModule> module,
                             RowOpener open, QWidget *parent) const override
    {
        // The list window shares ownership of the module. The row opener is set after
        // construction.
        auto *list = new ImageListWindow(separators, dialogs, std::move(module), parent);
        list->setRowOpener(std::move(open));
        return list;
    }

    QDialog *makePrintCopyDialog(QWidget *parent, Separators separators, const PrintCopySubject &subject,
                                 const CopyFormat &format, bool turned,
                                 std::shared_ptr<ImageModule> module) const override
    {
        // Uses the default purpose, Save, so the dialog makes the copy itself. Its Qt parent owns
        // it.
        return new PrintCopyDialog(parent, separators, subject, format, turned, std::move(module));
    }
};

} // namespace

const LaterWindows &linkedWindows()
{
    // A function-local static is built on the first call, with thread-safe initialisation, and
    // lives until the program ends, so the returned reference never dangles.
    static const LinkedWindows windows;
    return windows;
}

} // namespace dimvaro
