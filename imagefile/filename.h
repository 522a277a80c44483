#pragma once

// What becomes of a file's name on its way into the program's text.

#include <QString>

namespace dimvaro {

// Whether `path`, not found, may name a file whose name is not UTF-8: Qt
// decodes names as UTF-8 and puts U+FFFD where bytes that are not UTF-8 stood,
// after which the name leads nowhere.
inline bool nameLostInDecoding(const QString &path)
{
    return path.contains(QChar::ReplacementCharacter);
}

} // namespace dimvaro
