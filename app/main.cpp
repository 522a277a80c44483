#include "quitafterfirstpaint.h"
#include "mainwindow.h"
#include "translation.h"
#include "version.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    dimvaro::installItalianQtTexts(app);
    // Desktop shells match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(DIMVARO_APP_ID));
    dimvaro::MainWindow window(dimvaro::separatorsOf(QLocale::system()));
    dimvaro::quitAfterFirstPaintWhenAsked(&window); // for the start-up benchmark only
    window.showCentred();
    return app.exec();
}
