// A second floor for Dimvaro's start-up: a window of the same size holding
// one control of each kind Dimvaro's window is made of (a list box among
// them, for the print formats), in the same fonts,
// with no resources. What Dimvaro costs beyond this is its own doing; what
// this costs beyond the empty window is Qt's, for those controls and fonts.
#include "controlinventory.h"
#include "quitafterfirstpaint.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

QFont font(const char *family, qreal points, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(dimvaro::twipsToPixels(dimvaro::clientWidthTwips),
                        dimvaro::twipsToPixels(dimvaro::clientHeightTwips));
    window.setFont(font("Liberation Sans Narrow", 8.0));

    auto *tabs = new QTabWidget(&window);
    tabs->setGeometry(8, 8, 305, 281);
    for (const char *caption : {"Primo", "Secondo", "Terzo"})
        tabs->addTab(new QWidget, QString::fromLatin1(caption));
    auto *frame = new QGroupBox(QStringLiteral("Riquadro"), &window);
    frame->setGeometry(16, 40, 289, 57);
    (new QLabel(QStringLiteral("Etichetta:"), frame))->setGeometry(8, 24, 57, 17);
    (new QLineEdit(frame))->setGeometry(72, 24, 81, 19);
    (new QPushButton(QStringLiteral("&Pulsante"), &window))->setGeometry(120, 176, 81, 25);
    auto *list = new QComboBox(frame);
    list->setGeometry(160, 24, 97, 20);
    list->addItem(QStringLiteral("Elenco"));
    (new QPlainTextEdit(QStringLiteral("Testo"), &window))->hide();
    auto *credit = new QLabel(QStringLiteral("Un progetto"), &window);
    credit->setGeometry(104, 304, 73, 17);
    credit->setFont(font("Times New Roman", 9.75));
    auto *boldCredit = new QLabel(QStringLiteral("Progetto"), &window);
    boldCredit->setGeometry(184, 304, 57, 17);
    boldCredit->setFont(font("Times New Roman", 9.75, true));

    dimvaro::quitAfterFirstPaintWhenAsked(&window);
    window.show();
    return app.exec();
}
