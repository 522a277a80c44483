// Loading Qt's Italian translation.
#include "translation.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QString>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>

namespace dimvaro {

bool installItalianQtTexts(QCoreApplication &application, const QString &folder)
{
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_it"),
                          folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {

// A tab strip names its scroll buttons once, when it is made, and does not
// name them again when the language changes.
void renameTabScrollButtons()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *tabs = qobject_cast<QTabBar *>(widget);
        if (!tabs)
            continue;
        if (auto *left = tabs->findChild<QToolButton *>(QStringLiteral("ScrollLeftButton"), Qt::FindDirectChildrenOnly))
            left->setAccessibleName(QTabBar::tr("Scroll Left"));
        if (auto *right = tabs->findChild<QToolButton *>(QStringLiteral("ScrollRightButton"), Qt::FindDirectChildrenOnly))
            right->setAccessibleName(QTabBar::tr("Scroll Right"));
    }
}

// Waits for the window's first paint event; the window's own comes first in
// a repaint, so a zero timer started from it runs once the frame is done,
// and one started from that timer once what was queued with the frame is
// done too.
class AfterFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstPaint::afterFrame);
        }
        return false;
    }

private:
    void afterFrame() { QTimer::singleShot(0, this, &AfterFirstPaint::install); }
    void install()
    {
        if (installItalianQtTexts(*QCoreApplication::instance()))
            renameTabScrollButtons();
        deleteLater();
    }
};

} // namespace

void installItalianQtTextsAfterFirstPaint(QWidget *window)
{
    window->installEventFilter(new AfterFirstPaint(window));
}

} // namespace dimvaro
