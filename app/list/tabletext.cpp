// Tab-separated and CSV texts of a table.
#include "tabletext.h"

namespace dimvaro {

QString tabSeparatedText(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (QString cell : row) {
            // Tabs and line breaks turn into spaces so a cell cannot split its row or its line:
            // "a\tb" becomes "a b".
            cell.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
            cells << cell;
        }
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

QByteArray csvText(const QList<QStringList> &rows, QChar fieldSeparator)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row) {
            // Leading or trailing space also forces quotes so the space survives.
            const bool quoted = cell.contains(fieldSeparator) || cell.contains(u'"') || cell.contains(u'\n')
                || cell.contains(u'\r') || (!cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace()));
            // Inner quotes are doubled: say "hi" becomes "say ""hi""".
            cells << (quoted ? u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"' : cell);
        }
        text += cells.join(fieldSeparator) + QStringLiteral("\r\n");
    }
    // The byte order mark goes before the UTF-8 text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QChar csvFieldSeparator(QChar decimalSeparator)
{
    // A locale that writes 1,5 gets ';' so the comma stays inside numbers.
    return decimalSeparator == u',' ? QChar(u';') : QChar(u',');
}

} // namespace dimvaro
