// The memory the list of images gives back: a folder of 10 000 small
// pictures (JPEG, PNG, TIFF and HEIC in turn) opened in Elenco immagini from
// the main window, as a drop of it does, listed to the last row, and the list
// closed, again and again. The resident memory after each close should stay
// where it was after the first: what the list took comes back once it is
// closed, and nothing piles up from one listing to the next. The window runs
// under the offscreen platform, with the image module the program loads.
//
//   bench_listmemory [CYCLES] [FILES]   # 10 cycles of 10 000 files by default
#include "imagelistmodel.h"
#include "imagelistwindow.h"
#include "imagemodule.h"
#include "listingfiles.h"
#include "localeseparators.h"
#include "mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

using namespace dimvaro;

namespace {

// The process's resident memory now, in MiB, from /proc/self/statm.
double residentMiB()
{
    QFile statm(u"/proc/self/statm"_qs);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Lets the event loop run until the list has read everything, then a few
// more turns, so that what the window posts to itself is done.
void waitForTheList(ImageListWindow *list)
{
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, &turns, [list] {
        if (!list->isReading())
            QCoreApplication::exit(0);
    });
    turns.start();
    QCoreApplication::exec();
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    const int count = argc > 2 ? std::max(4, std::atoi(argv[2])) : 10000;

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"listing"_qs);
    if (bench::makeListingFolder(dir.path(), folder, count).isEmpty())
        return 1;

    const QStringList modules{QStringLiteral(DIMVARO_IMAGE_READER_DIR)};
    MainWindow window(separatorsOf(QLocale::system()));
    window.setImageModule(imageModule(modules));
    window.showCentred();
    // The module loads, with Exiv2 and libheif, before anything is measured.
    window.openImage(dir.filePath(u"one.heic"_qs));
    settle();
    const double start = residentMiB();

    std::vector<double> listed, closed;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        window.openImages({folder});
        ImageListWindow *list = window.imageList();
        waitForTheList(list);
        if (list->model()->rowCount() != count) {
            std::fprintf(stderr, "listed %d rows of %d\n", list->model()->rowCount(), count);
            return 1;
        }
        settle();
        listed.push_back(residentMiB());
        list->close();
        settle();
        closed.push_back(residentMiB());
    }

    std::printf("| %d small images listed and the list closed, %d times; resident memory | MiB |\n", count, cycles);
    std::printf("| --- | ---: |\n");
    std::printf("| the main window, the image module loaded | %.1f |\n", start);
    std::printf("| listed, the first time | %.1f |\n", listed.front());
    std::printf("| closed, the first time | %.1f |\n", closed.front());
    std::printf("| listed, the last time | %.1f |\n", listed.back());
    std::printf("| closed, the last time | %.1f |\n", closed.back());
    std::printf("| highest after a close | %.1f |\n", *std::max_element(closed.begin(), closed.end()));
    std::printf("| last close less the first (aimed at: at most +10 MiB) | %+.1f |\n", closed.back() - closed.front());
    std::printf("| first close less before the first listing | %+.1f |\n", closed.front() - start);
    std::printf("\nafter each close:");
    for (double value : closed)
        std::printf(" %.1f", value);
    std::printf(" MiB\n");
    return 0;
}
