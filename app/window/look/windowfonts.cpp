// Choosing the window's faces and fitting their sizes to the layout.
#include "windowfonts.h"

#include "controlinventory.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace dimvaro {
namespace {

// The faces the layout was measured with: Liberation Sans Narrow (Debian's
// fonts-liberation), and Times New Roman or Liberation Serif, its
// metric-compatible stand-in. With them every caption fits as it is.
const QString windowFamily = QStringLiteral("Liberation Sans Narrow");
constexpr qreal windowPoints = 8.0;
const QString creditFamily = QStringLiteral("Times New Roman");
const QStringList creditFaces{creditFamily, QStringLiteral("Liberation Serif")};
constexpr qreal creditPoints = 9.75;

// The smallest size a font is made to fit: below it the text would be
// unreadable, clipped or not.
constexpr qreal smallestPoints = 5.0;
constexpr qreal step = 0.25;

// A frame's title stands this far in from each side of the frame.
constexpr int frameTitleMargin = 8;
// A text box keeps this much of its height for its frame.
constexpr int textBoxFrame = 4;

bool isCredit(Look look)
{
    return look == Look::Credit || look == Look::CreditBoldBlue || look == Look::CreditBoldRed;
}

bool isBold(Look look)
{
    return look == Look::CreditBoldBlue || look == Look::CreditBoldRed;
}

// Whether every control of the inventory that uses this font (the credit
// line's, or everything else's) shows its caption whole in it.
bool captionsFit(const QFont &font, bool credit)
{
    QFont bold = font;
    bold.setBold(true);
    // Each face is measured only where a caption uses it: loading one
    // costs start-up time.
    const QFontMetrics regularMetrics(font);
    std::optional<QFontMetrics> boldMetrics;
    for (const ControlRow &item : controlInventory()) {
        if (isCredit(item.look) != credit)
            continue;
        if (isBold(item.look) && !boldMetrics)
            boldMetrics.emplace(bold);
        const QFontMetrics &metrics = isBold(item.look) ? *boldMetrics : regularMetrics;
        const QRect rect = pixelRect(item);
        const QString text = QString::fromUtf8(item.text);
        switch (item.kind) {
        case ControlKind::Label:
            if (!text.isEmpty()) {
                const QSize needed = metrics.size(Qt::TextSingleLine, text);
                if (needed.width() > rect.width() || needed.height() > rect.height())
                    return false;
            }
            break;
        case ControlKind::Frame:
            if (metrics.horizontalAdvance(text) >= rect.width() - 2 * frameTitleMargin)
                return false;
            break;
        case ControlKind::TextBox:
        case ControlKind::ComboBox:
            if (metrics.height() > rect.height() - textBoxFrame)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

QFont windowFont()
{
    QFont font(windowFamily);
    font.setStyleHint(QFont::SansSerif); // where the face is not there
    font.setPointSizeF(windowPoints);
    return font;
}

QFont creditFont(bool bold)
{
    QFont font(creditFamily);
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(creditPoints);
    font.setBold(bold);
    return font;
}

QFont fittedFont(const QWidget &widget)
{
    QFont font = widget.font();
    const bool credit = font.family() == creditFamily;
    const QStringList measuredFaces = credit ? creditFaces : QStringList{windowFamily};
    // Looked up by name in the font database: asking which face the font
    // gets would load the fallback faces too, costing start-up time.
    const auto installed = [](const QString &face) { return !QFontDatabase::styles(face).isEmpty(); };
    if (std::ranges::any_of(measuredFaces, installed))
        return font;
    const bool bold = font.bold();
    font.setBold(false);
    while (!captionsFit(font, credit) && font.pointSizeF() - step >= smallestPoints)
        font.setPointSizeF(font.pointSizeF() - step);
    font.setBold(bold);
    return font;
}

void fitTabCaptions(QTabWidget *tabs)
{
    QTabBar *bar = tabs->tabBar();
    QFont font = bar->font();
    while (bar->sizeHint().width() > tabs->width() && font.pointSizeF() - step >= smallestPoints) {
        font.setPointSizeF(font.pointSizeF() - step);
        bar->setFont(font);
    }
}

void setFittedTexts(std::initializer_list<std::pair<QLabel *, QStringList>> texts)
{
    if (texts.size() == 0)
        return;
    std::size_t tiers = 1;
    for (const auto &[label, versions] : texts)
        tiers = std::max<std::size_t>(tiers, versions.size());
    const auto version = [](const QStringList &versions, std::size_t tier) {
        return versions.isEmpty() ? QString() : versions.at(qsizetype(std::min<std::size_t>(tier, versions.size() - 1)));
    };
    const auto fit = [&texts, &version](const QFont &candidate, std::size_t tier) {
        const QFontMetrics metrics(candidate);
        return std::ranges::all_of(texts, [&](const auto &text) {
            return metrics.horizontalAdvance(version(text.second, tier)) <= text.first->contentsRect().width();
        });
    };
    const QFont parentFont = texts.begin()->first->parentWidget()->font();
    QFont font;
    std::size_t tier = 0;
    for (;; ++tier) {
        font = parentFont;
        while (!fit(font, tier) && font.pointSizeF() - step >= smallestPoints)
            font.setPointSizeF(font.pointSizeF() - step);
        if (fit(font, tier) || tier + 1 == tiers)
            break;
    }
    for (const auto &[label, versions] : texts) {
        label->setFont(font);
        label->setText(version(versions, tier));
    }
}

} // namespace dimvaro
