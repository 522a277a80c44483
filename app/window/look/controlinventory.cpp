#include "controlinventory.h"

#include <array>

namespace dimvaro {
namespace {

using enum ControlKind;
using enum Look;

// clang-format off
constexpr std::array inventory{
//  name          kind              parent    left   top  width height text                      look            flags
    ControlSpec{"MultiPage1", TabStrip,     nullptr,   120,  120, 4575, 4215, "Da cm a pixel\nDa pixel a cm\nDa pixel a dpi\nIstruzioni", Default,        NoFlags},
    ControlSpec{"Frame1",     Frame,        nullptr,   240,  600, 4335,  855, "Dimensioni in cm",    Default,        NoFlags},
    ControlSpec{"Label2",     Label,        "Frame1",  120,  360,  615,  255, "Altezza:",            EntryLabel,     NoFlags},
    ControlSpec{"Text2",      TextBox,      "Frame1",  720,  360, 1095,  285, "",                    Default,        NoFlags},
    ControlSpec{"Label1",     Label,        "Frame1", 2040,  360,  855,  255, "Larghezza:",          EntryLabel,     NoFlags},
    ControlSpec{"Text1",      TextBox,      "Frame1", 2880,  360, 1215,  285, "",                    Default,        NoFlags},
    ControlSpec{"Frame4",     Frame,        nullptr,   240,  600, 4335,  855, "Dimensioni in pixel", Default,        NoFlags},
    ControlSpec{"Label7",     Label,        "Frame4",  120,  360,  615,  255, "Altezza:",            EntryLabel,     NoFlags},
    ControlSpec{"Text6",      TextBox,      "Frame4",  720,  360, 1095,  285, "",                    Default,        NoFlags},
    ControlSpec{"Label6",     Label,        "Frame4", 2040,  360,  855,  255, "Larghezza:",          EntryLabel,     NoFlags},
    ControlSpec{"Text7",      TextBox,      "Frame4", 2880,  360, 1215,  285, "",                    Default,        NoFlags},
    ControlSpec{"Frame2",     Frame,        nullptr,   240, 1560, 4335,  855, "Risoluzione (dpi)",   BlackCaption,   NoFlags},
    ControlSpec{"Label3",     Label,        "Frame2",  720,  360,  855,  255, "Risoluzione:",        EntryLabel,     NoFlags},
    ControlSpec{"Text3",      TextBox,      "Frame2", 1800,  360, 1335,  285, "",                    Default,        NoFlags},
    ControlSpec{"Text10",     TextBox,      "Frame2", 1800,  360, 1335,  285, "",                    Default,        NoFlags},
    ControlSpec{"Command1",   CommandButton, nullptr, 1800, 2640, 1215,  375, "&Calcola",            Default,        NoFlags},
    ControlSpec{"Command2",   CommandButton, nullptr, 1800, 2640, 1215,  375, "&Calcola",            Default,        NoFlags},
    ControlSpec{"Frame3",     Frame,        nullptr,   240, 3120, 4335,  855, "Dimensioni in pixel", Default,        NoFlags},
    ControlSpec{"Label5",     Label,        "Frame3",  120,  360,  615,  255, "Altezza:",            ResultLabel,    NoFlags},
    ControlSpec{"Text5",      TextBox,      "Frame3",  720,  360, 1095,  285, "",                    Default,        ReadOnly},
    ControlSpec{"Label4",     Label,        "Frame3", 2040,  360,  855,  255, "Larghezza:",          ResultLabel,    NoFlags},
    ControlSpec{"Text4",      TextBox,      "Frame3", 2880,  360, 1095,  285, "",                    Default,        ReadOnly},
    ControlSpec{"Frame5",     Frame,        nullptr,   240, 3120, 4335,  855, "Dimensioni in cm",    Default,        NoFlags},
    ControlSpec{"Label9",     Label,        "Frame5",  120,  360,  615,  255, "Altezza:",            ResultLabel,    NoFlags},
    ControlSpec{"Text8",      TextBox,      "Frame5",  720,  360, 1095,  285, "",                    Default,        ReadOnly | EightChars},
    ControlSpec{"Label8",     Label,        "Frame5", 2040,  360,  855,  255, "Larghezza:",          ResultLabel,    NoFlags},
    ControlSpec{"Text9",      TextBox,      "Frame5", 2880,  360, 1095,  285, "",                    Default,        ReadOnly | EightChars},
    ControlSpec{"Frame7",     Frame,        nullptr,   240,  600, 4335,  855, "Dimensioni in pixel", Default,        NoFlags},
    ControlSpec{"Label18",    Label,        "Frame7",  120,  360,  615,  255, "Altezza:",            EntryLabel,     NoFlags},
    ControlSpec{"Text12",     TextBox,      "Frame7",  720,  360, 1095,  285, "",                    Default,        NoFlags},
    ControlSpec{"Label19",    Label,        "Frame7", 2040,  360,  855,  255, "Larghezza:",          EntryLabel,     NoFlags},
    ControlSpec{"Text13",     TextBox,      "Frame7", 2880,  360, 1215,  285, "",                    Default,        NoFlags},
    ControlSpec{"Frame8",     Frame,        nullptr,   240, 1500, 4335, 1035, "Dimensioni di stampa (cm)", Default,  NoFlags},
    ControlSpec{"Label20",    Label,        "Frame8",  120,  300,  615,  255, "Formato:",            EntryLabel,     NoFlags},
    ControlSpec{"Combo1",     ComboBox,     "Frame8",  720,  285, 1455,  300, "",                    Default,        NoFlags},
    ControlSpec{"Label21",    Label,        "Frame8",  120,  660,  615,  255, "Altezza:",            EntryLabel,     NoFlags},
    ControlSpec{"Text15",     TextBox,      "Frame8",  720,  660, 1095,  285, "",                    Default,        NoFlags},
    ControlSpec{"Label22",    Label,        "Frame8", 2040,  660,  855,  255, "Larghezza:",          EntryLabel,     NoFlags},
    ControlSpec{"Text14",     TextBox,      "Frame8", 2880,  660, 1215,  285, "",                    Default,        NoFlags},
    ControlSpec{"Command3",   CommandButton, nullptr, 1800, 2640, 1215,  375, "&Calcola",            Default,        NoFlags},
    ControlSpec{"Frame9",     Frame,        nullptr,   240, 3120, 4335, 1095, "Risoluzione (dpi)",   BlackCaption,   NoFlags},
    ControlSpec{"Label23",    Label,        "Frame9",  120,  360,  615,  255, "Intera:",             ResultLabel,    NoFlags},
    ControlSpec{"Text16",     TextBox,      "Frame9",  720,  360, 1095,  285, "",                    Default,        ReadOnly},
    ControlSpec{"Label25",    Label,        "Frame9", 1935,  360, 2280,  255, "",                    ResultLabel,    NoFlags},
    ControlSpec{"Label24",    Label,        "Frame9",  120,  690,  615,  255, "Riempie:",            ResultLabel,    NoFlags},
    ControlSpec{"Text17",     TextBox,      "Frame9",  720,  690, 1095,  285, "",                    Default,        ReadOnly},
    ControlSpec{"Label26",    Label,        "Frame9", 1935,  690, 2280,  255, "",                    ResultLabel,    NoFlags},
    ControlSpec{"Command4",   CommandButton, nullptr, 3240, 2640, 1215,  375, "&Scrivi nel file",    Default,        NoFlags},
    ControlSpec{"Text11",     MultiLineTextBox, nullptr, 240, 480, 4335, 3735, ":/dimvaro/instructions.txt",  Default,        Hidden},
    ControlSpec{"Frame6",     Frame,        nullptr,  4800,  720, 2295, 2535, "",                    Default,        Hidden},
    ControlSpec{"Label10",    Label,        "Frame6",  360,  240,  855,  375, "",                    Default,        NoFlags},
    ControlSpec{"Label11",    Label,        "Frame6",  360,  840, 1095,  375, "",                    Default,        NoFlags},
    ControlSpec{"Label12",    Label,        "Frame6",  360, 1320, 1575,  375, "",                    Default,        NoFlags},
    ControlSpec{"Label13",    Label,        "Frame6",  360, 2040, 1695,  375, "",                    Default,        NoFlags},
    ControlSpec{"Picture1",   PictureBox,   nullptr,   720, 4560,  540,  540, ":/dimvaro/logo.svg",  Default,        NoFlags},
    ControlSpec{"Label14",    Label,        nullptr,  1560, 4560, 1095,  255, "Un progetto",         Credit,         NoFlags},
    ControlSpec{"Label15",    Label,        nullptr,  2760, 4560,  855,  255, "Dimvaro",             CreditBoldBlue, NoFlags},
    ControlSpec{"Label16",    Label,        nullptr,  3600, 4560,  255,  255, "–",                   Credit,         NoFlags},
    ControlSpec{"Label17",    Label,        nullptr,  1800, 4800, 2055,  255, "stampe a misura",     CreditBoldRed,  NoFlags},
};

// Each page's writes: those of the three first pages as they always were,
// then those of the controls the page "Da pixel a dpi" brought.
constexpr VisibleFlag firstPage[]{
    {"Frame1", true}, {"Frame2", true}, {"Frame3", true}, {"Command1", true}, {"Command2", false},
    {"Frame4", false}, {"Frame5", false}, {"Text10", false}, {"Text3", true}, {"Text11", false},
    {"Frame7", false}, {"Frame8", false}, {"Command3", false}, {"Frame9", false}, {"Command4", false},
};
constexpr VisibleFlag secondPage[]{
    {"Frame1", false}, {"Frame2", true}, {"Frame3", false}, {"Command1", false}, {"Command2", true},
    {"Frame4", true}, {"Frame5", true}, {"Text10", true}, {"Text3", false}, {"Text11", false},
    {"Frame7", false}, {"Frame8", false}, {"Command3", false}, {"Frame9", false}, {"Command4", true},
};
constexpr VisibleFlag printFormatPage[]{
    {"Frame1", false}, {"Frame2", false}, {"Frame3", false}, {"Command1", false}, {"Command2", false},
    {"Frame4", false}, {"Frame5", false}, {"Text11", false},
    {"Frame7", true}, {"Frame8", true}, {"Command3", true}, {"Frame9", true}, {"Command4", true},
};
constexpr VisibleFlag instructionsPage[]{
    {"Frame1", false}, {"Frame2", false}, {"Frame3", false}, {"Frame4", false},
    {"Command1", false}, {"Frame5", false}, {"Command2", false}, {"Text11", true},
    {"Frame7", false}, {"Frame8", false}, {"Command3", false}, {"Frame9", false}, {"Command4", false},
};

constexpr const char *clearedOnPageChange[]{
    "Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9", "Text10",
    "Text12", "Text13", "Text14", "Text15", "Text16", "Text17",
};

constexpr const char *entries[]{
    "Text1", "Text2", "Text3", "Text6", "Text7", "Text10", "Text12", "Text13", "Text14", "Text15",
};

constexpr const char *tabOrder[]{
    "MultiPage1", "Text2", "Text1", "Text3", "Command1", "Text5", "Text4", "Text6",
    "Text7", "Text10", "Command2", "Text8", "Text9",
    "Text12", "Text13", "Combo1", "Text15", "Text14", "Command3", "Text16", "Text17",
    "Command4", "Picture1", "Text11",
};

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
    {"Picture1",   "Logo di Dimvaro",          nullptr},
    {"Text11",     "Testo delle istruzioni",   nullptr},
};
// clang-format on

} // namespace

std::span<const ControlSpec> controlInventory()
{
    return inventory;
}

QRect pixelRect(const ControlSpec &item)
{
    return {twipsToPixels(item.left), twipsToPixels(item.top), twipsToPixels(item.width),
            twipsToPixels(item.height)};
}

std::span<const VisibleFlag> pageVisibility(int pageIndex)
{
    switch (pageIndex) {
    case 0:
        return firstPage;
    case 1:
        return secondPage;
    case 2:
        return printFormatPage;
    case 3:
        return instructionsPage;
    default:
        return {};
    }
}

std::span<const char *const> boxesClearedOnPageChange()
{
    return clearedOnPageChange;
}

std::span<const char *const> entryBoxes()
{
    return entries;
}

std::span<const char *const> focusOrder()
{
    return tabOrder;
}

std::span<const AccessibleControl> accessibility()
{
    return accessibleControls;
}

} // namespace dimvaro
