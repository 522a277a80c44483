#pragma once

#include <QRect>

#include <span>

namespace dimvaro {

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

struct ControlSpec
{
    const char *name;   // also the Qt object name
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

// Every control of the window in creation order: a control comes after its
// parent, and the first one lies beneath all the others.
std::span<const ControlSpec> controlInventory();

// The window's client area, in twips.
inline constexpr int clientWidthTwips = 4875;
inline constexpr int clientHeightTwips = 5265;

// Twips (1/1440 inch) to pixels of a 96 dpi screen, where 15 twips make one
// pixel; Qt scales the pixels for other screens.
constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

QRect pixelRect(const ControlSpec &item);

// One write of a control's visible flag.
struct VisibleFlag
{
    const char *name;
    bool visible;
};

// What the tab strip's pages 0 to 3 show: the writes, in order.
// Empty for any other index.
std::span<const VisibleFlag> pageVisibility(int pageIndex);

// The boxes emptied, in order, whenever the page changes.
std::span<const char *const> boxesClearedOnPageChange();

// The entry boxes, which take only numbers.
std::span<const char *const> entryBoxes();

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
