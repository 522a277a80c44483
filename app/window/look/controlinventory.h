#pragma once

// The window's one geometry table: every control, the part of the window
// that makes it and answers for it, its kind, its parent and its rectangle
// in twips, its text, colour and font; with the order in which the Tab key
// visits the controls and the names a screen reader speaks for them.

#include <QRect>

#include <span>

namespace dimvaro {

// The part of the window that makes a control and answers for it.
enum class Owner {
    Window,       // the tab strip, the resolution frame of the two first pages,
                  // the write command of the two next, the scratch frame, the
                  // logo and the credit line
    CmToPixels,   // the page "Da cm a pixel"
    PixelsToCm,   // the page "Da pixel a cm"
    PrintFormat,  // the page "Da pixel a dpi"
    Instructions, // the page "Istruzioni"
};

enum class ControlKind {
    TabStrip,
    Frame,
    Label,
    TextBox,          // single line
    MultiLineTextBox, // with a vertical scroll bar
    CommandButton,
    PictureBox,
    ComboBox,
};

// Colour and font of a control.
enum class Look {
    Default,
    EntryLabel,      // green: labels of the entries
    ResultLabel,     // red: labels of the results
    BlackCaption,
    Credit,          // Times New Roman 9.75 pt
    CreditBoldBlue,
    CreditBoldRed,
};

enum ControlFlag : unsigned {
    NoFlags = 0,
    Hidden = 1u << 0,   // not visible at creation
    ReadOnly = 1u << 1, // the program writes it, the user cannot
    EightChars = 1u << 2, // holds at most eight characters
};

// One row of the inventory: one control.
struct ControlRow
{
    const char *name;   // also the Qt object name
    Owner owner;
    ControlKind kind;
    const char *parent; // nullptr: the window itself
    int left;           // twips, within the parent's client area
    int top;
    int width;
    int height;
    // Caption or starting text, UTF-8. The tab strip's text is its tab
    // captions, one a line; a picture's or an instructions box's text is the
    // resource it shows.
    const char *text;
    Look look;
    unsigned flags;
};

// Every control of the window: a control comes after its parent. The
// window's own come first, the tab strip first of all, beneath all the
// others; then each page's, in the order of the table.
std::span<const ControlRow> controlInventory();

// The window's client area, in twips.
inline constexpr int clientWidthTwips = 4875;
inline constexpr int clientHeightTwips = 5265;

// Twips (1/1440 inch) to pixels of a 96 dpi screen, where 15 twips make one
// pixel; Qt scales the pixels for other screens.
constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

QRect pixelRect(const ControlRow &item);

// The order in which the Tab key moves the focus.
std::span<const char *const> focusOrder();

// How assistive technology presents a control the user reaches: the name a
// screen reader speaks for it, and the label that stands before it on screen,
// which becomes the label's buddy.
struct AccessibleControl
{
    const char *name;
    const char *accessibleName; // UTF-8
    const char *label;          // nullptr: none
};

// Every control the user reaches, in focus order. Label3 stands before both
// resolution boxes, which share one place: it names the one that shows.
std::span<const AccessibleControl> accessibility();

} // namespace dimvaro
