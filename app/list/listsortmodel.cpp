// Sorting the list's rows as a person orders them, and filtering them by
// their verdict.
#include "listsortmodel.h"

#include "imagelistmodel.h"
#include "printformat.h"

namespace dimvaro {

// Without this the collator would use the C locale's code-point order; the Italian locale gives
// the order a person expects.
ListSortModel::ListSortModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // The C locale's collator compares code points, digits included.
    if (m_collator.locale().language() == QLocale::C)
        m_collator.setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // Numeric mode compares runs of digits by their value; case is ignored, so "Foto" and "foto"
    // sort together.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    setSortRole(ImageListModel::SortRole);
}

void ListSortModel::setShown(ShownRows shown)
{
    // Skipping an unchanged choice avoids invalidateFilter, which runs filterAcceptsRow again over
    // every source row.
    if (shown == m_shown)
        return;
    m_shown = shown;
    invalidateFilter();
}

bool ListSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // If either side is text, both are compared as text by the collator; otherwise both become
    // doubles, and an empty QVariant becomes 0.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return m_collator.compare(a.toString(), b.toString()) < 0;
    return a.toDouble() < b.toDouble();
}

bool ListSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_shown == ShownRows::All)
        return true;
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (m_shown == ShownRows::Unreadable)
        return !row.data(ImageListModel::ReadableRole).toBool();
    const QVariant verdict = row.data(ImageListModel::FitVerdictRole);
    // A row with no verdict value is hidden under every verdict filter.
    if (!verdict.isValid())
        return false;
    // Insufficient rows pass both verdict filters; Sufficient rows pass only under
    // InsufficientOrSufficient.
    return verdict.toInt() == int(Verdict::Insufficient)
        || (m_shown == ShownRows::InsufficientOrSufficient && verdict.toInt() == int(Verdict::Sufficient));
}

} // namespace dimvaro
