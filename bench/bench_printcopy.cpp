// The dialog "Prepara per la stampa": the time from opening it to its
// preview shown, for a photo of 6000 × 4000 (24 megapixels, a JPEG of about
// 9 MB, colour noise over a gradient); and the memory a preview takes at its
// peak, for an A0 poster at 300 dpi (9933 × 14043, 139 megapixels) as PNG
// and as TIFF, each preview in a process of its own, against Qt's reader
// decoding the whole image as a plain viewer would.
//
//   bench_printcopy [RUNS]                 # 10 runs by default
//   bench_printcopy --peak FILE [whole]    # one preview and its peak, for the table
#include "frameview.h"
#include "imagemodule.h"
#include "measuring.h"
#include "posterfiles.h"
#include "printcopydialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace dimvaro;
using namespace dimvaro::bench;

namespace {

const QString moduleFolder = QStringLiteral(DIMVARO_IMAGE_READER_DIR);

// A photo in colour (4:2:0, quality 90): a gradient with noise of ±`noise`
// on each sample.
bool writePhoto(const QString &path, int width, int height, int noise)
{
    Noise random;
    std::vector<std::uint8_t> jitter(std::size_t(width) * 3);
    return writeColourJpeg(path, {width, height}, [&](int y, std::vector<std::uint8_t> &row) {
        random.fill(jitter);
        for (int x = 0; x < width; ++x) {
            const int base[3] = {40 + 160 * x / width, 60 + 120 * y / height, 200 - 150 * x / width};
            for (int c = 0; c < 3; ++c) {
                const int value = base[c] + int(jitter[std::size_t(x) * 3 + c]) * 2 * noise / 255 - noise;
                row[std::size_t(x) * 3 + c] = std::uint8_t(std::clamp(value, 0, 255));
            }
        }
    });
}

// The process's resident memory now and at its peak, in kB (Linux).
std::pair<long, long> residentKilobytes()
{
    QFile status(u"/proc/self/status"_qs);
    long now = 0, peak = 0;
    if (!status.open(QIODevice::ReadOnly))
        return {0, 0};
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            now = line.mid(6).trimmed().split(' ').front().toLong();
        else if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').front().toLong();
    }
    return {now, peak};
}

// One preview of the file (or, with `whole`, Qt's reader decoding all of
// it), after a small one that loads every library: how far the peak of
// resident memory rose over what the process held before, in MiB.
int peak(const QString &path, bool whole)
{
    const std::shared_ptr<ImageModule> module = imageModule({moduleFolder});
    const auto preview = [&module](const QString &file, QSize box) { return module->preview(file, box); };
    QTemporaryDir dir;
    const QString small = dir.filePath(u"small.png"_qs);
    if (!writePng(small, megapixel) || preview(small, QSize(100, 100)).image.isNull())
        return 1;
    // The peak starts again from here (Linux's clear_refs).
    QFile reset(u"/proc/self/clear_refs"_qs);
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return 1;
    reset.close();
    const long before = residentKilobytes().first;
    QImage image;
    if (whole) {
        QImageReader reader(path);
        QImageReader::setAllocationLimit(0);
        image = reader.read();
    } else {
        image = preview(path, QSize(1000, 800)).image;
    }
    const long after = residentKilobytes().second;
    if (image.isNull())
        return 1;
    std::printf("%.1f\n", (after - before) / 1024.0);
    return 0;
}

// The time the process has spent on the processors, all its threads.
double processorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The peak a child process reports, or a dash.
QString childPeak(const QString &path, bool whole)
{
    QProcess child;
    QStringList arguments{u"--peak"_qs, path};
    if (whole)
        arguments << u"whole"_qs;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return u"–"_qs;
    return QString::fromLatin1(child.readAllStandardOutput().trimmed()) + u" MiB"_qs;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--peak") == 0) {
        QCoreApplication app(argc, argv);
        return peak(QString::fromLocal8Bit(argv[2]), argc > 3 && qstrcmp(argv[3], "whole") == 0);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    const QString photo = dir.filePath(u"foto.jpg"_qs);
    if (!writePhoto(photo, 6000, 4000, 24)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(photo));
        return 1;
    }
    const std::shared_ptr<ImageModule> module = imageModule({moduleFolder});
    // The module loaded and the file in the page cache, as once the photo
    // has been opened in the window.
    module->preview(photo, QSize(100, 100));
    const PrintCopySubject subject{photo, 6000, 4000, module->stamp(photo)};
    std::vector<double> times, processor;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double processorBefore = processorMilliseconds();
        PrintCopyDialog dialog(nullptr, pointSeparators, subject, CopyFormat{20, 30, u"20×30"_qs}, false, module);
        dialog.resize(900, 700);
        dialog.show();
        while (dialog.view()->previewState() != FrameView::PreviewState::Shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // sleeps until one comes
        dialog.view()->repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
        processor.push_back(processorMilliseconds() - processorBefore);
    }
    std::printf("| photo | dialog opened to its preview shown: median, fastest, slowest of %d | processor time, all threads: median |\n", runs);
    std::printf("| --- | ---: | ---: |\n");
    std::printf("| 6000 × 4000 JPEG, %.1f MB | %.0f ms, %.0f ms, %.0f ms | %.0f ms |\n", QFileInfo(photo).size() / 1e6,
                median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), median(processor));
    std::printf("\n");

    const QString png = dir.filePath(u"poster.png"_qs), tiff = dir.filePath(u"poster.tif"_qs);
    if (!writePng(png, a0) || !writeTiff(tiff, a0)) {
        std::fprintf(stderr, "could not make the posters\n");
        return 1;
    }
    std::printf("| A0 poster, 9933 × 14043, 8-bit grey | preview within 1000 × 800: peak memory added | Qt's reader, the whole image |\n");
    std::printf("| --- | ---: | ---: |\n");
    for (const auto &[name, path] : {std::pair{"PNG", png}, {"TIFF, uncompressed", tiff}}) {
        std::printf("| %s, %.0f MB | %s | %s |\n", name, QFileInfo(path).size() / 1e6,
                    qPrintable(childPeak(path, false)), qPrintable(childPeak(path, true)));
    }
    return 0;
}
