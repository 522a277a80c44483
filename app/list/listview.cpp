// The list's table: its look, Ctrl+C, and the columns' widths.
#include "listview.h"

#include "imagelistmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <array>

namespace dimvaro {
namespace {

// A name cut short loses its middle, not its end and its extension.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

} // namespace

ListView::ListView(QAbstractItemModel *model, std::function<void()> copy, QWidget *parent)
    : QTableView(parent), m_copy(std::move(copy))
{
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab goes on to the buttons
    setAlternatingRowColors(true);
    setWordWrap(false);
    setItemDelegateForColumn(ImageListModel::Name, new NameDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(true);
    // Columns fitted to the rows in view, not to thousands of them.
    horizontalHeader()->setResizeContentsPrecision(0);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setToolTip(QString());
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        m_copy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListView::fitColumns(const QList<int> &columns)
{
    // Each column as wide as what the rows in view hold, and its caption;
    // where that is wider than the room, the name and the state give way,
    // the wider first, down to a width that still tells the rows apart (and
    // past that the view scrolls). What they cut, a cell's tooltip and the
    // line under the list say whole. The last column takes what is left.
    QHeaderView *header = horizontalHeader();
    std::array<int, ImageListModel::ColumnCount> wanted{};
    int total = 0;
    for (int column : columns) {
        wanted[std::size_t(column)] = std::max(sizeHintForColumn(column), header->sectionSizeHint(column));
        total += wanted[std::size_t(column)];
    }
    int excess = total - viewport()->width();
    if (excess > 0) {
        const int least = header->fontMetrics().averageCharWidth() * 18
            + header->style()->pixelMetric(QStyle::PM_HeaderMargin) * 2;
        int &name = wanted[ImageListModel::Name];
        int &state = wanted[ImageListModel::State];
        int &wider = name >= state ? name : state;
        int &other = name >= state ? state : name;
        // The wider down to the other's width, then both alike.
        const int first = std::min(excess, std::max(0, wider - std::max(other, least)));
        wider -= first;
        excess -= first;
        for (int *giving : {&wider, &other}) {
            const int share = std::min(std::max(0, *giving - least), (excess + 1) / 2);
            *giving -= share;
            excess -= share;
        }
        if (excess > 0)
            wider -= std::min(excess, std::max(0, wider - least));
    }
    for (int column : columns)
        header->resizeSection(column, wanted[std::size_t(column)]);
}

} // namespace dimvaro
