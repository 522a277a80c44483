#pragma once

// Qt's own texts in Italian, like the rest of the program.

#include <QString>

class QCoreApplication;
class QWidget;

namespace dimvaro {

// Loads Qt's own Italian texts (the entry boxes' context menu, the file
// dialog, the command line's help) whatever the system language, since the
// whole interface is Italian. Without the translation installed, Qt's texts
// stay as they are. Returns whether it was loaded. The translations are
// looked for in Qt's own folder unless another is given.
bool installItalianQtTexts(QCoreApplication &application, const QString &folder = {});

// The same for the window's application, once the window has painted its
// first frame: the translation's pages are left out of the way to it (Qt
// looks up a few texts while the window is made, and each lookup brings a
// part of the file into memory). Nothing Qt words shows before then but the
// names of a tab strip's scroll buttons, which are named again; a message
// box shown over a window not yet painted takes the texts as they come.
void installItalianQtTextsAfterFirstPaint(QWidget *window);

} // namespace dimvaro
