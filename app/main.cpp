#include "quitafterfirstpaint.h"
#include "mainwindow.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    dimvaro::MainWindow window(dimvaro::separatorsOf(QLocale::system()));
    dimvaro::quitAfterFirstPaintWhenAsked(&window); // for the start-up benchmark only
    window.showCentred();
    return app.exec();
}
