// A copy for a print lab of a 24-megapixel photo (6000 x 4000, 4:2:0, noise,
// so that it is as large as a photograph), cut for A4 without decoding,
// against what that cut costs by hand: `jpegtran -crop ... -copy all` of the
// same part and `sync` of the result (the copy is flushed to the disk before
// it is linked in). Each run is a child process of its own, the two
// alternated; a child that only starts and exits is timed too, and taken
// off, since the program's start (Qt, Exiv2) is not the copy's.
#include "labcopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

using namespace dimvaro;

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;

// Colour noise at quality 90, 4:2:0, as a camera's photo of a busy scene.
bool writePhoto(const QString &path)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = photoWidth;
    info.image_height = photoHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::uint64_t state = 0x9e3779b97f4a7c15;
    std::vector<std::uint8_t> row(std::size_t(photoWidth) * 3);
    while (info.next_scanline < info.image_height) {
        for (auto &value : row) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            value = static_cast<std::uint8_t>(state >> 56);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

LabCopyRequest request(const QString &path)
{
    LabCopyRequest r;
    r.path = path;
    r.format = {21, 29.7, u"A4"_qs};
    return r;
}

double run(const QStringList &arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString photo = dir.filePath(u"foto.jpg"_qs);
    if (!dir.isValid() || !writePhoto(photo))
        return 1;
    const LabCopyResult planned = planLabCopy(request(photo));
    if (!planned.copy)
        return 1;
    // The part as stored: the photo has no orientation.
    const PixelRect &f = planned.copy->geometry.frame;
    const QString crop = u"%1x%2+%3+%4"_qs.arg(f.width).arg(f.height).arg(f.x).arg(f.y);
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
    return 0;
}
