#pragma once

// The sides of a print format of one's own, "Personalizzato: larghezza ×
// altezza cm", shown under the list's format with Personalizzato.

#include "conversions.h"
#include "imagelistmodel.h"

#include <QWidget>

#include <optional>

class QLineEdit;

namespace dimvaro {

class CustomSidesEntry : public QWidget
{
    Q_OBJECT

public:
    CustomSidesEntry(Separators separators, QWidget *parent);

    // The sides typed, each a number of centimetres above 0; none while
    // either is not.
    std::optional<ImageListModel::Sides> sides() const;

    QLineEdit *widthBox() const { return m_width; }
    QLineEdit *heightBox() const { return m_height; }

signals:
    // A side was typed; a box that holds no side says why in its tooltip.
    void edited();

private:
    void onTextChanged();

    const Separators m_separators;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
};

} // namespace dimvaro
