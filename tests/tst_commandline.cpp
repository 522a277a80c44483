// The command line: what each list of arguments asks for, the message it
// gets and the exit status, read by the parser and through the program
// itself, with and without a display.

#include "commandline.h"
#include "quitafterfirstpaint.h"
#include "translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QTest>

using namespace dimvaro;

namespace {

// The usage line, which names the program as it was started.
QString usageLine()
{
    // The expected line takes the running process's own first argument, not the "dimvaro" each row
    // hands to parseCommandLine, so the parser's usage line is checked against the name the
    // process was started with.
    return u"Utilizzo: %1 [opzioni] [FILE...]"_qs.arg(QCoreApplication::arguments().constFirst());
}

} // namespace

// Three data-driven checks: parsing compares every field parseCommandLine returns, copyForLab the
// request for copies cut or padded to a print format, and executable runs the built program as a
// child process and reads its exit code and both output streams.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parsing_data();
    void parsing();
    void copyForLab_data();
    void copyForLab();
    void executable_data();
    void executable();
};

// QtTest runs this before any test function and its data, so the Italian texts are in place when
// the rows' expected messages are compared; a failed install fails the whole case.
void TestCommandLine::initTestCase()
{
    // As the program does before it reads its arguments.
    QVERIFY(installItalianQtTexts(*qApp));
}

