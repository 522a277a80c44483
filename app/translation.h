#pragma once

// Qt's own texts in Italian, like the rest of the program.

#include <QString>

class QCoreApplication;

namespace dimvaro {

// Loads Qt's own Italian texts (the entry boxes' context menu, the file
// dialog, the command line's help) whatever the system language, since the
// whole interface is Italian. Without the translation installed, Qt's texts
// stay as they are. Returns whether it was loaded. The translations are
// looked for in Qt's own folder unless another is given.
bool installItalianQtTexts(QCoreApplication &application, const QString &folder = {});

} // namespace dimvaro
