// The page "Istruzioni".
#include "instructionspage.h"

namespace dimvaro {

InstructionsPage::InstructionsPage(QWidget *window, Separators separators, const Dialogs &dialogs)
    : Page(Owner::Instructions, window, separators, dialogs), m_text(control("Text11"))
{
    // The page has no entry boxes and keeps the default command, which does nothing.
    setShownControls({m_text});
}

QWidget *InstructionsPage::firstControl() const
{
    return m_text;
}

} // namespace dimvaro