void TestCommandLine::parsing_data()
{
    // One row per command line: the outcome chosen, the start of its text, the exit status that
    // outcome maps to, and the single file, the file list and the resolution that are kept.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message"); // the text's first lines, for help, the version and errors
    QTest::addColumn<int>("status");      // of a command line that works on no file
    // Set only when the window is asked for with exactly one file; with two or more the names go
    // to files and this stays empty, as the rows below show.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("files");
    // 0.0 on every row whose outcome is not SetResolution.
    QTest::addColumn<double>("dotsPerInch");

    // Outcomes are kept as int because the column is an int; parsing converts the parser's outcome
    // the same way before comparing.
    const int open = int(CommandLine::Outcome::OpenWindow);
    const int print = int(CommandLine::Outcome::PrintText);
    const int fail = int(CommandLine::Outcome::Fail);
    const int list = int(CommandLine::Outcome::ListImages);
    const int set = int(CommandLine::Outcome::SetResolution);
    const QString usage = usageLine();
    // %1 is filled per row with the value exactly as typed, so "-300" or "1.300,5" appear in the
    // message unchanged.
    const QString badResolution = u"La risoluzione «%1» non va bene: serve un numero di dpi maggiore di 0 e al massimo 65535."_qs;
    // The expected list for rows that open one file, print, or fail: a failure keeps no files.
    const QStringList none;
    const QStringList one{"a.png"};
    const QStringList two{"a.png", "b.jpg"};

    // The window.
    QTest::newRow("nothing") << QStringList{"dimvaro"} << open << "" << 0 << "" << none << 0.0;
    // One file alone goes to file while files stays empty; the two-file row below is the other way
    // round.
    QTest::newRow("a file") << QStringList{"dimvaro", "foto.png"} << open << "" << 0 << "foto.png" << none << 0.0;
    // After "--" nothing is read as an option, so a name starting with '-', or even "--help",
    // becomes the file.
    QTest::newRow("a file named like an option") << QStringList{"dimvaro", "--", "-foto.png"} << open << "" << 0 << "-foto.png" << none << 0.0;
    QTest::newRow("help as a file name") << QStringList{"dimvaro", "--", "--help"} << open << "" << 0 << "--help" << none << 0.0;
    QTest::newRow("two files, for the list") << QStringList{"dimvaro", "a.png", "b.jpg"} << open << "" << 0 << "" << two << 0.0;

    // Help and the version.
    QTest::newRow("help") << QStringList{"dimvaro", "--help"} << print << usage << 0 << "" << none << 0.0;
    // The short form prints the same text as --help.
    QTest::newRow("short help") << QStringList{"dimvaro", "-h"} << print << usage << 0 << "" << none << 0.0;
    // Help wins over a file given before it, and the file is not kept.
    QTest::newRow("help after a file") << QStringList{"dimvaro", "foto.png", "--help"} << print << usage << 0 << "" << none << 0.0;
    // Only the first line of the printed text is compared, so this row checks just "Dimvaro 1.00".
    QTest::newRow("version") << QStringList{"dimvaro", "--version"} << print << "Dimvaro 1.00" << 0 << "" << none << 0.0;
    QTest::newRow("short version") << QStringList{"dimvaro", "-v"} << print << "Dimvaro 1.00" << 0 << "" << none << 0.0;

    // Options that are not there.
    QTest::newRow("an unknown option") << QStringList{"dimvaro", "--grande"} << fail << "Opzione sconosciuta 'grande'." << 2 << "" << none << 0.0;
    // One unknown short option fails the whole line even with a file after it; status is 2, as for
    // every Fail row.
    QTest::newRow("an unknown short option") << QStringList{"dimvaro", "-x", "a.png"} << fail << "Opzione sconosciuta 'x'." << 2 << "" << none << 0.0;
    // Two unknown options give one message naming both, in the order typed.
    QTest::newRow("two unknown options") << QStringList{"dimvaro", "--grande", "--piccola", "a.png"} << fail << "Opzioni sconosciute: grande, piccola." << 2 << "" << none << 0.0;
    // --info does not soften an unknown option: the row fails instead of listing a.png.
    QTest::newRow("an unknown option beside --info") << QStringList{"dimvaro", "--info", "--grande", "a.png"} << fail << "Opzione sconosciuta 'grande'." << 2 << "" << none << 0.0;

    // A word after one '-' is one option, likely a file's name: how to
    // name such a file follows.
    const QString dashHint = u"\nPer un file il cui nome inizia con '-' usate '--' prima dei nomi, oppure './%1'."_qs;
    // The hint makes the message two lines, so parsing compares the first two lines of the text;
    // %1 gets the argument with its leading dash, as it would be retyped.
    QTest::newRow("a file named with a dash") << QStringList{"dimvaro", "--info", "-negativo.png"} << fail << "Opzione sconosciuta 'negativo.png'." + dashHint.arg(u"-negativo.png") << 2 << "" << none << 0.0;
    // "-xyz" is reported as the single option 'xyz', not three letters, and gets the same hint.
    QTest::newRow("letters after one dash") << QStringList{"dimvaro", "-xyz", "a.png"} << fail << "Opzione sconosciuta 'xyz'." + dashHint.arg(u"-xyz") << 2 << "" << none << 0.0;
    // Names before and after "--" are kept in order, and "-negativo.png" and "--help" after it
    // count as files, not options.
    QTest::newRow("files after --") << QStringList{"dimvaro", "--info", "a.png", "--", "-negativo.png", "--help"} << list << "" << 0 << "" << QStringList{"a.png", "-negativo.png", "--help"} << 0.0;
    // Qt's own options for the window are left to it.
    QTest::newRow("Qt's options") << QStringList{"dimvaro", "-style", "fusion", "--platform=offscreen", "-reverse", "foto.png"} << open << "" << 0 << "foto.png" << none << 0.0;

    // --info.
    QTest::newRow("info") << QStringList{"dimvaro", "--info", "a.png", "b.jpg"} << list << "" << 0 << "" << two << 0.0;
    // Where --info stands among the names does not matter.
    QTest::newRow("info, files first") << QStringList{"dimvaro", "a.png", "b.jpg", "--info"} << list << "" << 0 << "" << two << 0.0;
    // --info needs at least one file; without one it fails with status 2.
    QTest::newRow("info, no file") << QStringList{"dimvaro", "--info"} << fail << "Manca il FILE." << 2 << "" << none << 0.0;
    // The two modes refuse each other whatever files follow.
    QTest::newRow("info and set-dpi") << QStringList{"dimvaro", "--info", "--set-dpi", "300", "a.png"} << fail << "--info e --set-dpi non vanno insieme." << 2 << "" << none << 0.0;

    // --set-dpi N: a number above 0 and at most 65535, with a point, or
    // with the system's decimal comma.
    QTest::newRow("set-dpi") << QStringList{"dimvaro", "--set-dpi", "300", "a.png", "b.jpg"} << set << "" << 0 << "" << two << 300.0;
    // The value may also follow the option after '='.
    QTest::newRow("set-dpi=") << QStringList{"dimvaro", "--set-dpi=72", "a.png"} << set << "" << 0 << "" << one << 72.0;
    QTest::newRow("set-dpi, a point") << QStringList{"dimvaro", "--set-dpi", "300.5", "a.png"} << set << "" << 0 << "" << one << 300.5;
    // 65535 itself is accepted and 65535.01 below is refused, so the upper bound is inclusive;
    // 0.01 passes while 0 is refused, so the lower one is exclusive.
    QTest::newRow("set-dpi, the largest") << QStringList{"dimvaro", "--set-dpi", "65535", "a.png"} << set << "" << 0 << "" << one << 65535.0;
    QTest::newRow("set-dpi, the smallest") << QStringList{"dimvaro", "--set-dpi", "0.01", "a.png"} << set << "" << 0 << "" << one << 0.01;
    QTest::newRow("set-dpi, just too large") << QStringList{"dimvaro", "--set-dpi", "65535.01", "a.png"} << fail << badResolution.arg(u"65535.01") << 2 << "" << none << 0.0;
    QTest::newRow("set-dpi, too large") << QStringList{"dimvaro", "--set-dpi", "70000", "a.png"} << fail << badResolution.arg(u"70000") << 2 << "" << none << 0.0;
    QTest::newRow("set-dpi, zero") << QStringList{"dimvaro", "--set-dpi", "0", "a.png"} << fail << badResolution.arg(u"0") << 2 << "" << none << 0.0;
    // The '=' form carries the negative value, which the message quotes as "-300".
    QTest::newRow("set-dpi, negative") << QStringList{"dimvaro", "--set-dpi=-300", "a.png"} << fail << badResolution.arg(u"-300") << 2 << "" << none << 0.0;
    QTest::newRow("set-dpi, no number") << QStringList{"dimvaro", "--set-dpi", "abc", "a.png"} << fail << badResolution.arg(u"abc") << 2 << "" << none << 0.0;
    // "nan" and "inf" are refused with the same message as any other bad value.
    QTest::newRow("set-dpi, not a number") << QStringList{"dimvaro", "--set-dpi", "nan", "a.png"} << fail << badResolution.arg(u"nan") << 2 << "" << none << 0.0;
    QTest::newRow("set-dpi, infinite") << QStringList{"dimvaro", "--set-dpi", "inf", "a.png"} << fail << badResolution.arg(u"inf") << 2 << "" << none << 0.0;
    // A good resolution still needs a file.
    QTest::newRow("set-dpi, no file") << QStringList{"dimvaro", "--set-dpi", "300"} << fail << "Manca il FILE." << 2 << "" << none << 0.0;
    // With nothing after --set-dpi the message says the value is missing rather than that it is
    // bad.
    QTest::newRow("set-dpi, no value") << QStringList{"dimvaro", "--set-dpi"} << fail << "Valore mancante dopo '--set-dpi'." << 2 << "" << none << 0.0;
    // The comma is read where the system writes numbers with it (CTest runs
    // the suite a second time in Italian), and refused where it does not. A
    // point is a decimal point everywhere: never a grouping one.
    if (QLocale::system().decimalPoint() == u",") {
        // Row names are the same in both branches, but what they expect depends on the system
        // locale, so a single run checks only one branch.
        QTest::newRow("set-dpi, a comma") << QStringList{"dimvaro", "--set-dpi", "300,5", "a.png"} << set << "" << 0 << "" << one << 300.5;
        // Even where the comma is the decimal sign, "1.200" is read as 1.2, never as twelve
        // hundred with a grouping point.
        QTest::newRow("set-dpi, a point where the comma is the system's") << QStringList{"dimvaro", "--set-dpi", "1.200", "a.png"} << set << "" << 0 << "" << one << 1.2;
        // A grouping point with a decimal comma is refused, not read as 1300.5.
        QTest::newRow("set-dpi, a comma and a point") << QStringList{"dimvaro", "--set-dpi", "1.300,5", "a.png"} << fail << badResolution.arg(u"1.300,5") << 2 << "" << none << 0.0;
    } else {
        // Where the point is the decimal sign, a comma is neither decimal nor grouping: "1,200"
        // below is refused, not read as 1200.
        QTest::newRow("set-dpi, a comma") << QStringList{"dimvaro", "--set-dpi", "300,5", "a.png"} << fail << badResolution.arg(u"300,5") << 2 << "" << none << 0.0;
        QTest::newRow("set-dpi, a grouping comma") << QStringList{"dimvaro", "--set-dpi", "1,200", "a.png"} << fail << badResolution.arg(u"1,200") << 2 << "" << none << 0.0;
    }
    // A second point makes the value bad in every locale.
    QTest::newRow("set-dpi, two points") << QStringList{"dimvaro", "--set-dpi", "3.0.0", "a.png"} << fail << badResolution.arg(u"3.0.0") << 2 << "" << none << 0.0;
}

