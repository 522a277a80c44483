#pragma once

#include <QFont>

namespace dimvaro {

// The window's fonts, fitted to its fixed layout. The label rectangles are
// tight: they were drawn for a narrow 8 pt face. Each font asks for its face
// by name; where a machine lacks it and the face it gets instead is another,
// the font is made smaller, a quarter point at a time, until every caption
// that uses it fits its rectangle whole.

// The font of every control but the credit line: Liberation Sans Narrow at
// 8 pt.
QFont windowFont();

// The credit line's font: Times New Roman at 9.75 pt, bold or not.
QFont creditFont(bool bold);

} // namespace dimvaro
