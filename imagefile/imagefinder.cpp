// The walk over a folder tree for image files, by their names.
#include "imagefinder.h"

#include "imagetypes.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace dimvaro {
namespace {

// The endings of the image types' names, lower case, with their dot: ".jpg".
const QStringList &imageSuffixes()
{
    static const QStringList suffixes = [] {
        QStringList all;
        for (const ImageType &type : readableImageTypes()) {
            for (const QString &pattern : QString::fromLatin1(type.patterns).split(u' ', Qt::SkipEmptyParts))
                all << pattern.mid(1).toLower(); // "*.jpg" is ".jpg"
        }
        return all;
    }();
    return suffixes;
}

// What identifies a folder whatever the path that leads to it.
QString folderIdentity(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
#endif
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

bool hasImageName(QStringView fileName)
{
    const QStringList &suffixes = imageSuffixes();
    return std::any_of(suffixes.begin(), suffixes.end(), [fileName](const QString &suffix) {
        return fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive);
    });
}

FolderWalk findImages(const QString &folder, const std::function<bool(const QString &path)> &onImage,
                      const LeftOutHandler &onLeftOut)
{
    FolderWalk walk;
    QSet<QString> visited;
    std::vector<QString> toWalk{QDir(folder).absolutePath()};
    while (!toWalk.empty()) {
        const QString current = std::move(toWalk.back());
        toWalk.pop_back();
        const QString identity = folderIdentity(current);
        if (identity.isEmpty() || visited.contains(identity))
            continue;
        visited.insert(identity);

        const QDir dir(current);
        if (!dir.isReadable()) {
            ++walk.unreadableFolders;
            if (onLeftOut)
                onLeftOut(current, LeftOut::UnreadableFolder);
            continue;
        }
        QStringList files;
        QStringList folders;
        QDirIterator entries(current, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            entries.next();
            const QFileInfo entry = entries.fileInfo();
            if (entry.isDir())
                folders << entry.fileName();
            else if (hasImageName(entry.fileName()))
                files << entry.fileName();
            else {
                ++walk.notImages;
                if (onLeftOut)
                    onLeftOut(entry.absoluteFilePath(), LeftOut::NotAnImage);
            }
        }
        files.sort(Qt::CaseInsensitive);
        folders.sort(Qt::CaseInsensitive);
        for (const QString &file : std::as_const(files)) {
            if (!onImage(dir.filePath(file))) {
                walk.stopped = true;
                return walk;
            }
        }
        // Taken from the back: the first subfolder is walked first.
        for (auto name = folders.crbegin(); name != folders.crend(); ++name)
            toWalk.push_back(dir.filePath(*name));
    }
    return walk;
}

} // namespace dimvaro
