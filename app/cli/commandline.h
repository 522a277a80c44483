#pragma once

// Reading the program's arguments: the window, with or without an image,
// help, the version, or work on image files with no window.

#include "labcopy.h"

#include <QString>
#include <QStringList>

namespace dimvaro {

// What the command line asks for:
//     dimvaro [FILE]              the window, with the image FILE loaded
//     dimvaro FILE... / FOLDER    the window and the list of the images named or in FOLDER
//     dimvaro --info FILE...      each image's size and resolution, no window; a FILE
//                                 may be a folder, whose images are listed
//     dimvaro --set-dpi N FILE... N dpi written into each image (of a folder too), no window
//     dimvaro --crop FORMAT [--top] [--out DIR] FILE...
//                                 a copy of each image cut to the format, for a print lab
//     dimvaro --pad FORMAT [--out DIR] FILE...
//                                 a copy of each whole image with white edges to the format
//     dimvaro --help              usage, on standard output
//     dimvaro --version           "Dimvaro 1.00", on standard output
// An unknown option, no FILE for --info, --set-dpi, --crop or --pad, two of
// them, an N that is no resolution, a FORMAT that is no format, --top
// without --crop or --out without --crop or --pad is a usage error.
struct CommandLine
{
    enum class Outcome {
        OpenWindow, // with file, when one is given, or with files, when several are
        PrintText,  // text on standard output, exit status 0
        Fail,       // text on standard error, exit status 2
        ListImages, // --info: files
        SetResolution, // --set-dpi: dotsPerInch into files
        CopyForLab,    // --crop, --pad: a copy of each of files, as labCopy says
    };
    Outcome outcome = Outcome::OpenWindow;
    QString file;
    QString text;
    QStringList files;
    double dotsPerInch = 0;
    // For CopyForLab: the format, the shape, where a cut lies and the folder
    // the copies go into; the path is each file's.
    LabCopyRequest labCopy;
};

// A print format named on the command line: a name from the list of
// formats, whatever its case and with x for × ("a4", "20x30"), or
// WIDTHxHEIGHT in centimetres, each with a point or with the system's
// decimal separator ("21x29.7", "21x29,7" where the comma is the
// system's), above 0 and at most 1000. Empty when it is neither.
std::optional<CopyFormat> copyFormatNamed(const QString &text);

// Reads the arguments, the program's name first; no display is needed for
// it. Options come anywhere before "--", after which every argument is a
// FILE. A word after one '-' is one option ("-negativo.png" is not eleven).
// Qt's own options for the window (-platform, -style, ...) are accepted and
// left to QApplication. N is read with a point as its decimal separator, or
// with the system's. Qt's texts in the help and the errors follow the
// translation installed; an unknown option that is likely a file's name
// (one that is there, or a word after one '-') gets a second line saying how
// to name such a file.
CommandLine parseCommandLine(const QStringList &arguments);

// The exit status of a command line that opens no window and works on no
// file.
int exitStatus(CommandLine::Outcome outcome);

} // namespace dimvaro
