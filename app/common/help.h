#pragma once

// A short help on what is done most: opening images, writing a resolution
// into a file, and the list of images. F1 opens it in either window.

class QWidget;

namespace dimvaro {

// Shows the help beside `window`, which owns it: a window of its own that
// stays open while the user goes on working, brought forward when it is
// open already.
void showHelp(QWidget *window);

} // namespace dimvaro