void TestCommandLine::parsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(int, status);
    QFETCH(QString, file);
    QFETCH(QStringList, files);
    QFETCH(double, dotsPerInch);
    const CommandLine command = parseCommandLine(arguments);
    QCOMPARE(int(command.outcome), outcome);
    // The message's line count: 1 for most rows, 2 with the dash hint, and 1 for an empty message,
    // which then requires the text's first line to be empty.
    const int lines = int(message.count(u'\n')) + 1;
    QCOMPARE(command.text.section(u'\n', 0, lines - 1), message);
    // For a failure the whole text must be the message, a newline, the usage line and a final
    // newline: with "Manca il FILE.\nUtilizzo: ...\n", section from index 1 gives "Utilizzo:
    // ...\n".
    if (outcome == int(CommandLine::Outcome::Fail)) {
        // The usage line follows the message.
        QCOMPARE(command.text.section(u'\n', lines), usageLine() + u'\n');
    }
    // exitStatus maps Fail to 2 and every other outcome in these rows to 0.
    QCOMPARE(exitStatus(command.outcome), status);
    QCOMPARE(command.file, file);
    QCOMPARE(command.files, files);
    QCOMPARE(command.dotsPerInch, dotsPerInch);
}

void TestCommandLine::copyForLab_data()
{
    // One row per command line for copies: either an error message, or the format's two sides in
    // cm, its listed name, the shape, the anchor and the output folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // the message of a usage error; empty: copies
    // The sides in the order typed: "30x20.5" stays 30 then 20.5, with no swap.
    QTest::addColumn<double>("firstCm");
    QTest::addColumn<double>("secondCm");
    // The name from the list of formats, written with '×'; empty when the sides were typed.
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("whiteEdges");
    QTest::addColumn<bool>("top");
    QTest::addColumn<QString>("folder");

    const QString badFormat = u"Il formato «%1» non va bene: serve un formato dell'elenco (A4, 20x30, 13x18...) o "
                              "LARGHEZZAxALTEZZA in cm, come 21x29.7."_qs;
    // Rows that succeed pass an empty error, which tells copyForLab to check the request; names
    // and folders go through fromUtf8 so "20×30" arrives intact.
    const auto copies = [](const char *name, QStringList arguments, double first, double second, const char *listed,
                           bool whiteEdges = false, bool top = false, const char *folder = "") {
        QTest::newRow(name) << arguments << QString() << first << second << QString::fromUtf8(listed) << whiteEdges
                            << top << QString::fromUtf8(folder);
    };
    // Refused rows fill the other columns with zeros and empties, which copyForLab never reads
    // once it sees the error.
    const auto refused = [](const char *name, QStringList arguments, const QString &error) {
        QTest::newRow(name) << arguments << error << 0.0 << 0.0 << QString() << false << false << QString();
    };
    // "20x30" matches a listed format, whose name comes back with the multiplication sign; both
    // files are kept.
    copies("a listed format", {"dimvaro", "--crop", "20x30", "a.jpg", "b.jpg"}, 20, 30, "20×30");
    copies("its own sign", {"dimvaro", "--crop", "20×30", "a.jpg"}, 20, 30, "20×30");
    // Listed names match in any case, here in the '=' form: "a4" gives A4, 21 by 29.7 cm.
    copies("any case", {"dimvaro", "--crop=a4", "a.jpg"}, 21, 29.7, "A4");
    copies("a capital X", {"dimvaro", "--crop", "10X15", "a.jpg"}, 10, 15, "10×15");
    // Typed sides leave the listed name empty, even where they equal those of A4.
    copies("sides typed", {"dimvaro", "--crop", "21x29.7", "a.jpg"}, 21, 29.7, "");
    copies("sides typed the other way", {"dimvaro", "--crop", "30x20.5", "a.jpg"}, 30, 20.5, "");
    // --top moves the anchor from the centre to the top of a crop.
    copies("at the top", {"dimvaro", "--crop", "A4", "--top", "a.jpg"}, 21, 29.7, "A4", false, true);
    // --pad gives white edges instead of a cut.
    copies("white edges", {"dimvaro", "--pad", "13x18", "a.jpg"}, 13, 18, "13×18", true);
    copies("into a folder", {"dimvaro", "--pad", "13x18", "--out", "stampe", "a.jpg"}, 13, 18, "13×18", true, false,
           "stampe");
    // As with --set-dpi, a decimal comma is read only where the system locale writes numbers with
    // one.
    if (QLocale::system().decimalPoint() == u",")
        copies("a decimal comma", {"dimvaro", "--crop", "21x29,7", "a.jpg"}, 21, 29.7, "");
    else
        refused("a decimal comma", {"dimvaro", "--crop", "21x29,7", "a.jpg"}, badFormat.arg(u"21x29,7"));
    // A name that is neither on the list nor two sides is refused, with the whole format quoted.
    refused("no such format", {"dimvaro", "--crop", "B5", "a.jpg"}, badFormat.arg(u"B5"));
    refused("one side", {"dimvaro", "--crop", "20", "a.jpg"}, badFormat.arg(u"20"));
    // Each side must be above zero, and a side of 1001 cm is refused as too long.
    refused("a side of nothing", {"dimvaro", "--crop", "0x30", "a.jpg"}, badFormat.arg(u"0x30"));
    refused("a side too long", {"dimvaro", "--crop", "20x1001", "a.jpg"}, badFormat.arg(u"20x1001"));
    // A format with no file fails like --info without one.
    refused("no file", {"dimvaro", "--crop", "A4"}, u"Manca il FILE."_qs);
    refused("crop and pad", {"dimvaro", "--crop", "A4", "--pad", "A4", "a.jpg"}, u"--crop e --pad non vanno insieme."_qs);
    refused("crop and set-dpi", {"dimvaro", "--set-dpi", "300", "--crop", "A4", "a.jpg"},
            u"--set-dpi e --crop non vanno insieme."_qs);
    // --top only goes with a crop, so with --pad it is an error.
    refused("top without crop", {"dimvaro", "--pad", "A4", "--top", "a.jpg"}, u"--top va con --crop."_qs);
    // --out needs --crop or --pad, so beside --info it is refused.
    refused("out without a copy", {"dimvaro", "--info", "--out", "stampe", "a.jpg"},
            u"--out va con --crop o --pad."_qs);
}

