#pragma once

// Finding the image files in a folder and its subfolders, by their names,
// without reading them: a walk that ends on symlink loops, skips what it
// cannot open, and can be stopped between any two entries.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>

namespace dimvaro {

// Whether a file's name ends as an image type read does (imagetypes.h),
// whatever the case: "IMG_0001.JPG", "scan.tiff".
bool hasImageName(QStringView fileName);

// Whether one name comes before another as file managers list them: letters
// whatever their case, and each run of digits by its value, so that
// "foto 2.jpg" comes before "foto 10.jpg". Names that differ only in case
// or in leading zeros keep an order of their own.
bool comesBeforeByName(QStringView a, QStringView b);

// What a walk left out.
struct FolderWalk
{
    qint64 notImages = 0;         // files whose names are no image type's
    qint64 unreadableFolders = 0; // folders that could not be opened, the first one included
    bool stopped = false;         // onImage asked to stop
};

// What a walk leaves out, one by one, for whoever must count each only
// once over several walks.
enum class LeftOut { NotAnImage, UnreadableFolder };
using LeftOutHandler = std::function<void(const QString &path, LeftOut why)>;

// Calls onImage with the absolute path of each image file in folder and in
// its subfolders, the files of a folder in name order before its
// subfolders, in name order. A symlink to a file or a folder is followed;
// a folder already walked (by its device and inode, or where there are
// none by its canonical path) is not walked again, so a symlink loop ends.
// Hidden files and folders (a name starting with '.') are skipped and not
// counted. The walk stops as soon as onImage returns false. What it counts
// as left out is given to onLeftOut too, when there is one, by its absolute
// path.
FolderWalk findImages(const QString &folder, const std::function<bool(const QString &path)> &onImage,
                      const LeftOutHandler &onLeftOut = {});

} // namespace dimvaro
