#pragma once

// The list's rows in the order the user sorts them by, filtered by the
// verdict chosen under "Mostra".

#include <QCollator>
#include <QSortFilterProxyModel>

namespace dimvaro {

// The rows shown: all of them, or those of a verdict.
enum class ShownRows { All, Insufficient, InsufficientOrSufficient, Unreadable };

// Numbers sort as numbers, names as a person orders them ("foto 2" before
// "foto 10"), and rows with no value first; the rows shown are those the
// filter lets through.
class ListSortModel : public QSortFilterProxyModel
{
public:
    explicit ListSortModel(QObject *parent);

    void setShown(ShownRows shown);
    ShownRows shown() const { return m_shown; }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QCollator m_collator;
    ShownRows m_shown = ShownRows::All;
};

} // namespace dimvaro
