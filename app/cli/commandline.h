#pragma once

// Reading the program's arguments: the window, with or without an image,
// help, the version, or work on image files with no window.

#include <QString>
#include <QStringList>

namespace dimvaro {

// What the command line asks for:
//     dimvaro [FILE]              the window, with the image FILE loaded
//     dimvaro FILE... / FOLDER    the window and the list of the images named or in FOLDER
//     dimvaro --info FILE...      each image's size and resolution, no window; a FILE
//                                 may be a folder, whose images are listed
//     dimvaro --set-dpi N FILE... N dpi written into each image (of a folder too), no window
//     dimvaro --help              usage, on standard output
//     dimvaro --version           "Dimvaro 1.00", on standard output
// An unknown option, no FILE for --info or --set-dpi, both of them, or an N
// that is no resolution is a usage error.
struct CommandLine
{
    enum class Outcome {
        OpenWindow, // with file, when one is given, or with files, when several are
        PrintText,  // text on standard output, exit status 0
        Fail,       // text on standard error, exit status 2
        ListImages, // --info: files
        SetResolution, // --set-dpi: dotsPerInch into files
    };
    Outcome outcome = Outcome::OpenWindow;
    QString file;
    QString text;
    QStringList files;
    double dotsPerInch = 0;
};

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
