#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

namespace dimvaro {

// What a file was when the program looked at it: writing refuses a file
// that has changed (or vanished) since.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0; // modification time, ns since the epoch
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file at path, following a symlink; empty when there is no such file.
std::optional<FileStamp> stampOf(const QString &path);

struct WriteResult
{
    enum class Outcome { Written, AlreadySo, Failed };
    Outcome outcome = Outcome::Failed;
    // For Failed: why, in Italian, a short phrase without the file name,
    // lower case, no final full stop ("il file è di sola lettura",
    // "la cartella è di sola lettura", "il disco è pieno",
    // "il file è cambiato dopo l'apertura", "il file non esiste più",
    // "i file GIF non hanno un campo per la risoluzione", ...).
    QString reason;
};

// Writes dotsPerInch into the image file at path (a symlink writes its
// target) so that every field a reader may take the resolution from says it.
// dotsPerInch must be finite, > 0, at most 65535 and is taken to two decimals;
// a value a field of the file cannot hold exactly is refused (reason says so).
// With openedAs, a file whose stamp differs is refused untouched.
WriteResult writeResolution(const QString &path, double dotsPerInch,
                            const std::optional<FileStamp> &openedAs = std::nullopt);

} // namespace dimvaro
