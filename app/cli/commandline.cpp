// The command line's options, its help in Italian, and what each list of
// arguments asks for.
#include "commandline.h"

#include "dotsperinch.h"
#include "resolutionentry.h"
#include "version.h"

#include <QCommandLineParser>
#include <QLocale>

#include <cmath>

namespace dimvaro {
namespace {

// The names of the options that need no display.
const QStringList helpNames{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")};
const QStringList versionNames{QStringLiteral("v"), QStringLiteral("version")};
const QString infoName = QStringLiteral("info");
const QString setDpiName = QStringLiteral("set-dpi");

// A resolution written with a point, or with the system's decimal
// separator: 300, 300.5, or 300,5 where the comma is the system's. A point
// is always the decimal point, and no grouping separator is read, so that
// 300,5 is no number where the point is the system's and 1.200 is 1.2 where
// the comma is. Within the range a file can be made to declare.
std::optional<double> resolutionOf(const QString &text)
{
    const QString systemDecimal = QLocale::system().decimalPoint();
    const bool systemMark = systemDecimal.size() == 1 && systemDecimal != u"." && !text.contains(u'.');
    const Separators separators{systemMark ? systemDecimal.front() : QChar(u'.'), QChar()};
    const std::optional<double> dotsPerInch = readResolution(text, separators);
    if (!dotsPerInch || !writableResolution(*dotsPerInch))
        return std::nullopt;
    return dotsPerInch;
}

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
    const QCommandLineOption info(
        infoName,
        QStringLiteral("Per ciascun FILE, una riga con nome, larghezza e altezza in pixel, risoluzione "
                       "dichiarata in dpi (vuota se manca) e larghezza e altezza di stampa in cm, "
                       "separati da tabulazioni, con il punto decimale. Non apre la finestra."));
    const QCommandLineOption setDpi(
        setDpiName,
        QStringLiteral("Scrive la risoluzione N, in dpi, in ciascun FILE (JPEG, PNG, TIFF, BMP, WebP, "
                       "PSD, HEIF, AVIF, JPEG XL), senza toccarne i pixel; una riga per file dice che cosa è stato fatto. "
                       "Non apre la finestra."),
        QStringLiteral("N"));
    parser.addOptions({help, version, info, setDpi});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Un'immagine (JPEG, PNG, TIFF, WebP, BMP, GIF, PSD, HEIF, AVIF, JPEG XL): le sue dimensioni "
                       "in pixel e la sua risoluzione riempiono la pagina \"Da pixel a cm\". "
                       "Più file, o una cartella, si aprono nella finestra \"Elenco immagini\". "
                       "Con --info e --set-dpi, uno o più file."),
        QStringLiteral("[FILE]"));

    // The usage line, after an error.
    const auto usage = [&parser] { return u'\n' + parser.helpText().section(u'\n', 0, 0) + u'\n'; };
    const auto fail = [&usage](const QString &why) {
        return CommandLine{CommandLine::Outcome::Fail, {}, why + usage(), {}, 0};
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(help))
        return {CommandLine::Outcome::PrintText, {}, parser.helpText(), {}, 0};
    if (parser.isSet(version)) {
        return {CommandLine::Outcome::PrintText, {}, QStringLiteral(DIMVARO_NAME " " DIMVARO_FILE_VERSION "\n"),
                {}, 0};
    }
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(info) && parser.isSet(setDpi))
        return fail(QStringLiteral("--info e --set-dpi non vanno insieme."));
    if (parser.isSet(info) || parser.isSet(setDpi)) {
        if (files.isEmpty())
            return fail(QStringLiteral("Manca il FILE."));
        if (parser.isSet(info))
            return {CommandLine::Outcome::ListImages, {}, {}, files, 0};
        const QString value = parser.value(setDpi);
        const std::optional<double> dotsPerInch = resolutionOf(value);
        if (!dotsPerInch) {
            return fail(QStringLiteral("La risoluzione «%1» non va bene: serve un numero di dpi maggiore di 0 "
                                       "e al massimo 65535.")
                            .arg(value));
        }
        return {CommandLine::Outcome::SetResolution, {}, {}, files, *dotsPerInch};
    }
    if (files.size() > 1)
        return {CommandLine::Outcome::OpenWindow, {}, {}, files, 0};
    return {CommandLine::Outcome::OpenWindow, files.value(0), {}, {}, 0};
}

bool needsNoDisplay(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == u"--")
            return false; // what follows is files
        for (const QString &name : helpNames + versionNames + QStringList{infoName, setDpiName}) {
            const QString option = QLatin1String(name.size() == 1 ? "-" : "--") + name;
            if (argument == option || argument.startsWith(option + u'='))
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
