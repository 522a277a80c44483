// The dialog of "Scrivi la risoluzione", its choices and why one is not
// offered.
#include "writedialog.h"

#include "dotsperinch.h"
#include "lightpalette.h"
#include "resolutionentry.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dimvaro {

// The constructor builds two groups of radio buttons, "what" and "where", plus Ok and Cancel. It
// then picks the defaults and wires every change to update().
WriteDialog::WriteDialog(QWidget *parent, const WriteOffer &offer, Separators separators)
    : QDialog(parent), m_separators(separators)
{
    setObjectName(QStringLiteral("writeDialog"));
    setWindowTitle(QStringLiteral("Scrivi la risoluzione"));
    setPalette(lightPalette());

    auto *what = new QGroupBox(QStringLiteral("Che cosa scrivere"), this);
    m_typed = new QRadioButton(QStringLiteral("&Una risoluzione per tutti i file:"), what);
    m_typed->setObjectName(QStringLiteral("typed"));
    m_dpi = new QLineEdit(what);
    m_dpi->setObjectName(QStringLiteral("dpi"));
    m_dpi->setAccessibleName(QStringLiteral("Risoluzione da scrivere, in dpi"));
    m_dpi->setText(QStringLiteral("300"));
    auto *unit = new QLabel(QStringLiteral("dpi"), what);
    m_fit = new QRadioButton(what);
    m_fit->setObjectName(QStringLiteral("fit"));
    // With no format chosen, the Intera choice is shown but disabled, and a tooltip says why. With
    // a format, its label names that format.
    if (offer.formatName.isEmpty()) {
        m_fit->setText(QStringLiteral("La risoluzione &Intera di ciascuna immagine per il formato"));
        m_fit->setEnabled(false);
        m_fit->setToolTip(QStringLiteral("Scegliete prima un formato nell'elenco"));
    } else {
        m_fit->setText(QStringLiteral("La risoluzione &Intera di ciascuna immagine per il formato %1 "
                                      "(dpi interi, per eccesso)")
                           .arg(offer.formatName));
    }
    auto *whatLayout = new QGridLayout(what);
    whatLayout->addWidget(m_typed, 0, 0);
    whatLayout->addWidget(m_dpi, 0, 1);
    whatLayout->addWidget(unit, 0, 2);
    whatLayout->addWidget(m_fit, 1, 0, 1, 3);
    // Column 3 holds nothing and takes the stretch, so the field and "dpi" stay packed at the
    // left.
    whatLayout->setColumnStretch(3, 1);

    auto *where = new QGroupBox(QStringLiteral("In quali file"), this);
    m_selected = new QRadioButton(QStringLiteral("Le righe &selezionate (%1)").arg(offer.selectedRows), where);
    m_selected->setObjectName(QStringLiteral("selected"));
    m_all = new QRadioButton((offer.filtered ? QStringLiteral("&Tutte le righe mostrate (%1)")
                                             : QStringLiteral("&Tutte le righe (%1)"))
                                 .arg(offer.allRows),
                             where);
    m_all->setObjectName(QStringLiteral("all"));
    // With no rows selected, that choice is disabled. The default below then falls to m_all.
    if (offer.selectedRows == 0) {
        m_selected->setEnabled(false);
        m_selected->setToolTip(QStringLiteral("Nessuna riga selezionata che si possa scrivere"));
    }
    auto *whereLayout = new QVBoxLayout(where);
    whereLayout->addWidget(m_selected);
    whereLayout->addWidget(m_all);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Sc&rivi…"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(what);
    layout->addWidget(where);
    layout->addWidget(m_buttons);

    // The format's own resolutions where a format is chosen; the rows
    // selected where there are any.
    (offer.formatName.isEmpty() ? m_typed : m_fit)->setChecked(true);
    (offer.selectedRows > 0 ? m_selected : m_all)->setChecked(true);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only m_typed's toggled signal is connected. Because it is exclusive with m_fit, it also
    // fires whenever m_fit is picked. The where-choice never affects readiness.
    connect(m_typed, &QRadioButton::toggled, this, &WriteDialog::update);
    connect(m_dpi, &QLineEdit::textChanged, this, &WriteDialog::update);
    // One call sets the field and the Ok button for the defaults before anything is typed.
    update();
    // Return writes on every desktop: where the platform lets Return press
    // the focused radio button (GTK's), focus on a choice would swallow it.
    m_buttons->button(QDialogButtonBox::Ok)->setFocus();
}

std::optional<WriteChoice> WriteDialog::choice() const
{
    WriteChoice chosen;
    chosen.selectedOnly = m_selected->isChecked();
    // With Intera chosen, the typed text is never read, so an invalid entry in the disabled field
    // does not block Ok.
    if (m_fit->isChecked()) {
        chosen.fitForFormat = true;
        return chosen;
    }
    // The text is parsed with the locale's separators. Text that does not parse, or a value
    // writableResolution() rejects, yields no choice.
    const std::optional<double> dpi = readResolution(m_dpi->text(), m_separators);
    if (!dpi || !writableResolution(*dpi))
        return std::nullopt;
    chosen.dotsPerInch = *dpi;
    return chosen;
}

void WriteDialog::update()
{
    // The field is editable only while the typed choice is checked.
    m_dpi->setEnabled(m_typed->isChecked());
    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    // Ok is enabled exactly when choice() has a value. The tooltip explains otherwise.
    const bool ready = choice().has_value();
    ok->setEnabled(ready);
    ok->setToolTip(ready ? QString()
                         : QStringLiteral("Scrivete una risoluzione maggiore di 0 e al massimo 65535 dpi"));
}

// The dialog lives on the stack and runs modally. After acceptance the result is read back through
// choice(), whose optional can still be empty.
std::optional<WriteChoice> askWhatToWrite(QWidget *window, const WriteOffer &offer, Separators separators)
{
    WriteDialog dialog(window, offer, separators);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace dimvaro
