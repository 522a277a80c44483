#include "mainwindow.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    dimvaro::MainWindow window(dimvaro::separatorsOf(QLocale::system()));
    window.showCentred();
    return app.exec();
}
