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
    // Built once, on the first call, from each readable type's space-separated patterns; the list
    // keeps duplicates, which only repeat a test.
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
    // A folder reached through a symlink has the same device and inode as by its real path, so the
    // walk's visited set sees it once.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
#endif
    // When stat fails, or off Unix, the canonical path stands in; it is empty for a path that no
    // longer exists, and findImages then skips that folder without counting it.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

bool hasImageName(QStringView fileName)
{
    const QStringList &suffixes = imageSuffixes();
    return std::any_of(suffixes.begin(), suffixes.end(), [fileName](const QString &suffix) {
        // The name must be longer than the suffix, so a file named just ".jpg" is not taken as an
        // image.
        return fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive);
    });
}

bool comesBeforeByName(QStringView a, QStringView b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // A letter whatever its case and accent: "À" is "a".
    const auto letterOf = [](QChar c) {
        // Non-ASCII only: the first character of the decomposition is the base letter, "À" giving
        // "A" and then "a" once case-folded; a character with no decomposition is folded as it is.
        if (c.unicode() >= 0x80) {
            const QString parts = c.decomposition();
            if (!parts.isEmpty())
                c = parts.front();
        }
        return c.toCaseFolded();
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Example: "foto 007" against "foto 10": the zeros are skipped to "7", a run of one digit
        // against two, so "foto 007" comes first. A lone "0" keeps its zero, since the skip stops
        // where no digit follows.
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Two numbers: the one with more digits (less leading zeros) is
            // the larger, else the first digit that differs tells.
            while (i < a.size() && a[i] == u'0' && i + 1 < a.size() && isDigit(a[i + 1]))
                ++i;
            while (j < b.size() && b[j] == u'0' && j + 1 < b.size() && isDigit(b[j + 1]))
                ++j;
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            if (endA - i != endB - j)
                return endA - i < endB - j;
            for (; i < endA; ++i, ++j) {
                if (a[i] != b[j])
                    return a[i] < b[j];
            }
            // i and j now stand past both runs, which were equal in value.
            continue;
        }
        const QChar x = letterOf(a[i]);
        const QChar y = letterOf(b[j]);
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // One name is used up; the one with less left over comes first, so "foto" comes before
    // "fotos".
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Names equal by the rules above fall back to a plain UTF-16 comparison, so "IMG.jpg" and
    // "img.jpg" still get a fixed order.
    return a < b;
}

FolderWalk findImages(const QString &folder, const std::function<bool(const QString &path)> &onImage,
                      const LeftOutHandler &onLeftOut)
{
    FolderWalk walk;
    QSet<QString> visited;
    // A stack, so the walk goes depth-first.
    std::vector<QString> toWalk{QDir(folder).absolutePath()};
    while (!toWalk.empty()) {
        const QString current = std::move(toWalk.back());
        toWalk.pop_back();
        const QString identity = folderIdentity(current);
        // Checked before readability, so a folder reached twice is neither walked nor counted as
        // unreadable twice.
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
        // Without QDir::Hidden, entries whose names start with '.' are not listed at all, so they
        // are neither walked nor counted.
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
        // Sorted before any callback, so onImage sees a folder's files in name order.
        std::sort(files.begin(), files.end(), comesBeforeByName);
        std::sort(folders.begin(), folders.end(), comesBeforeByName);
        for (const QString &file : std::as_const(files)) {
            // Returning here leaves the folders still on the stack unwalked, and the counts cover
            // only what was reached.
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
