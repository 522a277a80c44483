// A copy for a print lab of a 24-megapixel photo (6000 x 4000, 4:2:0, noise,
// so that it is as large as a photograph), cut for A4 without decoding,
// against what that cut costs by hand: `jpegtran -crop ... -copy all` of the
// same part and `sync` of the result (the copy is flushed to the disk before
// it is linked in). Each run is a child process of its own, the two
// alternated; a child that only starts and exits is timed too, and taken
// off, since the program's start (Qt, Exiv2) is not the copy's.
//
// Then 100 photos of 6 megapixels (3000 x 2000, made the same way) copied
// for A4 as the list makes them, by its worker (two at a time, in groups
// flushed at once), against a loop of `jpegtran -crop ... -copy all` over
// the same photos and a `sync` of the cuts, and against the same run of
// copies made one at a time (the same groups, on one thread): each run a
// child process, the three alternated.
//
//   bench_labcopy [RUNS [LIST_RUNS]]   # 5 and 3 by default; LIST_RUNS 0 leaves the list out
#include "copyworker.h"
#include "imagemodule.h"
#include "labcopy.h"
#include "measuring.h"
#include "posterfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace dimvaro;
using namespace dimvaro::bench;

namespace {

constexpr Size photo24{6000, 4000};
constexpr Size photo6{3000, 2000};
constexpr int listPhotos = 100;

// Colour noise at quality 90, 4:2:0, as a camera's photo of a busy scene.
bool writePhoto(const QString &path, Size size)
{
    Noise noise;
    return writeColourJpeg(path, size, [&](int, std::vector<std::uint8_t> &row) { noise.fill(row); });
}

LabCopyRequest request(const QString &path)
{
    LabCopyRequest r;
    r.path = path;
    r.format = {21, 29.7, u"A4"_qs};
    return r;
}

// The part of `photo` its copy for A4 cuts, as stored (the photos have no
// orientation), and in jpegtran's words.
struct Cut
{
    PixelRect frame;
    QString crop;
};

std::optional<Cut> plannedCut(const QString &photo)
{
    const LabCopyResult planned = planLabCopy(request(photo));
    if (!planned.copy)
        return std::nullopt;
    const PixelRect &f = planned.copy->geometry.frame;
    return Cut{f, u"%1x%2+%3+%4"_qs.arg(f.width).arg(f.height).arg(f.x).arg(f.y)};
}

// The photos of the list's run, in order.
QList<LabCopyRequest> listRequests(const QString &folder)
{
    QList<LabCopyRequest> requests;
    for (const QString &name : QDir(folder).entryList({u"*.jpg"_qs}, QDir::Files, QDir::Name))
        requests << request(QDir(folder).filePath(name));
    return requests;
}

// The list's run: the copies made by its worker, on its threads; 0 when
// every one was made without loss and the folder flushed.
int listRun(const QString &folder)
{
    CopyWorker worker(imageModule({QStringLiteral(DIMVARO_IMAGE_READER_DIR)}));
    int status = 1;
    int lossless = 0;
    QObject::connect(&worker, &CopyWorker::copyDone, [&](int, const LabCopyResult &result) {
        if (result.copy && result.copy->encoding == CopyEncoding::Lossless)
            ++lossless;
    });
    QObject::connect(&worker, &CopyWorker::finished, [&](int made, int, int, bool flushed) {
        status = made == lossless && made == listPhotos && flushed ? 0 : 1;
        QCoreApplication::quit();
    });
    worker.start(listRequests(folder));
    QCoreApplication::exec();
    return status;
}

// The same run of copies made one at a time: the same groups, each
// flushed at once, on one thread.
int oneAfterAnother(const QString &folder)
{
    const QList<LabCopyRequest> listed = listRequests(folder);
    const std::vector<LabCopyRequest> requests(listed.cbegin(), listed.cend());
    LabCopyLimits oneAtATime;
    oneAtATime.atOnce = 1;
    int lossless = 0;
    const bool flushed = makeLabCopies(
        requests, {},
        [&](int, const LabCopyResult &result) {
            lossless += result.copy && result.copy->encoding == CopyEncoding::Lossless;
        },
        oneAtATime);
    return flushed && lossless == listPhotos ? 0 : 1;
}

void removeCopies(const QString &folder)
{
    for (const QString &name : QDir(folder).entryList({u"*_A4.jpg"_qs}, QDir::Files))
        QFile::remove(QDir(folder).filePath(name));
}

// A child's wall time in milliseconds, -1 when it failed.
double run(const QStringList &arguments)
{
    const ChildRun child = spawn(arguments);
    return child.ok ? child.seconds * 1e3 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--idle") == 0)
        return 0;
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--copy") == 0) {
        const LabCopyResult result = makeLabCopy(request(QFile::decodeName(argv[2])));
        if (!result.copy || result.copy->encoding != CopyEncoding::Lossless) {
            std::fprintf(stderr, "no copy without loss (%d)\n", result.refusal ? int(*result.refusal) : -1);
            return 1;
        }
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--list") == 0)
        return listRun(QFile::decodeName(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--one-thread") == 0)
        return oneAfterAnother(QFile::decodeName(argv[2]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int listRuns = argc > 2 ? std::max(0, std::atoi(argv[2])) : 3;
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString photo = dir.filePath(u"foto.jpg"_qs);
    if (!dir.isValid() || !writePhoto(photo, photo24))
        return 1;
    const std::optional<Cut> cut = plannedCut(photo);
    if (!cut)
        return 1;
    const PixelRect &f = cut->frame;
    const QString &crop = cut->crop;
    const QString copy = dir.filePath(u"foto_A4.jpg"_qs);
    const QString byHand = dir.filePath(u"jpegtran.jpg"_qs);

    std::vector<double> idle, jpegtran, labCopy;
    for (int i = 0; i < runs; ++i) {
        idle.push_back(run({self, u"--idle"_qs}));
        jpegtran.push_back(run({u"sh"_qs, u"-c"_qs,
                                u"jpegtran -crop \"$0\" -copy all -outfile \"$1\" \"$2\" && sync \"$1\""_qs, crop,
                                byHand, photo}));
        labCopy.push_back(run({self, u"--copy"_qs, photo}));
        QFile::remove(copy);
        QFile::remove(byHand);
    }
    if (std::find(jpegtran.begin(), jpegtran.end(), -1.0) != jpegtran.end()
        || std::find(labCopy.begin(), labCopy.end(), -1.0) != labCopy.end())
        return 1;
    const double start = median(idle), byHandMs = median(jpegtran), copyMs = median(labCopy);
    std::printf("| 24-megapixel JPEG (%.1f MB) cut for A4 (%lld x %lld), median of %d | time |\n",
                QFileInfo(photo).size() / 1e6, f.width, f.height, runs);
    std::printf("| --- | ---: |\n");
    std::printf("| a process that only starts and exits | %.0f ms |\n", start);
    std::printf("| `jpegtran -crop ... -copy all` + `sync` | %.0f ms |\n", byHandMs);
    std::printf("| the copy for the lab (`dimvaro --crop A4`'s work) | %.0f ms |\n", copyMs);
    std::printf("| copy / jpegtran | %.2f |\n", copyMs / byHandMs);
    std::printf("| the same less the process's start | %.2f |\n", (copyMs - start) / byHandMs);
    if (listRuns == 0)
        return 0;

    // 100 photos of 6 megapixels, the copies beside them; jpegtran's cuts
    // in a folder of their own.
    const QString photos = dir.filePath(u"list"_qs), cuts = dir.filePath(u"cuts"_qs);
    QDir().mkpath(photos);
    QDir().mkpath(cuts);
    const QString first = QDir(photos).filePath(u"p000.jpg"_qs);
    if (!writePhoto(first, photo6))
        return 1;
    for (int i = 1; i < listPhotos; ++i) {
        if (!QFile::copy(first, QDir(photos).filePath(u"p%1.jpg"_qs.arg(i, 3, 10, QChar(u'0')))))
            return 1;
    }
    const std::optional<Cut> smallCut = plannedCut(first);
    if (!smallCut)
        return 1;
    const PixelRect &g = smallCut->frame;
    std::vector<double> loop, list, single, loads;
    for (int i = 0; i < listRuns; ++i) {
        loads.push_back(loadAverage());
        loop.push_back(run({u"sh"_qs, u"-c"_qs,
                            u"for f in \"$1\"/*.jpg; do jpegtran -crop \"$0\" -copy all -outfile \"$2/${f##*/}\" \"$f\" "
                            "|| exit 1; done; sync \"$2\"/*.jpg \"$2\""_qs,
                            smallCut->crop, photos, cuts}));
        list.push_back(run({self, u"--list"_qs, photos}));
        removeCopies(photos);
        single.push_back(run({self, u"--one-thread"_qs, photos}));
        removeCopies(photos);
        for (const QString &name : QDir(cuts).entryList(QDir::Files))
            QFile::remove(QDir(cuts).filePath(name));
    }
    for (const auto *times : {&loop, &list, &single}) {
        if (std::find(times->begin(), times->end(), -1.0) != times->end())
            return 1;
    }
    const double loopMs = median(loop), listMs = median(list), singleMs = median(single);
    std::printf("\n| %d photos of 6 megapixels (%.1f MB each) cut for A4 (%lld x %lld), median of %d, "
                "load average %.1f (%.1f-%.1f) | time |\n",
                listPhotos, QFileInfo(first).size() / 1e6, g.width, g.height, listRuns, median(loads),
                *std::min_element(loads.begin(), loads.end()), *std::max_element(loads.begin(), loads.end()));
    std::printf("| --- | ---: |\n");
    std::printf("| a loop of `jpegtran -crop ... -copy all`, then `sync` of the cuts | %.0f ms |\n", loopMs);
    std::printf("| the list's copies, two at a time, in groups | %.0f ms |\n", listMs);
    std::printf("| the same copies one at a time, in the same groups | %.0f ms |\n", singleMs);
    std::printf("| two threads / jpegtran | %.2f |\n", listMs / loopMs);
    std::printf("| one thread / jpegtran | %.2f |\n", singleMs / loopMs);
    return 0;
}
