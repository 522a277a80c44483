// The status line of the list: its words and its label.
#include "statusline.h"

#include <QPainter>
#include <QStringList>
#include <QStyle>

namespace dimvaro {
namespace {

// Only a count of exactly 1 takes the singular pattern, so zero reads as plural: counted(0, "%1
// immagine", "%1 immagini") gives "0 immagini". The count fills the pattern's %1.
QString counted(qint64 count, const char *one, const char *many)
{
    return QString::fromUtf8(count == 1 ? one : many).arg(count);
}

} // namespace

QString listSummaryText(const ListSummary &summary)
{
    const ImageListModel::Counts &counts = summary.counts;
    // The image count always comes first, even at zero. Each later part is added only when it has
    // something to tell, and the parts are joined with " · ".
    QStringList parts{counted(counts.images, "%1 immagine", "%1 immagini")};
    // The breakdown by verdict needs both a format and at least one image. The four verdicts come
    // in a fixed order, each as its count followed by verdictText(), so verdicts with a count of
    // zero are listed too.
    if (!summary.format.isEmpty() && counts.images > 0) {
        QStringList verdicts;
        for (Verdict verdict : {Verdict::Excellent, Verdict::Good, Verdict::Sufficient, Verdict::Insufficient}) {
            verdicts << QStringLiteral("%1 %2").arg(counts.fitVerdicts[std::size_t(verdict)])
                            .arg(ImageListModel::verdictText(verdict));
        }
        parts << QStringLiteral("intera in %1: %2").arg(summary.format, verdicts.join(QStringLiteral(", ")));
    }
    if (counts.unreadable > 0)
        parts << counted(counts.unreadable, "%1 file non leggibile", "%1 file non leggibili");
    if (summary.notImages > 0)
        parts << counted(summary.notImages, "%1 file lasciato fuori perché non è un'immagine",
                         "%1 file lasciati fuori perché non sono immagini");
    if (summary.unreadableFolders > 0)
        parts << counted(summary.unreadableFolders, "%1 cartella non leggibile", "%1 cartelle non leggibili");
    // shownRows is set only while a verdict filters the list. Exactly one shown row takes the
    // singular wording.
    if (summary.shownRows)
        parts << (*summary.shownRows == 1 ? QStringLiteral("mostrata 1 riga su %1").arg(summary.listedRows)
                                          : QStringLiteral("mostrate %1 righe su %2")
                                                .arg(*summary.shownRows)
                                                .arg(summary.listedRows));
    if (summary.cancelledAfter)
        parts << QStringLiteral("lettura annullata: %1 di %2 file letti").arg(*summary.cancelledAfter).arg(summary.namedFiles);
    return parts.join(QStringLiteral(" · "));
}

QSize StatusLine::minimumSizeHint() const
{
    // The least width is two ellipses plus the margins, and sizeHint() returns the same. A long
    // summary therefore never widens the window, and the line can shrink almost to nothing.
    return {fontMetrics().horizontalAdvance(QStringLiteral("……")) + contentsMargins().left()
                + contentsMargins().right(),
            QLabel::minimumSizeHint().height()};
}

void StatusLine::tell(const QString &text)
{
    // The tooltip and the accessible description get the whole text because paintEvent() may cut
    // it short.
    setText(text);
    setToolTip(text);
    setAccessibleDescription(text);
}

void StatusLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    // The text is cut at the right, with an ellipsis, to the width of the contents. text() itself
    // keeps the whole string.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    // visualAlignment mirrors the alignment in a right-to-left layout.
    style()->drawItemText(&painter, room, int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}

} // namespace dimvaro
