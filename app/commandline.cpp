#include "commandline.h"

#include "version.h"

#include <QCommandLineParser>

namespace dimvaro {
namespace {

// The help and version options, as they are written.
const QStringList textOnlyArguments{QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("-?"),
                                    QStringLiteral("-v"), QStringLiteral("--version")};

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return {}; // started from a menu: nothing to read
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Calcola le dimensioni di stampa delle immagini, in centimetri o in pixel."));
    // Qt's own help option describes itself in English whatever the
    // translation: this one says the same in Italian.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Mostra questo aiuto."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Un'immagine (JPEG, PNG, TIFF, WebP, BMP, GIF, PSD): le sue dimensioni "
                       "in pixel e la sua risoluzione riempiono la pagina \"Da pixel a cm\"."),
        QStringLiteral("[FILE]"));

    // The usage line, after an error.
    const auto usage = [&parser] { return u'\n' + parser.helpText().section(u'\n', 0, 0) + u'\n'; };
    if (!parser.parse(arguments))
        return {CommandLine::Outcome::Fail, {}, parser.errorText() + usage()};
    if (parser.isSet(help))
        return {CommandLine::Outcome::PrintText, {}, parser.helpText()};
    if (parser.isSet(version)) {
        return {CommandLine::Outcome::PrintText, {},
                QStringLiteral(DIMVARO_NAME " " DIMVARO_FILE_VERSION "\n")};
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return {CommandLine::Outcome::Fail, {},
                QStringLiteral("Un solo FILE alla volta.") + usage()};
    }
    return {CommandLine::Outcome::OpenWindow, files.value(0), {}};
}

bool asksForTextOnly(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == u"--")
            return false; // what follows is files
        if (textOnlyArguments.contains(argument))
            return true;
    }
    return false;
}

int exitStatus(CommandLine::Outcome outcome)
{
    return outcome == CommandLine::Outcome::Fail ? 2 : 0;
}

} // namespace dimvaro
