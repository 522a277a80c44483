// The program's start: the arguments are read before anything needs a
// display, and answered without one where they ask for no window; otherwise
// the window, with the image named or the list of the images and folders
// named, or a message saying that no screen is there to show it on.
#include "commandline.h"
#include "filecommands.h"
#include "interrupts.h"
#include "localeseparators.h"
#include "mainwindow.h"
#include "quitafterfirstpaint.h"
#include "translation.h"
#include "version.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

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
        dimvaro::noteInterrupts();
        return dimvaro::listImages(command.files, *dimvaro::imageModule(), out, err,
                                   dimvaro::interruptingSignal);
    case Outcome::SetResolution:
        dimvaro::noteInterrupts();
        return dimvaro::setResolution(command.files, command.dotsPerInch, *dimvaro::imageModule(), out, err,
                                      dimvaro::interruptingSignal);
    case Outcome::CopyForLab:
        dimvaro::noteInterrupts();
        return dimvaro::copyForLab(command.files, command.labCopy, *dimvaro::imageModule(), out, err,
                                   dimvaro::interruptingSignal);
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

// Whether the window has a screen to go on, as far as can be told before Qt
// tries: an X or Wayland display named, another platform asked for, or a
// system whose screen needs no naming.
bool screenNamed(const QStringList &arguments)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    }
    for (const QString &argument : arguments.mid(1)) {
        if (argument == u"--")
            break;
        for (const QString &option : {u"-platform"_qs, u"--platform"_qs}) {
            if (argument == option || argument.startsWith(option + u'='))
                return true;
        }
    }
    return false;
#else
    Q_UNUSED(arguments);
    return true;
#endif
}

void sayNoWindow(const char *why)
{
    std::fprintf(stderr, "Impossibile aprire la finestra: %s.\n", why);
    std::fflush(stderr);
}

// Qt ends the program when the display it was given does not answer: the
// window's message says so instead, with exit status 1.
QtMessageHandler qtHandler = nullptr;
void noScreenAnswers(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        sayNoWindow("nessuno schermo risponde");
        std::_Exit(1);
    }
    if (qtHandler)
        qtHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    {
        // The arguments, read with no display. Qt's Italian texts are
        // loaded only for an answer given here (help, a usage error), which
        // may quote them: the window loads them after its first frame.
        QCoreApplication reading(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        if (dimvaro::parseCommandLine(arguments).outcome != dimvaro::CommandLine::Outcome::OpenWindow) {
            dimvaro::installItalianQtTexts(reading);
            return answer(dimvaro::parseCommandLine(arguments));
        }
        if (!screenNamed(arguments)) {
            sayNoWindow("nessuno schermo disponibile (DISPLAY o WAYLAND_DISPLAY non è impostato)");
            return 1;
        }
    }

    qtHandler = qInstallMessageHandler(noScreenAnswers);
    QApplication app(argc, argv); // takes Qt's own options off the command line
    qInstallMessageHandler(qtHandler);
    const dimvaro::CommandLine command = dimvaro::parseCommandLine(QCoreApplication::arguments());
    if (command.outcome != dimvaro::CommandLine::Outcome::OpenWindow)
        return answer(command);

    // Desktop shells match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(DIMVARO_APP_ID));
    dimvaro::MainWindow window(dimvaro::separatorsOf(QLocale::system()));
    dimvaro::installItalianQtTextsAfterFirstPaint(&window);
    dimvaro::quitAfterFirstPaintWhenAsked(&window); // for the start-up benchmark only
    window.showCentred();
    // Any message shows over the window.
    window.openImages(command.file.isEmpty() ? command.files : QStringList{command.file});
    return app.exec();
}
