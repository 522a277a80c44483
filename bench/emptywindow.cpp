// The floor Dimvaro's start-up is measured against: a Qt window of the same
// size with nothing on it, started and shown the same way.
#include "controlinventory.h"
#include "quitafterfirstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(dimvaro::twipsToPixels(dimvaro::clientWidthTwips),
                        dimvaro::twipsToPixels(dimvaro::clientHeightTwips));
    dimvaro::quitAfterFirstPaintWhenAsked(&window);
    window.show();
    return app.exec();
}
