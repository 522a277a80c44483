#pragma once

// Showing files in the desktop's file manager.

#include <QStringList>

namespace dimvaro {

// Shows the files in their folders, selected, where the desktop's file
// manager offers that over D-Bus (org.freedesktop.FileManager1's
// ShowItems); otherwise, or when the call fails, opens the folder of the
// first as the desktop opens folders. Returns at once.
void showInFileManager(const QStringList &paths);

} // namespace dimvaro
