#pragma once

#include <QString>
#include <QStringList>

namespace dimvaro {

// What the command line asks for:
//     dimvaro [FILE]        the window, with the image FILE loaded
//     dimvaro --help        usage, on standard output
//     dimvaro --version     "Dimvaro 1.00", on standard output
// An unknown option or more than one FILE is a usage error.
struct CommandLine
{
    enum class Outcome {
        OpenWindow, // with file, when one is given
        PrintText,  // text on standard output, exit status 0
        Fail,       // text on standard error, exit status 2
    };
    Outcome outcome = Outcome::OpenWindow;
    QString file;
    QString text;
};

// Reads the arguments, the program's name first. Qt's texts in the help and
// the errors follow the translation installed.
CommandLine parseCommandLine(const QStringList &arguments);

// Whether the arguments ask for help or the version: these need no display,
// so the program answers them without opening one.
bool asksForTextOnly(const QStringList &arguments);

// The exit status of a command line that opens no window.
int exitStatus(CommandLine::Outcome outcome);

} // namespace dimvaro
