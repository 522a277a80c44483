#pragma once

// The window's fonts: the faces the layout was measured with, or smaller
// sizes of the faces a machine has, so that every caption fits its place.

#include <QFont>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QLabel;
class QTabWidget;
class QWidget;

namespace dimvaro {

// The window's fonts, fitted to its fixed layout. The label rectangles are
// tight: they were drawn for a narrow 8 pt face, and the credit line for
// Times New Roman. Each font asks for its face by name.

// The font of every control but the credit line: Liberation Sans Narrow at
// 8 pt.
QFont windowFont();

// The credit line's font: Times New Roman at 9.75 pt, bold or not.
QFont creditFont(bool bold);

// A widget's font (one of the two above) as the layout needs it: as it is
// where the machine has the face the layout was measured with; where it
// has not, and the face the widget got instead is another, the font made
// smaller, a quarter point at a time, until every caption that uses it fits
// its rectangle whole.
QFont fittedFont(const QWidget &widget);

// The tab strip's captions whole: its font made smaller, a quarter point at
// a time, until every tab fits the strip's width (as it does as it is with
// the faces most desktops have).
void fitTabCaptions(QTabWidget *tabs);

// Sets labels' texts in their parent's font, made smaller a quarter point
// at a time until every text fits its label, the same size for all of
// them: for texts that the program writes as it runs, which no caption of
// the layout foresees. Each label may have shorter texts after its first,
// which say less: where the longer ones do not all fit even at the
// smallest size, every label takes its next one (or keeps its last).
void setFittedTexts(std::initializer_list<std::pair<QLabel *, QStringList>> texts);

} // namespace dimvaro
