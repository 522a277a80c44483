// The command line's options, its help in Italian, and what each list of
// arguments asks for.
#include "commandline.h"

#include "dotsperinch.h"
#include "printformat.h"
#include "resolutionentry.h"
#include "version.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace dimvaro {
namespace {

// A resolution written with a point, or with the system's decimal
// separator: 300, 300.5, or 300,5 where the comma is the system's. A point
// is always the decimal point, and no grouping separator is read, so that
// 300,5 is no number where the point is the system's and 1.200 is 1.2 where
// the comma is. Within the range a file can be made to declare.
std::optional<double> positiveNumberOf(const QString &text)
{
    const QString systemDecimal = QLocale::system().decimalPoint();
    // systemMark is true only when the system's decimal separator is one character other than a
    // point and the text holds no point. So "300.5" is read with a point even where the comma is
    // the system's, and "300,5" is read with the comma only there.
    const bool systemMark = systemDecimal.size() == 1 && systemDecimal != u"." && !text.contains(u'.');
    // The grouping separator is left as a null QChar, so readResolution is given no separator to
    // skip between digits.
    const Separators separators{systemMark ? systemDecimal.front() : QChar(u'.'), QChar()};
    return readResolution(text, separators);
}

std::optional<double> resolutionOf(const QString &text)
{
    // Text that reads as a number is also refused here when writableResolution rejects it. The
    // caller gives both cases the same error message.
    const std::optional<double> dotsPerInch = positiveNumberOf(text);
    if (!dotsPerInch || !writableResolution(*dotsPerInch))
        return std::nullopt;
    return dotsPerInch;
}

// Qt's own options for a program with a window, which QApplication takes
// off the command line: accepted here and left to it, out of the help.
QList<QCommandLineOption> qtWindowOptions()
{
    QList<QCommandLineOption> options;
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
                             "title", "icon", "name", "style", "stylesheet"}) {
        // These options take a value, so the parser also consumes the next argument. In "-style
        // fusion", "fusion" is not taken for a FILE.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        // HiddenFromHelp keeps these options out of helpText(), both in --help and in the usage
        // line printed after an error.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    }
    // These options take no value, so the argument after them is still read as an option or a
    // FILE.
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    }
    return options;
}

// The message for unknown options, in the words of Qt's Italian translation.
QString unknownOptionsMessage(const QStringList &unknown)
{
    // With one name this gives "Opzione sconosciuta 'x'.". With several it gives "Opzioni
    // sconosciute: a, b.", with the names in the order the parser listed them.
    if (unknown.size() == 1)
        return QStringLiteral("Opzione sconosciuta '%1'.").arg(unknown.front());
    return QStringLiteral("Opzioni sconosciute: %1.").arg(unknown.join(QLatin1String(", ")));
}

// The first argument, among the options, that was taken for an unknown
// option while it is likely a file's name: it names a file that is there,
// or it starts with one '-' and goes on for more than a letter. Empty when
// there is none.
QString fileTakenForAnOption(const QStringList &arguments, const QStringList &unknown)
{
    // mid(1) skips the program's name.
    for (const QString &argument : arguments.mid(1)) {
        // After "--" every argument is a FILE and no unknown option can come from it, so the
        // search ends.
        if (argument == u"--")
            break;
        // Plain words and a lone "-" are never options, so they are skipped.
        if (!argument.startsWith(u'-') || argument == u"-")
            continue;
        const bool longForm = argument.startsWith(u"--");
        // The leading dashes are dropped, and so is anything from '=' on. So "--foto=1.jpg" is
        // compared as "foto", which is how the parser names it among the unknown options.
        const QString name = argument.mid(longForm ? 2 : 1).section(u'=', 0, 0);
        if (!unknown.contains(name))
            continue;
        // The existence test uses the argument as typed. So "-negativo.png" is returned even if no
        // such file exists, because its name has more than one letter, while "-x" is returned only
        // when a file "-x" exists.
        if (QFileInfo::exists(argument) || (!longForm && name.size() > 1))
            return argument;
    }
    return {};
}

} // namespace

