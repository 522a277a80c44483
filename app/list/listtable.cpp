// The list as a table of texts, and the table saved.
#include "listtable.h"

#include "imagelistmodel.h"

#include <QAbstractItemModel>
#include <QSaveFile>

namespace dimvaro {

QList<QStringList> listTable(const QAbstractItemModel &shown, const ImageListModel &model, const QList<int> &rows,
                             const QString &format)
{
    const QList<int> columns = model.shownColumns();
    QList<QStringList> table;
    QStringList header;
    for (int column : columns) {
        // The same test runs for the header and for each row, so "Formato" lands just before the
        // Fit cell in both: columns Name, Fit give Name, Formato, Fit.
        if (column == ImageListModel::Fit && !format.isEmpty())
            header << QStringLiteral("Formato");
        header << shown.headerData(column, Qt::Horizontal).toString();
    }
    table << header;
    for (int row : rows) {
        QStringList cells;
        for (int column : columns) {
            if (column == ImageListModel::Fit && !format.isEmpty())
                cells << format;
            // `row` counts rows of the shown model, so the cells come in view order and as
            // displayed.
            cells << shown.index(row, column).data().toString();
        }
        table << cells;
    }
    return table;
}

std::optional<QString> saveTable(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any of the three steps leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace dimvaro
