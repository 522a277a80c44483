#include "commandline.h"
#include "mainwindow.h"
#include "quitafterfirstpaint.h"
#include "translation.h"
#include "version.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>

namespace {

// Answers a command line that opens no window: help, the version, or a
// usage error.
int answer(const dimvaro::CommandLine &command)
{
    std::FILE *stream = command.outcome == dimvaro::CommandLine::Outcome::Fail ? stderr : stdout;
    std::fputs(command.text.toLocal8Bit().constData(), stream);
    return dimvaro::exitStatus(command.outcome);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (dimvaro::asksForTextOnly(arguments)) {
        // Help and the version need no display.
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
    if (!command.file.isEmpty())
        window.openImage(command.file); // any message shows over the window
    return app.exec();
}
