// Writing a resolution into 1 000 JPEG files in one process, through the
// batch writer and the image module as the list of images does it, against
// the floor any safe replacement of the files has to pay: copying them once
// and flushing the copies to the disk (`cp FILES... FOLDER && sync COPIES...`,
// one cp and one sync for all of them). The files are 1-megapixel photos of
// noise (0.6 MB each) at 300 dpi, made once and then kept in the page
// cache. Each run times the copy, the batch writer writing 301 dpi, and the
// writer alone called in a loop writing 300 again, in one batch flushed at
// the end as the batch writer's, which tells what the batch's thread and
// its reports add; every file is really written each time.
//
//   bench_batchwriter [RUNS] [FILES]   # 5 runs of 1 000 files by default
#include "batchwriter.h"
#include "imagemodule.h"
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds that `cp` and `sync` take over the files, or a negative number
// when they fail.
double copyAndFlush(const QStringList &files, const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.start(u"sh"_qs, QStringList{u"-c"_qs, u"dest=$0; shift; cp -- \"$@\" \"$dest\" && cd \"$dest\" && sync -- *"_qs,
                                       folder}
                              + files);
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString folder = dir.filePath(u"photos"_qs), copies = dir.filePath(u"copies"_qs);
    QDir().mkpath(folder);

    // One photo, copied under every name.
    const QString first = folder + u"/0000.jpg"_qs;
    if (!writeJpeg(first, megapixel)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(first));
        return 1;
    }
    QStringList files{first};
    for (int i = 1; i < count; ++i) {
        const QString path = folder + u"/%1.jpg"_qs.arg(i, 4, 10, QChar(u'0'));
        if (!QFile::copy(first, path)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return 1;
        }
        files << path;
    }

    const std::shared_ptr<ImageModule> writer = imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)});
    std::vector<double> floor, written, looped, stalls;
    for (int run = 0; run < runs; ++run) {
        QDir(copies).removeRecursively();
        QDir().mkpath(copies);
        const double copied = copyAndFlush(files, copies);
        if (copied < 0) {
            std::fprintf(stderr, "cp + sync failed\n");
            return 1;
        }
        floor.push_back(copied);

        // What the list holds before the command: each file's stamp. The
        // first stamp loads the module, outside the timing.
        const double dotsPerInch = 301, otherDotsPerInch = 300;
        QList<BatchItem> items;
        for (const QString &path : files)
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
        // A zero timer notes each turn of the event loop while the batch
        // is written: the longest gap is the longest wait of a window.
        double longestStallMs = 0;
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, &turns, [&] {
            longestStallMs = std::max(longestStallMs, sinceTurn.nsecsElapsed() / 1e6);
            sinceTurn.restart();
        });
        QElapsedTimer timer;
        timer.start();
        sinceTurn.start();
        turns.start();
        batch.start(items);
        loop.exec();
        turns.stop();
        written.push_back(timer.nsecsElapsed() / 1e9);
        stalls.push_back(longestStallMs);
        if (done != count || !flushedAll) {
            std::fprintf(stderr, "%d of %d files written%s\n", done, count, flushedAll ? "" : ", the folder not flushed");
            return 1;
        }

        // The same files written by the writer alone, in a loop: what the
        // batch's thread and its reports cost.
        for (BatchItem &item : items) {
            item.listedAs = writer->stamp(item.path);
            item.dotsPerInch = otherDotsPerInch;
        }
        timer.restart();
        {
            const std::shared_ptr<WriteBatch> writes = writer->startBatch();
            for (const BatchItem &item : std::as_const(items)) {
                if (writer->write(item.path, item.dotsPerInch, item.listedAs, writes.get()).outcome
                    != WriteResult::Outcome::Written) {
                    std::fprintf(stderr, "%s not written\n", qPrintable(item.path));
                    return 1;
                }
            }
            if (!writer->flushBatch(*writes)) {
                std::fprintf(stderr, "the folder was not flushed\n");
                return 1;
            }
        }
        looped.push_back(timer.nsecsElapsed() / 1e9);
    }
    QDir(copies).removeRecursively();

    const double copy = median(floor), write = median(written);
    std::printf("| %d JPEGs of 1 megapixel (%.1f MB each), median of %d | time | per file |\n", count,
                QFileInfo(first).size() / 1e6, runs);
    std::printf("| --- | ---: | ---: |\n");
    std::printf("| `cp` + `sync` of the files | %.0f ms | %.2f ms |\n", copy * 1000, copy * 1000 / count);
    std::printf("| the batch writer, in one process | %.0f ms | %.2f ms |\n", write * 1000, write * 1000 / count);
    std::printf("| the writer alone, called in a loop | %.0f ms | %.2f ms |\n", median(looped) * 1000,
                median(looped) * 1000 / count);
    std::printf("| batch writer / copy | %.2f | |\n", write / copy);
    std::printf("| longest wait of the event loop while the batch is written | %.1f ms (worst %.1f ms) | |\n",
                median(stalls), *std::max_element(stalls.begin(), stalls.end()));
    return 0;
}