void TestCommandLine::copyForLab()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(double, firstCm);
    QFETCH(double, secondCm);
    QFETCH(QString, listed);
    QFETCH(bool, whiteEdges);
    QFETCH(bool, top);
    QFETCH(QString, folder);
    const CommandLine command = parseCommandLine(arguments);
    // A usage error must give the full text, message then usage line, and status 2; the row ends
    // there.
    if (!error.isEmpty()) {
        QCOMPARE(command.outcome, CommandLine::Outcome::Fail);
        QCOMPARE(command.text, error + u'\n' + usageLine() + u'\n');
        QCOMPARE(exitStatus(command.outcome), 2);
        return;
    }
    QCOMPARE(command.outcome, CommandLine::Outcome::CopyForLab);
    // filter keeps, in order, the arguments containing ".jpg", which here are exactly the file
    // names, since no format or folder in these rows contains that text.
    QCOMPARE(command.files, arguments.filter(u".jpg"_qs));
    const LabCopyRequest &request = command.labCopy;
    QCOMPARE(request.format.firstCm, firstCm);
    QCOMPARE(request.format.secondCm, secondCm);
    QCOMPARE(request.format.listedName, listed);
    // A cut unless --pad was given; the anchor below is the centre unless --top was.
    QCOMPARE(request.shape, whiteEdges ? CopyShape::WhiteEdges : CopyShape::Cut);
    QCOMPARE(request.position.anchor, top ? FrameAnchor::Top : FrameAnchor::Centre);
    QCOMPARE(request.folder, folder);
    // None of these command lines asks to re-encode the JPEG, so every request leaves it off.
    QVERIFY(!request.reencodeJpeg);
}

