// Arbitrary bytes as an image file, a copy of it made for a print lab. The
// first byte chooses the copy (cut or white edges, centred or at the top,
// the type other files become) and the format, the rest is the file.
//
// Properties: no crash and no sanitizer report, whatever the bytes; the
// input file is byte for byte as it was; the folder holds the input file
// and, when a copy was made, that copy alone, which the program's reader
// reads at the size and resolution the copy was said to have.
//
// The folder is the fuzz targets' scratch folder (scratchfolder.h).

#include "labcopy.h"
#include "scratchfolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace dimvaro;

namespace {

const QString &folder()
{
    return fuzz::scratchFolder("fuzz_labcopy");
}

[[noreturn]] void fail(const char *property)
{
    std::fprintf(stderr, "broken property: %s\n", property);
    std::abort();
}

// The last a tiny print, for the small seeds to be copied.
const CopyFormat formats[] = {
    {10, 15, u"10×15"_qs},
    {21, 29.7, u"A4"_qs},
    {20, 30, u"20×30"_qs},
    {1, 1.3, QString()},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // QtConcurrent and Qt's image readers want an application.
    static int argc = 1;
    static char name[] = "fuzz_labcopy";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const std::uint8_t choice = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString path = QDir(folder()).filePath(u"foto.jpg"_qs);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }
    LabCopyRequest request;
    request.path = path;
    request.format = formats[choice & 3];
    request.shape = choice & 4 ? CopyShape::WhiteEdges : CopyShape::Cut;
    request.position.anchor = choice & 8 ? FrameAnchor::Top : FrameAnchor::Centre;
    request.otherTypesAs = choice & 16 ? CopyType::Png : CopyType::Jpeg;
    request.reencodeJpeg = choice & 32;
    const LabCopyResult result = makeLabCopy(request);

    QFile original(path);
    if (!original.open(QIODevice::ReadOnly) || original.readAll() != bytes)
        fail("the original changed");
    QStringList expected{u"foto.jpg"_qs};
    if (result.copy) {
        const auto header = readImageHeader(result.copy->path);
        if (!header || header->width != result.copy->geometry.width
            || header->height != result.copy->geometry.height
            || header->resolution != result.copy->geometry.resolution)
            fail("the copy does not read as said");
        expected << QFileInfo(result.copy->path).fileName();
    } else if (!result.refusal) {
        fail("no copy and no reason");
    }
    QStringList found =
        QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    found.sort();
    expected.sort();
    if (found != expected)
        fail("something else left in the folder");
    if (result.copy)
        QFile::remove(result.copy->path);
    return 0;
}
