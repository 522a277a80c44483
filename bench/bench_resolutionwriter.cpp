// Writing a resolution into an A0 poster at 300 dpi (139 megapixels) as
// JPEG, PNG and TIFF, against the floor any safe replacement of the file
// has to pay: copying it once and flushing the copy to the disk
// (`cp FILE COPY && sync COPY`). Each write runs in a child process of its
// own, so that its peak memory (max RSS) is measured alone; a child that
// only starts and exits gives the part of it that is the program's libraries.
// The dpi alternates between 300 and 301, so that every run really writes.
//
// Then listing 10 000 small images (JPEG, PNG, TIFF and HEIC in turn):
// readImageHeader over all of them, in process, against one exiftool run
// over the same folder with its fastest options, run by run; the slowest
// ratio is the one that counts. Last, the same over 10 000 photos as large
// as a phone's (12 megapixels, HEIC and AVIF in turn), also through
// `dimvaro --info` in a process of its own.
//
//   bench_resolutionwriter [RUNS]       # 5 runs of each by default
//   bench_resolutionwriter --write FILE DPI   # one write (what each child does)
#include "imageheader.h"
#include "listingfiles.h"
#include "measuring.h"
#include "posterfiles.h"
#include "resolutionwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace dimvaro;
using namespace dimvaro::bench;

