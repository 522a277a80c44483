// The two boxes of a format of one's own, and the sides read from them.
#include "customsides.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <cmath>

namespace dimvaro {
namespace {

// A side typed in centimetres: a number above zero, or none.
std::optional<double> centimetresOf(const QString &text, Separators separators)
{
    // The text must first pass isNumeric with the list's separators. An empty box or a stray
    // letter then gives none, and readNumber is never called on it.
    if (!isNumeric(text, separators))
        return std::nullopt;
    const double value = readNumber(text, separators);
    // Zero, negative values, infinity and NaN are all refused. For example, "0" or "-2,5" give
    // none, and so does sides() while either box holds such a value.
    if (!std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

CustomSidesEntry::CustomSidesEntry(Separators separators, QWidget *parent)
    : QWidget(parent), m_separators(separators)
{
    auto *widthLabel = new QLabel(QStringLiteral("Personalizzato: &larghezza"), this);
    m_width = new QLineEdit(this);
    m_width->setObjectName(QStringLiteral("customWidth"));
    m_width->setAccessibleName(QStringLiteral("Larghezza di stampa in centimetri"));
    widthLabel->setBuddy(m_width);
    auto *heightLabel = new QLabel(QStringLiteral("× al&tezza"), this);
    m_height = new QLineEdit(this);
    m_height->setObjectName(QStringLiteral("customHeight"));
    m_height->setAccessibleName(QStringLiteral("Altezza di stampa in centimetri"));
    heightLabel->setBuddy(m_height);
    // Each box gets a fixed width: the larger of two values. One is the minimum size Qt's line
    // edit wants for the sample text. The other is the sample's text width, plus two average
    // characters, plus the style's frame on both sides.
    for (QLineEdit *box : {m_width, m_height}) {
        // Room for "1000,55" in the style's frame.
        QLineEdit sample(QStringLiteral("1000,55"));
        sample.setFont(box->font());
        box->setFixedWidth(std::max(sample.minimumSizeHint().width(),
                                    box->fontMetrics().horizontalAdvance(sample.text()) + box->fontMetrics().averageCharWidth() * 2
                                        + 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth)));
        box->setToolTip(QStringLiteral("In centimetri; l'immagine si gira come per gli altri formati"));
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widthLabel);
    layout->addWidget(m_width);
    layout->addWidget(heightLabel);
    layout->addWidget(m_height);
    layout->addWidget(new QLabel(QStringLiteral("cm"), this));
    layout->addStretch();

    // Both boxes lead to the same slot. Typing in either box therefore refreshes the tooltips of
    // both boxes and emits edited() once.
    connect(m_width, &QLineEdit::textChanged, this, &CustomSidesEntry::onTextChanged);
    connect(m_height, &QLineEdit::textChanged, this, &CustomSidesEntry::onTextChanged);
}

std::optional<ImageListModel::Sides> CustomSidesEntry::sides() const
{
    // Both boxes are read again on each call, and nothing is cached. The sides come back as typed
    // and are not yet turned to any image; ImageListModel::sidesOf does that.
    const std::optional<double> width = centimetresOf(m_width->text(), m_separators);
    const std::optional<double> height = centimetresOf(m_height->text(), m_separators);
    if (!width || !height)
        return std::nullopt;
    return ImageListModel::Sides{*width, *height};
}

void CustomSidesEntry::onTextChanged()
{
    const QString why = QStringLiteral("Scrivete un numero di centimetri maggiore di 0");
    for (QLineEdit *box : {m_width, m_height}) {
        // An empty box keeps the usual tooltip. Only a box whose text is not a side above 0 shows
        // the reason instead.
        box->setToolTip(centimetresOf(box->text(), m_separators) || box->text().isEmpty()
                            ? QStringLiteral("In centimetri; l'immagine si gira come per gli altri formati")
                            : why);
    }
    emit edited();
}

} // namespace dimvaro
