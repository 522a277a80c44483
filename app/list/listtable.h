#pragma once

// The list's rows as a table of texts, as Ctrl+C copies them and "Salva
// elenco…" saves them (tabletext.h makes the text of it).

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QAbstractItemModel;
class QByteArray;

namespace dimvaro {

class ImageListModel;

// The rows `rows` of `shown` (the view's model, in its order) as texts, a
// header first, in the columns that `model` shows; with a format, which one,
// in a column "Formato" beside the resolutions judged for it.
QList<QStringList> listTable(const QAbstractItemModel &shown, const ImageListModel &model, const QList<int> &rows,
                             const QString &format);

// Writes `bytes` into the file at `path`, replacing it whole or not at all.
// None when done, otherwise why not.
std::optional<QString> saveTable(const QString &path, const QByteArray &bytes);

} // namespace dimvaro
