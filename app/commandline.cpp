#include "commandline.h"

#include "version.h"

#include <QCommandLineParser>

namespace dimvaro {
namespace {

// The names of the options that ask for text only.
const QStringList helpNames{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")};
const QStringList versionNames{QStringLiteral("v"), QStringLiteral("version")};

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return {}; // started from a menu: nothing to read
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Calcola le dimensioni di stampa delle immagini, in centimetri o in pixel."));
    // Qt's own help option describes itself in English whatever the
    // translation: these say the same in Italian.
    const QCommandLineOption help(helpNames, QStringLiteral("Mostra questo aiuto."));
    const QCommandLineOption version(versionNames, QStringLiteral("Mostra la versione."));
    parser.addOptions({help, version});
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
        for (const QString &name : helpNames + versionNames) {
            if (argument == QLatin1String(name.size() == 1 ? "-" : "--") + name)
                return true;
        }
    }
    return false;
}

int exitStatus(CommandLine::Outcome outcome)
{
    return outcome == CommandLine::Outcome::Fail ? 2 : 0;
}

} // namespace dimvaro
