#include "windowfonts.h"

#include "controlinventory.h"

#include <QFontMetrics>
#include <QStringList>

namespace dimvaro {
namespace {

// Narrow faces, in order of preference: Liberation Sans Narrow is what the
// layout was measured with (Debian's fonts-liberation); Arial Narrow is its
// match on Windows machines that have it.
const QStringList windowFamilies{QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow")};
constexpr qreal windowPoints = 8.0;
const QStringList creditFamilies{QStringLiteral("Times New Roman")};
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
    const QFontMetrics regularMetrics(font);
    const QFontMetrics boldMetrics(bold);
    for (const ControlSpec &item : controlInventory()) {
        if (isCredit(item.look) != credit)
            continue;
        const QFontMetrics &metrics = isBold(item.look) ? boldMetrics : regularMetrics;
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
            if (metrics.height() > rect.height() - textBoxFrame)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

QFont fitted(QFont font, bool credit)
{
    while (!captionsFit(font, credit) && font.pointSizeF() - step >= smallestPoints)
        font.setPointSizeF(font.pointSizeF() - step);
    return font;
}

} // namespace

QFont windowFont()
{
    QFont font;
    font.setFamilies(windowFamilies);
    font.setStyleHint(QFont::SansSerif); // where none of them is there
    font.setPointSizeF(windowPoints);
    return fitted(font, false);
}

QFont creditFont(bool bold)
{
    QFont font;
    font.setFamilies(creditFamilies);
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(creditPoints);
    font = fitted(font, true);
    font.setBold(bold);
    return font;
}

} // namespace dimvaro
