#pragma once

// The files a drag carries, for the windows that take drops.

#include <QStringList>

class QDropEvent;

namespace dimvaro {

// The files on this machine that a drag carries, which the drag then takes
// as a copy or a link, never as a move: the files stay where they are.
// Empty, and the drag refused, for anything else (text, a web address
// first, files that can only be moved).
QStringList acceptedFiles(QDropEvent *event);

} // namespace dimvaro
