#pragma once

#include "controlinventory.h"

class QWidget;

namespace dimvaro {

// Makes one control of the inventory on its parent: the Qt widget of its
// kind, named, placed, coloured and shown or hidden as the row says.
QWidget *createControl(const ControlSpec &item, QWidget *parent);

} // namespace dimvaro
