#pragma once

// The page "Istruzioni": how to use the program, with a rule of thumb for
// the resolution, in a box the user may scroll and edit.

#include "page.h"

namespace dimvaro {

class InstructionsPage : public Page
{
    Q_OBJECT

public:
    InstructionsPage(QWidget *window, Separators separators, const Dialogs &dialogs);

    QWidget *firstControl() const override;

private:
    QWidget *const m_text; // Text11
};

} // namespace dimvaro