std::optional<CopyFormat> copyFormatNamed(const QString &text)
{
    // '×' and 'X' become 'x', so "20X30", "20×30" and "20x30" are read alike.
    QString name = text.trimmed();
    name.replace(u'×', u'x');
    name.replace(u'X', u'x');
    for (const PrintFormat &format : printFormats()) {
        // Custom formats have no name to match, so they are skipped.
        if (format.isCustom())
            continue;
        QString listed = format.name.toString();
        // The listed name gets the same '×' to 'x' replacement, so the case-insensitive comparison
        // matches "a4" to "A4" and "13x18" to "13×18".
        listed.replace(u'×', u'x');
        if (name.compare(listed, Qt::CaseInsensitive) == 0)
            return CopyFormat{format.widthMm / 10.0, format.heightMm / 10.0, format.name.toString()};
    }
    // "21x29.7" splits into "21" and "29.7". "21x29x7", or text with no x, does not give two sides
    // and is refused.
    const QStringList sides = name.split(u'x');
    if (sides.size() != 2)
        return std::nullopt;
    const auto width = positiveNumberOf(sides[0].trimmed());
    const auto height = positiveNumberOf(sides[1].trimmed());
    // Each side goes through positiveNumberOf, so "21x29,7" is accepted where the comma is the
    // system's. A side above 1000 cm is refused. A WIDTHxHEIGHT format is returned with an empty
    // name.
    if (!width || !height || *width > 1000 || *height > 1000)
        return std::nullopt;
    return CopyFormat{*width, *height, QString()};
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    // A default CommandLine means OpenWindow with no file.
    if (arguments.size() <= 1)
        return {}; // started from a menu: nothing to read
    QCommandLineParser parser;
    // "-negativo.png" is one unknown option, not a run of one-letter ones.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Calcola le dimensioni di stampa delle immagini, in centimetri o in pixel."));
    // Qt's own help option describes itself in English whatever the
    // translation: these say the same in Italian.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Mostra questo aiuto."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Mostra la versione."));
    const QCommandLineOption info(
        QStringLiteral("info"),
        QStringLiteral("Per ciascun FILE, una riga con nome, larghezza e altezza in pixel, risoluzione "
                       "dichiarata in dpi (vuota se manca) e larghezza e altezza di stampa in cm, "
                       "separati da tabulazioni, con il punto decimale. Non apre la finestra."));
    // The value name "N" makes --set-dpi take a value. If it is given without one, the parser
    // fails and its own error text is used.
    const QCommandLineOption setDpi(
        QStringLiteral("set-dpi"),
        QStringLiteral("Scrive la risoluzione N, in dpi, in ciascun FILE (JPEG, PNG, TIFF, BMP, WebP, "
                       "PSD, HEIF, AVIF, JPEG XL), senza toccarne i pixel; una riga per file dice che cosa è stato fatto. "
                       "Non apre la finestra."),
        QStringLiteral("N"));
    const QCommandLineOption crop(
        QStringLiteral("crop"),
        QStringLiteral("Per ciascun FILE fa una copia per la stampa tagliata al FORMATO (A4, 20x30, 13x18... "
                       "o LARGHEZZAxALTEZZA in cm, come 21x29.7), girato come l'immagine, alla risoluzione che "
                       "la stampa a quella misura; i JPEG senza perdita. La copia va accanto al file, con il "
                       "formato nel nome (foto_20x30.jpg), e non sostituisce nessun file. Non apre la finestra."),
        QStringLiteral("FORMATO"));
    const QCommandLineOption pad(
        QStringLiteral("pad"),
        QStringLiteral("Come --crop, ma con l'immagine intera al centro e bordi bianchi fino alle proporzioni "
                       "del FORMATO (ricodificata)."),
        QStringLiteral("FORMATO"));
    const QCommandLineOption top(QStringLiteral("top"),
                                 QStringLiteral("Con --crop, taglia lasciando la parte in alto dell'immagine "
                                                "(per i ritratti) invece di quella al centro."));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Con --crop o --pad, mette le copie nella CARTELLA invece che "
                                                "accanto ai file."),
                                 QStringLiteral("CARTELLA"));
    parser.addOptions({help, version, info, setDpi, crop, pad, top, out});
    // Qt's window options are added after the program's own, so the parser accepts them instead of
    // reporting them as unknown.
    parser.addOptions(qtWindowOptions());
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Un'immagine (JPEG, PNG, TIFF, WebP, BMP, GIF, PSD, HEIF, AVIF, JPEG XL): le sue dimensioni "
                       "in pixel e la sua risoluzione riempiono la pagina \"Da pixel a cm\". "
                       "Più file, o una cartella, si aprono nella finestra \"Elenco immagini\". "
                       "Con --info, --set-dpi, --crop e --pad, uno o più file; con --info e --set-dpi anche "
                       "le immagini di ogni cartella e delle sue sottocartelle. Dopo -- ogni argomento è un "
                       "FILE, anche se inizia con '-'."),
        QStringLiteral("[FILE...]")); // one or more

    // The usage line, after an error.
    const auto usage = [&parser] { return u'\n' + parser.helpText().section(u'\n', 0, 0) + u'\n'; };
    // The aggregate follows the field order outcome, file, text, files, dotsPerInch, labCopy. The
    // message plus the usage line goes into text.
    const auto fail = [&usage](const QString &why) {
        return CommandLine{CommandLine::Outcome::Fail, {}, why + usage(), {}, 0, {}};
    };
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // A parse failure that involves no unknown option, such as --crop with no FORMAT, gets
        // Qt's own error text.
        if (unknown.isEmpty())
            return fail(parser.errorText());
        QString message = unknownOptionsMessage(unknown);
        const QString file = fileTakenForAnOption(arguments, unknown);
        // The hint quotes the argument as typed, for example "'./-negativo.png'".
        if (!file.isEmpty()) {
            message += QStringLiteral("\nPer un file il cui nome inizia con '-' usate '--' prima dei nomi, "
                                      "oppure './%1'.")
                           .arg(file);
        }
        return fail(message);
    }
    // --help is checked before --version and before every check on commands. So "--help --info"
    // prints the help, with no error.
    if (parser.isSet(help))
        return {CommandLine::Outcome::PrintText, {}, parser.helpText(), {}, 0, {}};
    if (parser.isSet(version)) {
        return {CommandLine::Outcome::PrintText, {}, QStringLiteral(DIMVARO_NAME " " DIMVARO_FILE_VERSION "\n"),
                {}, 0, {}};
    }
    const QStringList files = parser.positionalArguments();
    QStringList commands;
    // The commands are collected in this fixed order, each under its long name, for example
    // "--set-dpi".
    for (const QCommandLineOption *command : {&info, &setDpi, &crop, &pad}) {
        if (parser.isSet(*command))
            commands << u"--"_qs + command->names().constFirst();
    }
    // Only the first two found are named: "--info --pad --crop" gives "--info e --crop non vanno
    // insieme.".
    if (commands.size() > 1)
        return fail(QStringLiteral("%1 e %2 non vanno insieme.").arg(commands[0], commands[1]));
    if (parser.isSet(top) && !parser.isSet(crop))
        return fail(QStringLiteral("--top va con --crop."));
    if (parser.isSet(out) && !parser.isSet(crop) && !parser.isSet(pad))
        return fail(QStringLiteral("--out va con --crop o --pad."));
    // Since at most one command is set at this point, checking --crop and --pad before --info
    // changes no result.
    if (parser.isSet(crop) || parser.isSet(pad)) {
        if (files.isEmpty())
            return fail(QStringLiteral("Manca il FILE."));
        // --pad is read only when --crop is not set, since the two cannot both be set here.
        const QString value = parser.value(parser.isSet(crop) ? crop : pad);
        const std::optional<CopyFormat> format = copyFormatNamed(value);
        if (!format) {
            return fail(QStringLiteral("Il formato «%1» non va bene: serve un formato dell'elenco (A4, 20x30, "
                                       "13x18...) o LARGHEZZAxALTEZZA in cm, come 21x29.7.")
                            .arg(value));
        }
        // labCopy.path is left unset. The folder is empty when --out is not given, because
        // parser.value returns an empty string for an option that is not set.
        CommandLine command{CommandLine::Outcome::CopyForLab, {}, {}, files, 0, {}};
        command.labCopy.format = *format;
        command.labCopy.shape = parser.isSet(crop) ? CopyShape::Cut : CopyShape::WhiteEdges;
        command.labCopy.position.anchor = parser.isSet(top) ? FrameAnchor::Top : FrameAnchor::Centre;
        command.labCopy.folder = parser.value(out);
        return command;
    }
    if (parser.isSet(info) || parser.isSet(setDpi)) {
        if (files.isEmpty())
            return fail(QStringLiteral("Manca il FILE."));
        // --info needs no value; only --set-dpi reads N.
        if (parser.isSet(info))
            return {CommandLine::Outcome::ListImages, {}, {}, files, 0, {}};
        const QString value = parser.value(setDpi);
        // The message below quotes the value exactly as typed, not the number that was read.
        const std::optional<double> dotsPerInch = resolutionOf(value);
        if (!dotsPerInch) {
            return fail(QStringLiteral("La risoluzione «%1» non va bene: serve un numero di dpi maggiore di 0 "
                                       "e al massimo 65535.")
                            .arg(value));
        }
        return {CommandLine::Outcome::SetResolution, {}, {}, files, *dotsPerInch, {}};
    }
    // Several FILEs go to the list window through files, and file stays empty.
    if (files.size() > 1)
        return {CommandLine::Outcome::OpenWindow, {}, {}, files, 0, {}};
    // With no FILE, files.value(0) is an empty string. A single FILE, even a folder, goes into
    // file.
    return {CommandLine::Outcome::OpenWindow, files.value(0), {}, {}, 0, {}};
}

int exitStatus(CommandLine::Outcome outcome)
{
    // Only Fail gives 2. PrintText, and any other outcome passed in, gives 0.
    return outcome == CommandLine::Outcome::Fail ? 2 : 0;
}

} // namespace dimvaro
