// Arbitrary bytes as an image file, read for its header.
//
// Properties: no crash and no sanitizer report, whatever the bytes; when a
// header comes back, both sides are at least one pixel and the resolution is
// empty or at least a hundredth of a dot per inch.
//
// readImageHeader goes by a file's content, not its name; the name still
// varies (no suffix, or one of an offered type that may not match the
// content), chosen by the input's length so that a finding replays alike.

#include "fuzzinput.h"
#include "imageheader.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace dimvaro;

namespace {

// A folder of this process's own for the input file, removed at exit.
const QString &folder()
{
    static const QString path = [] {
        char name[] = "/tmp/fuzz_imageheader.XXXXXX";
        if (!mkdtemp(name)) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] { QDir(folder()).removeRecursively(); });
        return QString::fromLocal8Bit(name);
    }();
    return path;
}

void write(const QString &path, const std::uint8_t *data, std::size_t length)
{
    const int file = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || ::write(file, data, length) != static_cast<ssize_t>(length) || close(file) != 0) {
        std::perror("writing the input file");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    static const char *const suffixes[] = {"", ".png", ".jpg", ".tif", ".webp", ".bmp", ".gif", ".psd"};
    const QString path = folder() + u"/input"_qs + QString::fromLatin1(suffixes[length % std::size(suffixes)]);
    write(path, data, length);

    const auto header = readImageHeader(path);
    QFile::remove(path);
    if (!header)
        return 0;

    const QString width = QString::number(header->width), height = QString::number(header->height);
    const QString dpi = header->resolution ? QString::number(header->resolution->hundredths) : QString();
    FUZZ_CHECK(header->width > 0 && header->height > 0, width, height, dpi);
    FUZZ_CHECK(!header->resolution || header->resolution->hundredths >= 1, width, height, dpi);
    return 0;
}
