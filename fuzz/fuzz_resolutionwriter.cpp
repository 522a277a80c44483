// Arbitrary bytes as an image file, its resolution written through the
// writer. The first two bytes choose the dpi, the rest is the file.
//
// Properties: no crash and no sanitizer report, whatever the bytes; when the
// writer says Written, the new file is exactly the input with the changes it
// worked out beforehand applied, and none of them reaches into the image
// data (a JPEG's scan, a PNG's IDAT chunks); otherwise the input file is
// byte for byte as it was. Either way the folder holds the input file alone.
//
// The folder is the fuzz targets' scratch folder (scratchfolder.h).

#include "resolutionwriter.h"
#include "plan.h"
#include "scratchfolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace dimvaro;

namespace {

const QString &folder()
{
    return fuzz::scratchFolder("fuzz_resolutionwriter");
}

[[noreturn]] void fail(const char *property, double dpi, std::optional<Refusal> refusal = {})
{
    std::fprintf(stderr, "broken property: %s (dpi %.2f) refusal %d\n", property, dpi, refusal ? int(*refusal) : -1);
    std::abort();
}

// Where the image data lies, by a walk of the file's own: a JPEG's first scan
// to the end, each PNG IDAT chunk. Empty for other types, or where the walk
// finds nothing.
std::vector<std::pair<qint64, qint64>> imageData(const QByteArray &file)
{
    std::vector<std::pair<qint64, qint64>> ranges;
    const auto byte = [&](qint64 i) { return qint64(uchar(file[i])); };
    if (file.startsWith("\xff\xd8")) {
        for (qint64 at = 2; at + 4 <= file.size() && byte(at) == 0xff;) {
            if (byte(at + 1) == 0xda) {
                ranges.emplace_back(at, file.size());
                break;
            }
            if (byte(at + 1) == 0xff) { // fill byte
                ++at;
                continue;
            }
            if (byte(at + 1) == 0x01 || (byte(at + 1) >= 0xd0 && byte(at + 1) <= 0xd7)) { // no length
                at += 2;
                continue;
            }
            at += 2 + (byte(at + 2) << 8 | byte(at + 3));
        }
    } else if (file.startsWith("\x89PNG\r\n\x1a\n")) {
        for (qint64 at = 8; at + 12 <= file.size();) {
            const qint64 length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
            if (file.mid(at + 4, 4) == "IDAT")
                ranges.emplace_back(at, at + 12 + length);
            at += 12 + length;
        }
    }
    return ranges;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    if (length < 2)
        return 0;
    // Whole dpi, or hundredths: both what every field takes and what some refuse.
    const unsigned choice = data[0] << 8 | data[1];
    const double dpi = choice & 0x8000 ? double(choice & 0x7fff) : (choice + 1) / 100.0 * 3;
    const QByteArray input(reinterpret_cast<const char *>(data + 2), qsizetype(length - 2));

    const QString path = folder() + u"/input"_qs;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size()) {
            std::perror("writing the input file");
            std::abort();
        }
    }
    imagewrite::BytesSource source(input);
    const auto target = imagewrite::Target::fromDotsPerInch(dpi);
    const imagewrite::Plan plan = target ? imagewrite::planFor(source, *target) : imagewrite::Plan{};

    const WriteResult result = writeResolution(path, dpi);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("the file is gone", dpi, result.refusal);
    const QByteArray output = file.readAll();
    if (QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) != QStringList{u"input"_qs})
        fail("another file was left in the folder", dpi, result.refusal);

    if (result.outcome != WriteResult::Outcome::Written) {
        if (output != input)
            fail("the file changed although nothing was written", dpi, result.refusal);
        if (result.outcome == WriteResult::Outcome::Failed && !result.refusal)
            fail("a failure without a reason", dpi);
        return 0;
    }
    if (plan.refusal || output != imagewrite::applied(input, plan.changes))
        fail("the new file is not the input with the planned changes", dpi);
    for (const auto &[start, end] : imageData(input)) {
        for (const auto &change : plan.changes) {
            if (change.offset < end && change.offset + change.removed > start)
                fail("a change reaches into the image data", dpi);
            // Inserting right before an IDAT chunk (pHYs) leaves it whole.
            if (change.offset > start && change.offset < end)
                fail("an insertion splits the image data", dpi);
        }
    }
    return 0;
}