void TestCommandLine::executable_data()
{
    // The program's own name is left out: QProcess passes the executable path as the first
    // argument.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display"); // offscreen; without, no display at all
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // a line that standard output holds; empty: nothing
    QTest::addColumn<QString>("err");  // standard error's first line; empty: nothing

    const QString noScreen =
        u"Impossibile aprire la finestra: nessuno schermo disponibile (DISPLAY o WAYLAND_DISPLAY non è impostato)."_qs;
    // --version and --help need no screen: they print on standard output, exit 0 and leave
    // standard error empty.
    QTest::newRow("version, no display") << QStringList{"--version"} << false << 0 << "Dimvaro 1.00" << "";
    // The program is started by the path DIMVARO_EXECUTABLE, which its usage line names.
    QTest::newRow("help, no display") << QStringList{"--help"} << false << 0
                                      << QStringLiteral("Utilizzo: %1 [opzioni] [FILE...]").arg(DIMVARO_EXECUTABLE) << "";
    // Every usage error, the same with a display and without.
    for (const bool display : {true, false}) {
        // Each usage error is added twice, once with the offscreen platform and once with no
        // display, so a missing screen must neither hide nor change the message.
        const char *const suffix = display ? "" : ", no display";
        // addRow takes a printf-style name, the error's name plus ", no display" on the second
        // pass; returning the row's QTestData lets its columns follow with <<.
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s%s", name, suffix); };
        // Every usage error exits with 2, prints nothing on standard output and has its message as
        // standard error's first line.
        row("an unknown option") << QStringList{"--grande"} << display << 2 << "" << "Opzione sconosciuta 'grande'.";
        row("a resolution too large") << QStringList{"--set-dpi", "65535.01", "a.png"} << display << 2 << ""
                                      << "La risoluzione «65535.01» non va bene: serve un numero di dpi maggiore di 0 "
                                         "e al massimo 65535.";
        row("info without a file") << QStringList{"--info"} << display << 2 << "" << "Manca il FILE.";
        row("set-dpi without a value") << QStringList{"--set-dpi"} << display << 2 << ""
                                       << "Valore mancante dopo '--set-dpi'.";
    }
    // Only the window needs a screen, and says so without one.
    QTest::newRow("the window, no display") << QStringList{} << false << 1 << "" << noScreen;
    // Without a display, opening the window fails with status 1 and the one-line noScreen message,
    // whether or not files are named.
    QTest::newRow("an image, no display") << QStringList{"a.png"} << false << 1 << "" << noScreen;
    QTest::newRow("two files, no display") << QStringList{"a.png", "b.png"} << false << 1 << "" << noScreen;
    // Several files open the window and its list.
    QTest::newRow("two files: the window and its list") << QStringList{"a.png", "b.png"} << true << 0 << "" << "";
}

