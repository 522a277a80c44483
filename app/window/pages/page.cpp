// What every page has: its controls, its entry boxes' filter, Return on its
// command.
#include "page.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace dimvaro {
namespace {

// Wipes its box when the text typed or pasted there is no number.
class NumbersOnly : public QObject
{
public:
    NumbersOnly(QLineEdit *box, Separators separators) : QObject(box), m_box(box), m_separators(separators)
    {
        connect(box, &QLineEdit::textChanged, this, &NumbersOnly::onTextChanged);
    }

private:
    void onTextChanged(const QString &text)
    {
        if (!isNumeric(text, m_separators))
            m_box->clear(); // changes the text only when there is one to wipe
    }

    QLineEdit *const m_box;
    const Separators m_separators;
};

// Presses its button on Return or Enter. (An auto-default button would do
// it too, but would also draw itself as the default one while it has the
// focus: the window's look stays.)
class ReturnPresses : public QObject
{
public:
    explicit ReturnPresses(QPushButton *button) : QObject(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QPushButton *>(watched)->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

Page::Page(Owner owner, QWidget *window, Separators separators, const Dialogs &dialogs)
    : QObject(window),
      m_window(window),
      m_separators(separators),
      m_dialogs(dialogs),
      m_controls(createControls(owner, window))
{
}

void Page::run()
{
    emit ran();
    runCommand();
}

void Page::setShownControls(QList<QWidget *> onWindow, QList<QWidget *> inSharedFrame)
{
    m_onWindow = std::move(onWindow);
    m_inSharedFrame = std::move(inSharedFrame);
}

void Page::makeEntry(QLineEdit *box)
{
    new NumbersOnly(box, m_separators);
    // After the filter: the write command hears of the text it leaves.
    connect(box, &QLineEdit::textChanged, this, &Page::changed);
    connect(box, &QLineEdit::returnPressed, this, &Page::run);
}

void pressOnReturn(QPushButton *button)
{
    new ReturnPresses(button);
}

void Page::reportBadEntries() const
{
    if (m_dialogs.reportError)
        m_dialogs.reportError(m_window, badEntriesMessage());
}

QString resolutionText(const ImageHeader &image, Separators separators)
{
    return image.resolution ? shortTwoDecimals(image.resolution->value(), separators).value_or(QString()) : QString();
}

} // namespace dimvaro
