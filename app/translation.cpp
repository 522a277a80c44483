// Loading Qt's Italian translation.
#include "translation.h"

#include "firstpaint.h"

#include <QApplication>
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

} // namespace

void installItalianQtTextsAfterFirstPaint(QWidget *window)
{
    // Once the frame is done, and what was queued with it too.
    afterFirstPaint(window, [] {
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            if (installItalianQtTexts(*QCoreApplication::instance()))
                renameTabScrollButtons();
        });
    });
}

} // namespace dimvaro
