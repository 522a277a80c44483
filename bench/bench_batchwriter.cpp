// Writing a resolution into 1 000 JPEG files in one process, through the
// batch writer and the image module as the list of images does it, against
// the floor any safe replacement of the files has to pay: copying them once
// and flushing the copies to the disk (`cp FILES... FOLDER && sync COPIES...`,
// one cp and one sync for all of them, which flushes each copy in turn; and
// `cp` then `sync -f`, one flush of the whole file system). Two sets of files: 1-megapixel
// photos of noise (0.6 MB each) and 0.17-megapixel ones (0.1 MB), at 300
// dpi, made once and then kept in the page cache. Each run times, for each
// set in turn, the copy and then the batch writer writing a new resolution
// (301, 300, ... in turn), so that a busy machine weighs on both alike;
// every file is really written each time. The ratio of each run is printed,
// with the load average when it ended.
//
//   bench_batchwriter [RUNS] [FILES]   # 5 runs of 1 000 files by default
#include "batchwriter.h"
#include "imagemodule.h"
#include "measuring.h"
#include "posterfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using namespace dimvaro;
using namespace dimvaro::bench;

namespace {

// Seconds that `cp` and `sync` take over the files, or a negative number
// when they fail. `sync` named the copies flushes each in turn (an fsync
// each); `sync -f` flushes the whole file system once (syncfs), as the
// batch writer does for each group of files.
double copyAndFlush(const QStringList &files, const QString &folder, bool wholeFileSystem = false)
{
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    const QString flush = wholeFileSystem ? u"sync -f ."_qs : u"sync -- *"_qs;
    shell.start(u"sh"_qs, QStringList{u"-c"_qs, u"dest=$0; shift; cp -- \"$@\" \"$dest\" && cd \"$dest\" && "_qs + flush,
                                       folder}
                              + files);
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

struct Set
{
    const char *name;
    Size size;
    QStringList files;
    QString folder;
    std::vector<double> floor, once, written, ratios, onceRatios, stalls;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString copies = dir.filePath(u"copies"_qs);
    Set sets[] = {{"1 megapixel", megapixel, {}, {}, {}, {}, {}, {}, {}, {}},
                  {"0.17 megapixel", Size{410, 410}, {}, {}, {}, {}, {}, {}, {}, {}}};
    for (Set &set : sets) {
        set.folder = dir.filePath(QString::fromLatin1(set.name).replace(u' ', u'-'));
        QDir().mkpath(set.folder);
        // One photo, copied under every name.
        const QString first = set.folder + u"/0000.jpg"_qs;
        if (!writeJpeg(first, set.size)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(first));
            return 1;
        }
        set.files << first;
        for (int i = 1; i < count; ++i) {
            const QString path = set.folder + u"/%1.jpg"_qs.arg(i, 4, 10, QChar(u'0'));
            if (!QFile::copy(first, path)) {
                std::fprintf(stderr, "could not make %s\n", qPrintable(path));
                return 1;
            }
            set.files << path;
        }
    }

    const std::shared_ptr<ImageModule> writer = imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)});
    for (int run = 0; run < runs; ++run) {
        for (Set &set : sets) {
            QDir(copies).removeRecursively();
            QDir().mkpath(copies);
            const double copied = copyAndFlush(set.files, copies);
            if (copied < 0) {
                std::fprintf(stderr, "cp + sync failed\n");
                return 1;
            }
            set.floor.push_back(copied);
            QDir(copies).removeRecursively();
            QDir().mkpath(copies);
            const double copiedOnce = copyAndFlush(set.files, copies, true);
            if (copiedOnce < 0) {
                std::fprintf(stderr, "cp + sync -f failed\n");
                return 1;
            }
            set.once.push_back(copiedOnce);

            // What the list holds before the command: each file's stamp. The
            // first stamp loads the module, outside the timing.
            const double dotsPerInch = 301 - run % 2;
            QList<BatchItem> items;
            for (const QString &path : std::as_const(set.files))
                items.append({path, writer->stamp(path), dotsPerInch});
            BatchWriter batch(writer);
            QEventLoop loop;
            int done = 0;
            bool flushedAll = false;
            QObject::connect(&batch, &BatchWriter::finished, &loop, [&](int writtenFiles, int, int, int, bool flushed) {
                done = writtenFiles;
                flushedAll = flushed;
                loop.quit();
            });
            // A timer due every millisecond notes the turns of the event loop
            // while the batch is written: the longest gap, less the interval,
            // is the longest wait of a window. (A zero timer would keep the
            // loop spinning, a core's worth of work that a window waiting
            // for input does not do, taken from the writer on a machine of
            // two.)
            constexpr int tickMs = 1;
            double longestStallMs = 0;
            QElapsedTimer sinceTurn;
            QTimer turns;
            turns.setTimerType(Qt::PreciseTimer);
            turns.setInterval(tickMs);
            QObject::connect(&turns, &QTimer::timeout, &turns, [&] {
                longestStallMs = std::max(longestStallMs, sinceTurn.nsecsElapsed() / 1e6 - tickMs);
                sinceTurn.restart();
            });
            QElapsedTimer timer;
            timer.start();
            sinceTurn.start();
            turns.start();
            batch.start(items);
            loop.exec();
            turns.stop();
            set.written.push_back(timer.nsecsElapsed() / 1e9);
            set.stalls.push_back(longestStallMs);
            if (done != count || !flushedAll) {
                std::fprintf(stderr, "%d of %d files written%s\n", done, count,
                             flushedAll ? "" : ", the folder not flushed");
                return 1;
            }
            set.ratios.push_back(set.written.back() / copied);
            set.onceRatios.push_back(set.written.back() / copiedOnce);
            std::fprintf(stderr,
                         "run %d, %s: cp + sync %.0f ms, cp + sync -f %.0f ms, batch writer %.0f ms, ratios %.2f and %.2f, "
                         "load %.1f\n",
                         run + 1, set.name, copied * 1000, copiedOnce * 1000, set.written.back() * 1000,
                         set.ratios.back(), set.onceRatios.back(), loadAverage());
        }
    }
    QDir(copies).removeRecursively();

    const auto listed = [](const std::vector<double> &ratios) {
        QStringList texts;
        for (double ratio : ratios)
            texts << QString::number(ratio, 'f', 2);
        return texts.join(u", "_qs);
    };
    std::printf("| 1 000 JPEGs, median of %d runs | `cp` + `sync` | `cp` + `sync -f` | the batch writer "
                "| writer / `cp` + `sync`, each run | writer / `cp` + `sync -f`, each run "
                "| longest wait of the event loop, median (worst) |\n",
                runs);
    std::printf("| --- | ---: | ---: | ---: | --- | --- | ---: |\n");
    for (const Set &set : sets) {
        std::printf("| %s (%.1f MB each) | %.0f ms | %.0f ms | %.0f ms | %s | %s | %.1f ms (%.1f) |\n", set.name,
                    QFileInfo(set.files.first()).size() / 1e6, median(set.floor) * 1000, median(set.once) * 1000,
                    median(set.written) * 1000, qPrintable(listed(set.ratios)), qPrintable(listed(set.onceRatios)),
                    median(set.stalls), *std::max_element(set.stalls.begin(), set.stalls.end()));
    }
    return 0;
}
