// The window's controls: every one, with its owner, kind, parent,
// rectangle in twips, text, look and flags, in one table; then the order in
// which the Tab key visits them and how a screen reader names them.
#include "controlinventory.h"

#include <array>

namespace dimvaro {
namespace {

using enum Owner;
using enum ControlKind;
using enum Look;

// clang-format off
constexpr std::array inventory{
//  name          owner         kind              parent    left   top  width height text                      look            flags
    ControlRow{ "MultiPage1", Window,       TabStrip,     nullptr,   120,  120, 4575, 4215, "Da cm a pixel\nDa pixel a cm\nDa pixel a dpi\nIstruzioni", Default,        NoFlags},
    ControlRow{ "Frame1",     CmToPixels,   Frame,        nullptr,   240,  600, 4335,  855, "Dimensioni in cm",    Default,        NoFlags},
    ControlRow{ "Label2",     CmToPixels,   Label,        "Frame1",  120,  360,  615,  255, "Altezza:",            EntryLabel,     NoFlags},
    ControlRow{ "Text2",      CmToPixels,   TextBox,      "Frame1",  720,  360, 1095,  285, "",                    Default,        NoFlags},
    ControlRow{ "Label1",     CmToPixels,   Label,        "Frame1", 2040,  360,  855,  255, "Larghezza:",          EntryLabel,     NoFlags},
    ControlRow{ "Text1",      CmToPixels,   TextBox,      "Frame1", 2880,  360, 1215,  285, "",                    Default,        NoFlags},
    ControlRow{ "Frame4",     PixelsToCm,   Frame,        nullptr,   240,  600, 4335,  855, "Dimensioni in pixel", Default,        NoFlags},
    ControlRow{ "Label7",     PixelsToCm,   Label,        "Frame4",  120,  360,  615,  255, "Altezza:",            EntryLabel,     NoFlags},
    ControlRow{ "Text6",      PixelsToCm,   TextBox,      "Frame4",  720,  360, 1095,  285, "",                    Default,        NoFlags},
    ControlRow{ "Label6",     PixelsToCm,   Label,        "Frame4", 2040,  360,  855,  255, "Larghezza:",          EntryLabel,     NoFlags},
    ControlRow{ "Text7",      PixelsToCm,   TextBox,      "Frame4", 2880,  360, 1215,  285, "",                    Default,        NoFlags},
    ControlRow{ "Frame2",     Window,       Frame,        nullptr,   240, 1560, 4335,  855, "Risoluzione (dpi)",   BlackCaption,   NoFlags},
    ControlRow{ "Label3",     Window,       Label,        "Frame2",  720,  360,  855,  255, "Risoluzione:",        EntryLabel,     NoFlags},
    ControlRow{ "Text3",      CmToPixels,   TextBox,      "Frame2", 1800,  360, 1335,  285, "",                    Default,        NoFlags},
    ControlRow{ "Text10",     PixelsToCm,   TextBox,      "Frame2", 1800,  360, 1335,  285, "",                    Default,        NoFlags},
    ControlRow{ "Command1",   CmToPixels,   CommandButton, nullptr, 1800, 2640, 1215,  375, "&Calcola",            Default,        NoFlags},
    ControlRow{ "Command2",   PixelsToCm,   CommandButton, nullptr, 1800, 2640, 1215,  375, "&Calcola",            Default,        NoFlags},
    ControlRow{ "Frame3",     CmToPixels,   Frame,        nullptr,   240, 3120, 4335,  855, "Dimensioni in pixel", Default,        NoFlags},
    ControlRow{ "Label5",     CmToPixels,   Label,        "Frame3",  120,  360,  615,  255, "Altezza:",            ResultLabel,    NoFlags},
    ControlRow{ "Text5",      CmToPixels,   TextBox,      "Frame3",  720,  360, 1095,  285, "",                    Default,        ReadOnly},
    ControlRow{ "Label4",     CmToPixels,   Label,        "Frame3", 2040,  360,  855,  255, "Larghezza:",          ResultLabel,    NoFlags},
    ControlRow{ "Text4",      CmToPixels,   TextBox,      "Frame3", 2880,  360, 1095,  285, "",                    Default,        ReadOnly},
    ControlRow{ "Frame5",     PixelsToCm,   Frame,        nullptr,   240, 3120, 4335,  855, "Dimensioni in cm",    Default,        NoFlags},
    ControlRow{ "Label9",     PixelsToCm,   Label,        "Frame5",  120,  360,  615,  255, "Altezza:",            ResultLabel,    NoFlags},
    ControlRow{ "Text8",      PixelsToCm,   TextBox,      "Frame5",  720,  360, 1095,  285, "",                    Default,        ReadOnly | EightChars},
    ControlRow{ "Label8",     PixelsToCm,   Label,        "Frame5", 2040,  360,  855,  255, "Larghezza:",          ResultLabel,    NoFlags},
    ControlRow{ "Text9",      PixelsToCm,   TextBox,      "Frame5", 2880,  360, 1095,  285, "",                    Default,        ReadOnly | EightChars},
    ControlRow{ "Frame7",     PrintFormat,  Frame,        nullptr,   240,  600, 4335,  855, "Dimensioni in pixel", Default,        NoFlags},
    ControlRow{ "Label18",    PrintFormat,  Label,        "Frame7",  120,  360,  615,  255, "Altezza:",            EntryLabel,     NoFlags},
    ControlRow{ "Text12",     PrintFormat,  TextBox,      "Frame7",  720,  360, 1095,  285, "",                    Default,        NoFlags},
    ControlRow{ "Label19",    PrintFormat,  Label,        "Frame7", 2040,  360,  855,  255, "Larghezza:",          EntryLabel,     NoFlags},
    ControlRow{ "Text13",     PrintFormat,  TextBox,      "Frame7", 2880,  360, 1215,  285, "",                    Default,        NoFlags},
    ControlRow{ "Frame8",     PrintFormat,  Frame,        nullptr,   240, 1500, 4335, 1035, "Dimensioni di stampa (cm)", Default,  NoFlags},
    ControlRow{ "Label20",    PrintFormat,  Label,        "Frame8",  120,  300,  615,  255, "Formato:",            EntryLabel,     NoFlags},
    ControlRow{ "Combo1",     PrintFormat,  ComboBox,     "Frame8",  720,  285, 1455,  300, "",                    Default,        NoFlags},
    ControlRow{ "Label21",    PrintFormat,  Label,        "Frame8",  120,  660,  615,  255, "Altezza:",            EntryLabel,     NoFlags},
    ControlRow{ "Text15",     PrintFormat,  TextBox,      "Frame8",  720,  660, 1095,  285, "",                    Default,        NoFlags},
    ControlRow{ "Label22",    PrintFormat,  Label,        "Frame8", 2040,  660,  855,  255, "Larghezza:",          EntryLabel,     NoFlags},
    ControlRow{ "Text14",     PrintFormat,  TextBox,      "Frame8", 2880,  660, 1215,  285, "",                    Default,        NoFlags},
    ControlRow{ "Command3",   PrintFormat,  CommandButton, nullptr, 1800, 2640, 1215,  375, "&Calcola",            Default,        NoFlags},
    ControlRow{ "Frame9",     PrintFormat,  Frame,        nullptr,   240, 3120, 4335, 1095, "Risoluzione (dpi)",   BlackCaption,   NoFlags},
    ControlRow{ "Label23",    PrintFormat,  Label,        "Frame9",  120,  360,  615,  255, "Intera:",             ResultLabel,    NoFlags},
    ControlRow{ "Text16",     PrintFormat,  TextBox,      "Frame9",  720,  360, 1095,  285, "",                    Default,        ReadOnly},
    ControlRow{ "Label25",    PrintFormat,  Label,        "Frame9", 1935,  360, 2280,  255, "",                    ResultLabel,    NoFlags},
    ControlRow{ "Label24",    PrintFormat,  Label,        "Frame9",  120,  690,  615,  255, "Riempie:",            ResultLabel,    NoFlags},
    ControlRow{ "Text17",     PrintFormat,  TextBox,      "Frame9",  720,  690, 1095,  285, "",                    Default,        ReadOnly},
    ControlRow{ "Label26",    PrintFormat,  Label,        "Frame9", 1935,  690, 2280,  255, "",                    ResultLabel,    NoFlags},
    ControlRow{ "Command4",   Window,       CommandButton, nullptr, 3240, 2640, 1215,  375, "&Scrivi nel file",    Default,        NoFlags},
    ControlRow{ "Command5",   PrintFormat,  CommandButton, nullptr,  360, 2640, 1215,  375, "&Per la stampa…",     Default,        NoFlags},
    ControlRow{ "Text11",     Instructions, MultiLineTextBox, nullptr, 240, 480, 4335, 3735, ":/dimvaro/instructions.txt",  Default,        Hidden},
    ControlRow{ "Frame6",     Window,       Frame,        nullptr,  4800,  720, 2295, 2535, "",                    Default,        Hidden},
    ControlRow{ "Label10",    CmToPixels,   Label,        "Frame6",  360,  240,  855,  375, "",                    Default,        NoFlags},
    ControlRow{ "Label11",    CmToPixels,   Label,        "Frame6",  360,  840, 1095,  375, "",                    Default,        NoFlags},
    ControlRow{ "Label12",    PixelsToCm,   Label,        "Frame6",  360, 1320, 1575,  375, "",                    Default,        NoFlags},
    ControlRow{ "Label13",    PixelsToCm,   Label,        "Frame6",  360, 2040, 1695,  375, "",                    Default,        NoFlags},
    ControlRow{ "Picture1",   Window,       PictureBox,   nullptr,   720, 4560,  540,  540, ":/dimvaro/logo.svg",  Default,        NoFlags},
    ControlRow{ "Label14",    Window,       Label,        nullptr,  1560, 4560, 1095,  255, "Un progetto",         Credit,         NoFlags},
    ControlRow{ "Label15",    Window,       Label,        nullptr,  2760, 4560,  855,  255, "Dimvaro",             CreditBoldBlue, NoFlags},
    ControlRow{ "Label16",    Window,       Label,        nullptr,  3600, 4560,  255,  255, "–",                   Credit,         NoFlags},
    ControlRow{ "Label17",    Window,       Label,        nullptr,  1800, 4800, 2055,  255, "stampe a misura",     CreditBoldRed,  NoFlags},
};

// Names, in the order the Tab key visits them, every control that takes the focus, across all four
// pages; setFocusOrder chains each name to the next with setTabOrder and gives the focus to the
// first. Each name must match a row of the inventory, because the lookup asserts that the control
// exists. Labels and frames are left out. Text3 and Text10 share one place and both stand in the
// chain; only the one of the shown page is visible. Picture1 is listed because the logo's picture
// box is meant to be reached by the keyboard.
constexpr const char *tabOrder[]{
    "MultiPage1", "Text2", "Text1", "Text3", "Command1", "Text5", "Text4", "Text6",
    "Text7", "Text10", "Command2", "Text8", "Text9",
    "Text12", "Text13", "Combo1", "Text15", "Text14", "Command3", "Text16", "Text17",
    "Command4", "Command5", "Picture1", "Text11",
};

// Lists the same controls in the same order as tabOrder, each with its spoken name and the label
// before it. Label3 is the label of both Text3 and Text10. setLabelBuddies gives it as buddy to
// the first box it meets while it has none, and afterwards to whichever box is visible, so after a
// page change it names the resolution box that shows. A label entry must name a QLabel of the
// inventory, because it is looked up as one and the lookup asserts.
constexpr AccessibleControl accessibleControls[]{
//   control       accessible name             label
    {"MultiPage1", "Pagine",                   nullptr},
    {"Text2",      "Altezza in centimetri",    "Label2"},
    {"Text1",      "Larghezza in centimetri",  "Label1"},
    {"Text3",      "Risoluzione in dpi",       "Label3"},
    {"Command1",   "Calcola i pixel",          nullptr},
    {"Text5",      "Altezza in pixel",         "Label5"},
    {"Text4",      "Larghezza in pixel",       "Label4"},
    {"Text6",      "Altezza in pixel",         "Label7"},
    {"Text7",      "Larghezza in pixel",       "Label6"},
    {"Text10",     "Risoluzione in dpi",       "Label3"},
    {"Command2",   "Calcola i centimetri",     nullptr},
    {"Text8",      "Altezza in centimetri",    "Label9"},
    {"Text9",      "Larghezza in centimetri",  "Label8"},
    {"Text12",     "Altezza dell'immagine in pixel",   "Label18"},
    {"Text13",     "Larghezza dell'immagine in pixel", "Label19"},
    {"Combo1",     "Formato di stampa",                "Label20"},
    {"Text15",     "Altezza di stampa in centimetri",  "Label21"},
    {"Text14",     "Larghezza di stampa in centimetri", "Label22"},
    {"Command3",   "Calcola la risoluzione",           nullptr},
    {"Text16",     "Risoluzione con l'immagine intera nel formato", "Label23"},
    {"Text17",     "Risoluzione con il formato tutto coperto",       "Label24"},
    {"Command4",   "Scrivi la risoluzione nel file dell'immagine",   nullptr},
    {"Command5",   "Prepara una copia dell'immagine per la stampa nel formato",   nullptr},
    {"Picture1",   "Logo di Dimvaro",          nullptr},
    {"Text11",     "Testo delle istruzioni",   nullptr},
};
// clang-format on

} // namespace

// Hands out a view of the one static table instead of a copy. The view stays valid for the whole
// program. Callers rely on the table's order, in which each parent row comes before the rows that
// name it. createControls depends on that order, and so does captionsFit, which walks every row
// when it measures a font.
std::span<const ControlRow> controlInventory()
{
    // The std::array converts to the span by itself, which gives the span its size.
    return inventory;
}

// The row's rectangle in pixels, relative to its parent's client area: the window for rows with no
// parent, otherwise the frame the row names. Each of the four fields is converted on its own, so a
// right or bottom edge found as left plus width can be a pixel away from that edge converted
// straight from twips. For example, a left of 8 twips and a width of 8 twips give 1 px each, 2 px
// in all, while 16 twips alone give 1 px.
QRect pixelRect(const ControlRow &item)
{
    // Each field is rounded to the nearest pixel. For Frame1, (240, 600, 4335, 855) becomes
    // (247/15, 607/15, 4342/15, 862/15) = (16, 40, 289, 57). QRect takes the values as x, y, width
    // and height.
    return {twipsToPixels(item.left), twipsToPixels(item.top), twipsToPixels(item.width),
            twipsToPixels(item.height)};
}

// The elements are constant pointers to constant strings, so callers can read the order but can
// neither change it nor point its entries elsewhere.
std::span<const char *const> focusOrder()
{
    // The static array turns into the span here, the same way the inventory does.
    return tabOrder;
}

// Gives both setAccessibleNames and setLabelBuddies the same table. Its order matches focusOrder,
// though neither caller relies on that order.
std::span<const AccessibleControl> accessibility()
{
    // The span points at static storage, so callers may keep it as long as they need.
    return accessibleControls;
}

} // namespace dimvaro
