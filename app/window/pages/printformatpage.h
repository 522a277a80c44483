#pragma once

// The page "Da pixel a dpi": an image's size in pixels and a print format
// give the resolutions it prints at, whole in the format and covering it,
// with a word on the quality and the margin left or the part cut off. An
// image opened fills its pixel boxes, and the resolution at which the whole
// image fits can be written into the file.

#include "labcopy.h"
#include "page.h"
#include "printformat.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dimvaro {

class PrintFormatPage : public ImagePage
{
    Q_OBJECT

public:
    // Makes the page's controls on the window; it shows the write command.
    PrintFormatPage(QWidget *window, Separators separators, const Dialogs &dialogs, QWidget *writeCommand);

    QWidget *firstControl() const override;
    void clear() override;

    // The image's height and width; a format chosen is turned to the image,
    // and with the print's sizes there the command runs at once.
    void showImage(const ImageHeader &image) override;
    QString heightText() const override;
    QString widthText() const override;
    // The resolution at which the whole image fits, in whole dots per inch
    // rounded up.
    std::optional<double> resolutionToWrite() const override;
    // "102,63 dpi arrotondati per eccesso a 103, ...", when the resolution
    // shown is not whole.
    QString roundingNote() const override;
    QString notReadyReason() const override;

    // Chooses the print size the next image is judged for, as the list of
    // images judges it: a format of the list by its index, or for 0
    // (Personalizzato) the sides given, in centimetres, as they lie on it.
    void choosePrintSize(int formatIndex, double widthCm, double heightCm);
    // The print's format once its resolutions are shown: its sides as the
    // boxes hold them (the width across the image, as the resolutions were
    // worked out), with the list's name for a format chosen from it; none
    // before.
    std::optional<CopyFormat> copyFormat() const;

protected:
    void runCommand() override;

private:
    void onFormatChosen(int index);
    void onPrintSizeEdited();
    void turnFormatToImage();
    void clearResults();
    // A format's side as the boxes show it: "21", "29,7".
    QString centimetresText(int millimetres) const;

    QLineEdit *const m_height;      // Text12
    QLineEdit *const m_width;       // Text13
    QComboBox *const m_formats;     // Combo1
    QLineEdit *const m_printHeight; // Text15
    QLineEdit *const m_printWidth;  // Text14
    QLineEdit *const m_fit;         // Text16: the whole image in the format
    QLineEdit *const m_cover;       // Text17: the format all covered
    QLabel *const m_fitVerdict;     // Label25
    QLabel *const m_coverVerdict;   // Label26
    QPushButton *const m_command;   // Command3
    // What the result boxes show, as numbers; empty while they are empty.
    std::optional<PrintFit> m_fitShown;
};

} // namespace dimvaro