namespace {

// A listing's table, run by run: each way of reading, then exiftool and how
// many times as long it takes as each; the slowest ratio is the one that
// counts.
void printListing(const char *title, const std::vector<std::pair<const char *, std::vector<double>>> &readings,
                  const std::vector<double> &tool)
{
    const size_t runs = readings.front().second.size();
    std::printf("\n| %s, run by run |", title);
    for (size_t i = 0; i < runs; ++i)
        std::printf(" run %zu |", i + 1);
    std::printf(" slowest ratio |\n| --- |");
    for (size_t i = 0; i <= runs; ++i)
        std::printf(" ---: |");
    std::printf("\n");
    for (const auto &[name, seconds] : readings) {
        std::printf("| %s |", name);
        for (const double s : seconds)
            std::printf(" %.0f ms |", s * 1000);
        std::printf(" |\n");
    }
    if (tool.empty())
        return;
    std::printf("| exiftool -fast, one run over the folder |");
    for (const double s : tool)
        std::printf(" %.0f ms |", s * 1000);
    std::printf(" |\n");
    for (const auto &[name, seconds] : readings) {
        std::printf("| exiftool / %s |", name);
        double slowest = tool[0] / seconds[0];
        for (size_t i = 0; i < runs; ++i) {
            std::printf(" %.1f |", tool[i] / seconds[i]);
            slowest = std::min(slowest, tool[i] / seconds[i]);
        }
        std::printf(" %.1f |\n", slowest);
    }
    std::fflush(stdout);
}

int write(const QString &path, double dpi)
{
    const WriteResult result = writeResolution(path, dpi);
    if (result.outcome == WriteResult::Outcome::Failed) {
        std::fprintf(stderr, "%s: refused (%d)\n", qPrintable(path), result.refusal ? int(*result.refusal) : -1);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--idle") == 0)
        return 0;
    if (argc == 4 && qstrcmp(argv[1], "--write") == 0)
        return write(QFile::decodeName(argv[2]), std::atof(argv[3]));
    if (argc == 4 && qstrcmp(argv[1], "--make") == 0) {
        // In a child too: a child's peak memory counts that of the process
        // it was spawned from, which must therefore never hold a poster.
        QCoreApplication app(argc, argv);
        const QString path = QFile::decodeName(argv[3]);
        const QByteArray format = argv[2];
        return (format == "JPEG" ? writeJpeg : format == "PNG" ? writePng : writeTiff)(path, a0) ? 0 : 1;
    }

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // What a child costs that only starts and exits: the program's libraries
    // (Qt, Exiv2), loaded and mapped. In the window they are loaded already.
    std::vector<double> idleTime, idleMemory;
    for (int i = 0; i < runs; ++i) {
        const ChildRun idle = spawn({self, u"--idle"_qs});
        idleTime.push_back(idle.seconds);
        idleMemory.push_back(idle.maxRssMiB);
    }
    const double startUp = median(idleTime);
    std::printf("A child that only starts and exits: %.0f ms, %.1f MiB.\n\n", startUp * 1000, median(idleMemory));
    std::printf("| A0 poster at 300 dpi, median of %d | file | cp + sync of the file | writing the resolution | writing / copy | the same without the start-up | writer's peak memory |\n",
                runs);
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    for (const char *name : {"JPEG", "PNG", "TIFF"}) {
        const QString path = dir.filePath(QString::fromLatin1(name).toLower());
        const QString copy = path + u".copy"_qs;
        if (!spawn({self, u"--make"_qs, QString::fromLatin1(name), path}).ok) {
            std::fprintf(stderr, "could not make the %s file\n", name);
            return 1;
        }
        std::vector<double> floor, written, memory;
        for (int i = 0; i < runs; ++i) {
            const ChildRun copied = spawn({u"sh"_qs, u"-c"_qs, u"cp \"$0\" \"$1\" && sync \"$1\""_qs, path, copy});
            QFile::remove(copy);
            const ChildRun run = spawn({self, u"--write"_qs, path, QString::number(i % 2 ? 300 : 301)});
            if (!copied.ok || !run.ok) {
                std::fprintf(stderr, "a run failed\n");
                return 1;
            }
            floor.push_back(copied.seconds);
            written.push_back(run.seconds);
            memory.push_back(run.maxRssMiB);
        }
        std::printf("| %s | %.1f MB | %.0f ms | %.0f ms | %.2f | %.2f | %.1f MiB |\n", name,
                    QFileInfo(path).size() / 1e6, median(floor) * 1000, median(written) * 1000,
                    median(written) / median(floor), (median(written) - startUp) / median(floor),
                    *std::max_element(memory.begin(), memory.end()));
        QFile::remove(path);
    }
    std::fflush(stdout);

    // Listing: 10 000 small pictures, JPEG, PNG, TIFF and HEIC in turn.
    const QString folder = dir.filePath(u"listing"_qs);
    const QStringList files = bench::makeListingFolder(dir.path(), folder, 10000);
    if (files.isEmpty())
        return 1;
    std::vector<double> reader, tool;
    const QString exiftool = QStandardPaths::findExecutable(u"exiftool"_qs);
    const QStringList exiftoolListing = {exiftool,          u"-fast"_qs,        u"-q"_qs,
                                         u"-s"_qs,          u"-s"_qs,           u"-s"_qs,
                                         u"-ImageWidth"_qs, u"-ImageHeight"_qs, u"-XResolution"_qs,
                                         u"-YResolution"_qs};
    const int listingRuns = std::min(runs, 3);
    for (int i = 0; i < listingRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        int read = 0;
        for (const QString &path : files)
            read += readImageHeader(path) ? 1 : 0;
        reader.push_back(timer.nsecsElapsed() / 1e9);
        if (read != files.size()) {
            std::fprintf(stderr, "only %d headers read\n", read);
            return 1;
        }
        if (!exiftool.isEmpty())
            tool.push_back(spawn(exiftoolListing + QStringList{folder}).seconds);
    }
    printListing("10 000 small images (JPEG, PNG, TIFF 64 x 48, HEIC)", {{"readImageHeader, in process", reader}},
                 tool);
    for (const QString &path : files)
        QFile::remove(path);

    // Photos: 10 000 names for a HEIC and an AVIF photo of 12 megapixels.
    const QString photoFolder = dir.filePath(u"photos"_qs);
    const QStringList photos = bench::makePhotoFolder(dir.path(), photoFolder, 10000);
    if (photos.isEmpty())
        return 1;
    std::vector<double> photoReader, photoCommand, photoTool;
    for (int i = 0; i < listingRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        int read = 0;
        for (const QString &path : photos) {
            const auto header = readImageHeader(path);
            read += header && header->width == photoPicture.width && header->resolution ? 1 : 0;
        }
        photoReader.push_back(timer.nsecsElapsed() / 1e9);
        if (read != photos.size()) {
            std::fprintf(stderr, "only %d photos read\n", read);
            return 1;
        }
        const ChildRun command = spawn(QStringList{QStringLiteral(DIMVARO_EXECUTABLE), u"--info"_qs, u"--"_qs} + photos);
        if (!command.ok) {
            std::fprintf(stderr, "dimvaro --info failed\n");
            return 1;
        }
        photoCommand.push_back(command.seconds);
        if (!exiftool.isEmpty())
            photoTool.push_back(spawn(exiftoolListing + QStringList{photoFolder}).seconds);
    }
    printListing("10 000 photos of 12 megapixels (HEIC 3.4 MB, AVIF 3.5 MB, in turn)",
                 {{"readImageHeader, in process", photoReader}, {"dimvaro --info, one process", photoCommand}},
                 photoTool);
    return 0;
}
