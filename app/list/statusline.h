#pragma once

// The line under the list: what it holds, in words, and the label that
// shows it on one line.

#include "imagelistmodel.h"

#include <QLabel>
#include <QString>

#include <optional>

namespace dimvaro {

// What the status line tells of the list.
struct ListSummary
{
    ImageListModel::Counts counts;
    // The format the rows are judged for, in words; empty: none.
    QString format;
    qsizetype notImages = 0;         // files left out, not images
    qsizetype unreadableFolders = 0; // folders that could not be walked
    // Where a verdict filters the rows: how many are shown of how many.
    std::optional<int> shownRows;
    int listedRows = 0;
    // Where the last reading was cancelled: after how many files of how many.
    std::optional<qint64> cancelledAfter;
    qint64 namedFiles = 0;
};

// "7 immagini · intera in 20×30: 2 ottima, … · 1 file non leggibile · …"
QString listSummaryText(const ListSummary &summary);

// The status line: one line whatever the window's width, cut short with an
// ellipsis where it does not fit; its tooltip and its description for a
// screen reader hold it whole.
class StatusLine : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

    // Shows the text, and holds it whole in the tooltip and the description.
    void tell(const QString &text);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace dimvaro
