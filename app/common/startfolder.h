#pragma once

// Where Ctrl+O's file dialog starts, in either window.

#include <QString>

namespace dimvaro {

// The folder of the last image opened (or listed) where there is one;
// before any, the user's Pictures folder.
QString openDialogFolder(const QString &lastImageFolder);

} // namespace dimvaro
