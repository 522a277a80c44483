// The program's start: the command line's answer with no window (and no
// display) where it asks for one, otherwise the window, with the image named,
// or the list of the images and folders named.
#include "commandline.h"
#include "filecommands.h"
#include "localeseparators.h"
#include "mainwindow.h"
#include "quitafterfirstpaint.h"
#include "translation.h"
#include "version.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>

namespace {

// Answers a command line that opens no window: help, the version, a usage
// error, or work on image files.
int answer(const dimvaro::CommandLine &command)
{
    using Outcome = dimvaro::CommandLine::Outcome;
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (command.outcome) {
    case Outcome::ListImages:
        return dimvaro::listImages(command.files, dimvaro::imageReaderModule(), out, err);
    case Outcome::SetResolution:
        return dimvaro::setResolution(command.files, command.dotsPerInch, dimvaro::imageWriterModule(), out, err);
    case Outcome::Fail:
        err << command.text;
        break;
    case Outcome::PrintText:
    case Outcome::OpenWindow:
        out << command.text;
        break;
    }
    return dimvaro::exitStatus(command.outcome);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (dimvaro::needsNoDisplay(arguments)) {
        // Help, the version and the work on files need no display.
        QCoreApplication app(argc, argv);
        dimvaro::installItalianQtTexts(app);
        return answer(dimvaro::parseCommandLine(QCoreApplication::arguments()));
    }

    QApplication app(argc, argv); // takes Qt's own options off the command line
    dimvaro::installItalianQtTexts(app);
    const dimvaro::CommandLine command = dimvaro::parseCommandLine(QCoreApplication::arguments());
    if (command.outcome != dimvaro::CommandLine::Outcome::OpenWindow)
        return answer(command);

    // Desktop shells match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(DIMVARO_APP_ID));
    dimvaro::MainWindow window(dimvaro::separatorsOf(QLocale::system()));
    dimvaro::quitAfterFirstPaintWhenAsked(&window); // for the start-up benchmark only
    window.showCentred();
    // Any message shows over the window.
    window.openImages(command.file.isEmpty() ? command.files : QStringList{command.file});
    return app.exec();
}
