#pragma once

// The table of the list's rows: rows selected whole, names cut short in
// their middle, and columns fitted to the rows in view.

#include <QList>
#include <QTableView>

#include <functional>

class QKeyEvent;

namespace dimvaro {

// The table, whose own Ctrl+C copies the current cell alone: `copy`
// copies the rows selected instead.
class ListView : public QTableView
{
public:
    ListView(QAbstractItemModel *model, std::function<void()> copy, QWidget *parent);

    // Each of `columns` (those shown) as wide as what the rows in view
    // hold, and its caption; where that is wider than the room, the name
    // and the state give way.
    void fitColumns(const QList<int> &columns);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_copy;
};

} // namespace dimvaro
