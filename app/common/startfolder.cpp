// The folder Ctrl+O starts in.
#include "startfolder.h"

#include <QStandardPaths>

namespace dimvaro {

QString openDialogFolder(const QString &lastImageFolder)
{
    if (!lastImageFolder.isEmpty())
        return lastImageFolder;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

} // namespace dimvaro
