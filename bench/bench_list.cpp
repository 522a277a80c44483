// The list of images over a folder of 10 000 small pictures (JPEG, PNG, TIFF
// and HEIC in turn), as a user drops it on the window: the time from the
// drop until every row is listed, the longest the window's event loop waits
// meanwhile (a stall the user would feel as a frozen window), and the memory
// the rows take. The window runs under the offscreen platform, with the
// image module the program loads; the module is loaded, and the window
// shown, before the clock starts, so that the memory measured is the list's.
//
//   bench_list [RUNS] [FILES]   # 3 runs of 10 000 files by default
#include "dialogs.h"
#include "imagelistmodel.h"
#include "imagelistwindow.h"
#include "imagemodule.h"
#include "listingfiles.h"
#include "localeseparators.h"
#include "measuring.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace dimvaro;
using namespace dimvaro::bench;

namespace {

// The process's resident memory now, in MiB.
double residentMiB()
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

struct Listing
{
    double seconds = 0;
    double longestStallMs = 0;
    double addedMiB = 0;
    int rows = 0;
};

// Lists the folder in a new window and waits, in the event loop, until it is
// all read; a zero timer notes each turn of the loop.
Listing list(const QString &folder, const Dialogs &dialogs, const std::shared_ptr<ImageModule> &module)
{
    Listing result;
    const double before = residentMiB();
    auto *window = new ImageListWindow(separatorsOf(QLocale::system()), dialogs, module);
    window->show();
    QElapsedTimer clock, sinceTurn;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, &turns, [&] {
        result.longestStallMs = std::max(result.longestStallMs, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
        if (!window->isReading())
            QCoreApplication::exit(0);
    });
    clock.start();
    sinceTurn.start();
    window->addPaths({folder});
    turns.start();
    QCoreApplication::exec();
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.rows = window->model()->rowCount();
    result.addedMiB = residentMiB() - before;
    delete window;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int count = argc > 2 ? std::max(4, std::atoi(argv[2])) : 10000;

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"listing"_qs);
    if (bench::makeListingFolder(dir.path(), folder, count).isEmpty())
        return 1;

    const Dialogs dialogs; // no box is ever shown: nothing fails
    const QStringList modules{QStringLiteral(DIMVARO_IMAGE_READER_DIR)};
    const std::shared_ptr<ImageModule> module = imageModule(modules);
    module->read(dir.filePath(u"one.heic"_qs)); // the module loads before the clock starts

    std::vector<double> seconds, stalls, memory;
    for (int run = 0; run < runs; ++run) {
        const Listing listing = list(folder, dialogs, module);
        if (listing.rows != count) {
            std::fprintf(stderr, "listed %d rows of %d\n", listing.rows, count);
            return 1;
        }
        seconds.push_back(listing.seconds);
        stalls.push_back(listing.longestStallMs);
        memory.push_back(listing.addedMiB);
    }
    std::printf("| %d small images (64 x 48, JPEG, PNG, TIFF, HEIC) dropped as a folder, %d runs | median | worst |\n",
                count, runs);
    std::printf("| --- | ---: | ---: |\n");
    std::printf("| listed, from the drop to the last row | %.0f ms | %.0f ms |\n", median(seconds) * 1000,
                *std::max_element(seconds.begin(), seconds.end()) * 1000);
    std::printf("| longest wait of the window's event loop | %.1f ms | %.1f ms |\n", median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));
    std::printf("| memory added by the window and its rows | %.1f MiB | %.1f MiB |\n", median(memory),
                *std::max_element(memory.begin(), memory.end()));
    return 0;
}
