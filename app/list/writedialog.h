#pragma once

// The question "Scrivi la risoluzione" asks first: what to write (one
// resolution typed for every file, or each image's own Intera resolution
// for the format chosen) and into which rows (those selected, or all).

#include "conversions.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

namespace dimvaro {

// What the list can offer to write.
struct WriteOffer
{
    int selectedRows = 0; // readable rows selected
    int allRows = 0;      // readable rows in all, or shown where filtered
    QString formatName;   // the format chosen; empty for none
    bool filtered = false; // the list shows only some of its rows
};

// What the user chose.
struct WriteChoice
{
    bool fitForFormat = false; // each image's Intera resolution, whole dpi rounded up
    double dotsPerInch = 0;    // otherwise this one for every file
    bool selectedOnly = false;
};

class WriteDialog : public QDialog
{
    Q_OBJECT

public:
    WriteDialog(QWidget *parent, const WriteOffer &offer, Separators separators);

    // The choice as the dialog shows it; empty while the typed resolution
    // is not one that can be written.
    std::optional<WriteChoice> choice() const;

private:
    void update();

    const Separators m_separators;
    QRadioButton *m_typed = nullptr;
    QLineEdit *m_dpi = nullptr;
    QRadioButton *m_fit = nullptr;
    QRadioButton *m_selected = nullptr;
    QRadioButton *m_all = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

// Asks with the dialog above, modal over the window: the choice, or none
// when cancelled.
std::optional<WriteChoice> askWhatToWrite(QWidget *window, const WriteOffer &offer, Separators separators);

using WriteChooser =
    std::function<std::optional<WriteChoice>(QWidget *window, const WriteOffer &offer, Separators separators)>;

} // namespace dimvaro
