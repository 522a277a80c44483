// The widgets behind the inventory's kinds of control, and the colours and
// fonts behind its looks.
#include "controlfactory.h"

#include "focusframe.h"
#include "logo.h"
#include "picturebox.h"
#include "windowfonts.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <limits>

namespace dimvaro {
namespace {

constexpr qreal tabFontPoints = 8.25;

const QColor green(0, 192, 0);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor black(0, 0, 0);

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void setCreditFont(QWidget *widget, bool bold)
{
    widget->setFont(creditFont(bold));
    widget->setFont(fittedFont(*widget));
}

void applyLook(QWidget *widget, Look look)
{
    switch (look) {
    case Look::Default:
        break;
    case Look::EntryLabel:
        setTextColour(widget, green);
        break;
    case Look::ResultLabel:
        setTextColour(widget, red);
        break;
    case Look::BlackCaption:
        setTextColour(widget, black);
        break;
    case Look::Credit:
        setCreditFont(widget, false);
        break;
    case Look::CreditBoldBlue:
        setCreditFont(widget, true);
        setTextColour(widget, blue);
        break;
    case Look::CreditBoldRed:
        setCreditFont(widget, true);
        setTextColour(widget, red);
        break;
    }
}

QWidget *makeTabStrip(const QString &captions, QWidget *parent)
{
    auto *tabs = new QTabWidget(parent);
    QFont tabFont = tabs->tabBar()->font();
    tabFont.setPointSizeF(tabFontPoints);
    tabs->tabBar()->setFont(tabFont);
    // The tab pages hold no controls: the controls lie on the window, and
    // each page of the program shows its own over the tab strip.
    int pageNumber = 1;
    for (const QString &caption : captions.split(u'\n')) {
        auto *page = new QWidget(tabs);
        page->setObjectName(QStringLiteral("Page%1").arg(pageNumber++));
        tabs->addTab(page, caption);
    }
    return tabs;
}

QWidget *makeLineEdit(unsigned flags, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(flags & ReadOnly);
    // Only the centimetre results are limited; the others take any length.
    box->setMaxLength(flags & EightChars ? 8 : std::numeric_limits<int>::max());
    // What is dropped on the window is an image for the whole window to
    // open, never text for one box.
    box->setAcceptDrops(false);
    return box;
}

QWidget *makeInstructionsBox(const QString &resource, QWidget *parent)
{
    auto *box = new InstructionsBox(parent);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    box->setAcceptDrops(false);
    box->viewport()->setAcceptDrops(false);
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly)) {
        // Stored with CR LF line ends; the box wants plain line feeds.
        box->setPlainText(QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    return box;
}

QWidget *makePicture(const QString &resource, QWidget *parent)
{
    auto *picture = new PictureBox(parent);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setLineWidth(2);
    picture->setAlignment(Qt::AlignCenter);
    // At its own size, 32 x 32 logical pixels, drawn for the screen's scale.
    picture->setPixmap(svgPixmap(resource, picture->devicePixelRatioF()));
    picture->setFocusPolicy(Qt::TabFocus);
    return picture;
}

QWidget *makeControl(const ControlRow &item, QWidget *parent)
{
    const QString text = QString::fromUtf8(item.text);
    switch (item.kind) {
    case ControlKind::TabStrip:
        return makeTabStrip(text, parent);
    case ControlKind::Frame:
        return new QGroupBox(text, parent);
    case ControlKind::Label:
        return new QLabel(text, parent);
    case ControlKind::TextBox:
        return makeLineEdit(item.flags, parent);
    case ControlKind::MultiLineTextBox:
        return makeInstructionsBox(text, parent);
    case ControlKind::CommandButton:
        return new QPushButton(text, parent);
    case ControlKind::PictureBox:
        return makePicture(text, parent);
    case ControlKind::ComboBox:
        return new QComboBox(parent);
    }
    Q_UNREACHABLE();
}

} // namespace

QWidget *createControl(const ControlRow &item, QWidget *parent)
{
    QWidget *widget = makeControl(item, parent);
    widget->setObjectName(QString::fromLatin1(item.name));
    widget->setGeometry(pixelRect(item));
    applyLook(widget, item.look);
    if (item.flags & Hidden)
        widget->hide();
    return widget;
}

QList<QWidget *> createControls(Owner owner, QWidget *window)
{
    QList<QWidget *> made;
    for (const ControlRow &item : controlInventory()) {
        if (item.owner != owner)
            continue;
        QWidget *parent = window;
        if (item.parent) {
            // Most parents are the owner's own frames, just made.
            const auto own = std::find_if(made.cbegin(), made.cend(), [&item](const QWidget *control) {
                return control->objectName() == QLatin1String(item.parent);
            });
            parent = own != made.cend() ? *own : window->findChild<QWidget *>(QLatin1String(item.parent));
            Q_ASSERT_X(parent, "createControls", item.parent);
        }
        made << createControl(item, parent);
    }
    return made;
}

} // namespace dimvaro
