#pragma once

// A table of texts as the clipboard and spreadsheets take it: tab-separated
// lines, or CSV.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace dimvaro {

// One line per row, the cells separated by tabs; a tab or a line break
// inside a cell becomes a space. Each line ends with a line feed.
QString tabSeparatedText(const QList<QStringList> &rows);

// CSV in UTF-8 with a byte order mark, for spreadsheets to know the
// encoding: cells separated by fieldSeparator, a cell quoted when it holds
// the separator, a quote, a line break or space at either end, its quotes
// doubled; each line ends with CR LF.
QByteArray csvText(const QList<QStringList> &rows, QChar fieldSeparator);

// The field separator a spreadsheet expects where numbers are written with
// this decimal separator: ';' where it is the comma, otherwise ','.
QChar csvFieldSeparator(QChar decimalSeparator);

} // namespace dimvaro
