#pragma once

// Makes the window's controls from the inventory: the Qt widget of each
// row's kind, named, placed, coloured and shown or hidden as the row says.

#include "controlinventory.h"

#include <QList>
#include <QWidget>

namespace dimvaro {

// Makes one control of the inventory on its parent.
QWidget *createControl(const ControlRow &item, QWidget *parent);

// Makes every control of the inventory that `owner` answers for, in the
// table's order, on the window: on the window itself, or on the control the
// row names as its parent, which must exist already.
QList<QWidget *> createControls(Owner owner, QWidget *window);

// The control of that name among `controls`; asserts that it is there.
template<typename T = QWidget>
T *controlNamed(const QList<QWidget *> &controls, const char *name)
{
    for (QWidget *control : controls) {
        if (control->objectName() == QLatin1String(name))
            return qobject_cast<T *>(control);
    }
    Q_ASSERT_X(false, "controlNamed", name);
    return nullptr;
}

} // namespace dimvaro