void TestCommandLine::executable()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    // The system environment is copied and the three variables that could point Qt at a screen are
    // dropped, so a row without a display has none even on a desktop.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_qs);
    environment.remove(u"WAYLAND_DISPLAY"_qs);
    environment.remove(u"QT_QPA_PLATFORM"_qs);
    // For a display, Qt's offscreen platform stands in for a real screen.
    if (display) {
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        // A window that opens closes again once painted; what the offscreen
        // platform says of the windows it cannot raise is not the program's.
        environment.insert(QString::fromLatin1(quitAfterFirstPaintVariable), u"1"_qs);
        environment.insert(u"QT_LOGGING_RULES"_qs, u"default.warning=false"_qs);
    }
    program.setProcessEnvironment(environment);
    // DIMVARO_EXECUTABLE is a string literal the build supplies: the path of the program under
    // test.
    program.start(QStringLiteral(DIMVARO_EXECUTABLE), arguments);
    // After 20 seconds a window that never quits, or any other hang, fails the row instead of
    // blocking the suite.
    QVERIFY(program.waitForFinished(20000));
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    const QString error = QString::fromUtf8(program.readAllStandardError());
    // A crash fails the row even if its code happened to match.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    // out must be one whole line of standard output, found among its lines split on '\n'; an empty
    // out means standard output must be empty.
    if (!out.isEmpty())
        QVERIFY2(output.split(u'\n').contains(out), qPrintable(output));
    else
        QVERIFY2(output.isEmpty(), qPrintable(output));
    // With err empty this holds only if standard error is empty or starts with a newline.
    QCOMPARE(error.section(u'\n', 0, 0), err);
    // Usage errors put the usage line after the message, checked by its "[FILE...]" part; other
    // rows need standard error exactly empty, or exactly err and one newline.
    if (status == 2)
        QVERIFY2(error.contains(u"[FILE...]"), qPrintable(error)); // with the usage
    else if (err.isEmpty())
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QCOMPARE(error, err + u'\n');
}

// QTEST_MAIN makes the application object that qApp in initTestCase refers to.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
