// A copy for a print lab: the original opened and read, the cut or canvas
// worked out, the new file's bytes made (a JPEG cut without decoding, or
// pixels re-encoded) with their metadata made true and the resolution
// written as the resolution writer plans it, then the new file made without
// a name, read back and checked, flushed (with the others of its group)
// and linked under a name no file has.
#include "labcopy.h"

#include "heif.h"
#include "jpegxl.h"
#include "containers/jpegsegments.h"
#include "containers/photoshop.h"
#include "containers/pngchunks.h"
#include "containers/psdsections.h"
#include "copymetadata.h"
#include "copypixels.h"
#include "places.h"
#include "filename.h"
#include "jpegcut.h"
#include "plan.h"
#include "pngtext.h"
#include "replacefile.h"
#include "resolution.h"
#include "target.h"
#include "writebatch.h"
#include "writertesting.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <future>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace dimvaro {

namespace {

using namespace imagewrite;

enum class SourceType { Jpeg, Png, Tiff, Bmp, Gif, Psd, Webp, Heif, Jxl, Other };

SourceType typeOf(const QByteArray &start)
{
    if (start.startsWith("\xff\xd8\xff"))
        return SourceType::Jpeg;
    if (start.startsWith(containers::pngSignature))
        return SourceType::Png;
    if (start.startsWith("II*\0") || start.startsWith(QByteArray("MM\0*", 4)))
        return SourceType::Tiff;
    if (start.startsWith("BM"))
        return SourceType::Bmp;
    if (start.startsWith("GIF8"))
        return SourceType::Gif;
    if (start.startsWith("8BPS"))
        return SourceType::Psd;
    if (start.startsWith("RIFF") && start.mid(8, 4) == "WEBP")
        return SourceType::Webp;
    if (boxedimage::isIsoMediaFile(start))
        return SourceType::Heif;
    if (boxedimage::isJpegXlFile(start))
        return SourceType::Jxl;
    return SourceType::Other;
}

enum class CopyKind { Jpeg, Png, Tiff, Bmp };

// The original, open for reading, and what its header says.
struct Original
{
    QString path; // canonical
    std::unique_ptr<QFile> file;
    FileStamp stamp;
    SourceType type = SourceType::Other;
    ImageHeader header;
    int orientation = 1;
    std::optional<JpegCoding> coding;
    bool cutsWithoutDecoding = false;
};

// The copy worked out before its bytes are made.
struct Layout
{
    LabCopy copy;
    CopyKind kind = CopyKind::Jpeg;
    QString suffix;
    QByteArray folder; // as the system spells it
    QString folderPath;
};

LabCopyResult refusedWith(Refusal why, std::optional<ReadFailure> failure = std::nullopt)
{
    return {std::nullopt, why, failure};
}

const QByteArray exifSignature("Exif\0\0", 6);

QByteArray withoutExifSignature(const QByteArray &data)
{
    return data.startsWith(exifSignature) ? data.mid(exifSignature.size()) : data;
}

// The EXIF and XMP of a file that is not a JPEG, to carry into its copy:
// a PNG's eXIf chunk, XMP text chunk and ImageMagick's raw profiles; a
// WebP's EXIF and XMP chunks; what a HEIF, AVIF or JPEG XL file attaches to
// its image. Others carry none.
struct Carried
{
    QByteArray exif; // a TIFF structure
    QByteArray xmp;
};

Carried carriedFrom(SourceType type, const QByteArray &bytes)
{
    Carried carried;
    containers::BytesSource source(bytes);
    if (type == SourceType::Png) {
        const auto chunks = containers::pngChunks(source, containers::PngWalkEnd::End);
        for (const containers::PngChunk &chunk : chunks.value_or(std::vector<containers::PngChunk>())) {
            const QByteArray data = bytes.mid(chunk.dataOffset(), chunk.length);
            const QByteArray name(chunk.type.data(), 4);
            if (name == "eXIf" && carried.exif.isEmpty()) {
                carried.exif = withoutExifSignature(data);
                continue;
            }
            if (name != "tEXt" && name != "zTXt" && name != "iTXt")
                continue;
            const auto text = textChunkOf(name, data);
            if (!text)
                continue;
            if (text->keyword == "XML:com.adobe.xmp" && carried.xmp.isEmpty()) {
                carried.xmp = text->text;
            } else if (text->keyword.startsWith("Raw profile type ")) {
                const auto profile = rawProfileOf(text->text);
                if (!profile)
                    continue;
                if ((text->keyword == "Raw profile type exif" || text->keyword == "Raw profile type APP1")
                    && carried.exif.isEmpty())
                    carried.exif = withoutExifSignature(profile->data);
                else if (text->keyword == "Raw profile type xmp" && carried.xmp.isEmpty())
                    carried.xmp = profile->data;
            }
        }
    } else if (type == SourceType::Webp) {
        const qint64 riff = bytes.size() >= 8 ? qFromLittleEndian<quint32>(bytes.constData() + 4) : 0;
        const qint64 end = std::min<qint64>(bytes.size(), 8 + riff);
        for (qint64 at = 12; at + 8 <= end;) {
            const QByteArray name = bytes.mid(at, 4);
            const qint64 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
            if (at + 8 + size > end)
                break;
            if (name == "EXIF")
                carried.exif = withoutExifSignature(bytes.mid(at + 8, size));
            else if (name == "XMP ")
                carried.xmp = bytes.mid(at + 8, size);
            at += 8 + size + (size & 1);
        }
    } else if (type == SourceType::Psd) {
        const auto sections = containers::psdSections(source);
        const auto run = sections ? source.read(sections->imageResourcesDataOffset(), sections->imageResourcesLength)
                                  : std::nullopt;
        for (const auto &resource : containers::imageResources(run.value_or(QByteArray()))) {
            if (resource.id == photoshopExifResource && carried.exif.isEmpty())
                carried.exif = withoutExifSignature(run->mid(resource.dataOffset, resource.dataLength));
            else if (resource.id == photoshopXmpResource && carried.xmp.isEmpty())
                carried.xmp = run->mid(resource.dataOffset, resource.dataLength);
        }
    } else if (type == SourceType::Heif || type == SourceType::Jxl) {
        const auto primary = type == SourceType::Heif ? boxedimage::readHeif(source) : boxedimage::readJpegXl(source);
        if (primary) {
            carried.exif = primary->exif;
            carried.xmp = primary->xmp;
        }
    }
    return carried;
}

// The EXIF orientation of the image as its file stores it: in a JPEG's
// first EXIF segment, a PNG's EXIF, a TIFF's first directory, a WebP's EXIF
// chunk. HEIF, AVIF and JPEG XL files are decoded upright by their
// libraries, and BMP and GIF have none.
int orientationOf(SourceType type, containers::Source &source)
{
    if (type == SourceType::Jpeg) {
        const auto walk = containers::jpegSegments(source);
        for (const containers::JpegSegment &s : walk ? walk->segments : std::vector<containers::JpegSegment>()) {
            if (s.signature == containers::AppSignature::Exif)
                return exifOrientation(source.read(s.payloadOffset(), s.payloadLength()).value_or(QByteArray()));
        }
        return 1;
    }
    if (type == SourceType::Tiff)
        return exifOrientation(source);
    if (type == SourceType::Png || type == SourceType::Webp || type == SourceType::Psd) {
        // Metadata lies before the image data, read whole.
        const auto bytes = source.read(0, std::min<qint64>(source.size(), metadataLimit));
        return bytes ? exifOrientation(carriedFrom(type, *bytes).exif) : 1;
    }
    return 1;
}

// Whether counts per metre (PNG pHYs, BMP) hold the resolution exactly, as
// the reader reads them back.
bool perMetreHolds(DotsPerInch dpi)
{
    const auto count = std::uint32_t(std::llround(dpi.value() / resolution::metresPerInch));
    return resolution::fromWholeCount(count, resolution::metresPerInch) == dpi;
}

// The original's name's suffix, when it is one of `kind`'s, or the kind's own.
QString suffixFor(CopyKind kind, const QString &original)
{
    const QString own = QFileInfo(original).suffix();
    const QString lower = own.toLower();
    switch (kind) {
    case CopyKind::Jpeg:
        return lower == u"jpg" || lower == u"jpeg" || lower == u"jpe" ? u'.' + own : u".jpg"_qs;
    case CopyKind::Png:
        return lower == u"png" ? u'.' + own : u".png"_qs;
    case CopyKind::Tiff:
        return lower == u"tif" || lower == u"tiff" ? u'.' + own : u".tif"_qs;
    case CopyKind::Bmp:
        return lower == u"bmp" ? u'.' + own : u".bmp"_qs;
    }
    return {};
}

// Centimetres with a point and no zeros at the end: "29.7", "21".
QString centimetres(double value)
{
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The original opened as the resolution writer opens a file: a symlink
// read through, a file changed since it was opened, or not a file, refused.
std::optional<LabCopyResult> openOriginal(const LabCopyRequest &request, Original &original)
{
    const auto stamp = stampOf(request.path);
    if (!stamp) {
        if (errno != ENOENT)
            return refusedWith(Refusal::Unreadable);
        if (request.openedAs)
            return refusedWith(Refusal::Vanished);
        return refusedWith(nameLostInDecoding(request.path) ? Refusal::NameNotUtf8 : Refusal::Missing);
    }
    if (request.openedAs && *request.openedAs != *stamp)
        return refusedWith(Refusal::ChangedSinceOpened);
    const QFileInfo real(QFileInfo(request.path).canonicalFilePath());
    if (real.filePath().isEmpty())
        return refusedWith(Refusal::Vanished);
    if (real.isDir())
        return refusedWith(Refusal::Folder);
    if (!real.isFile())
        return refusedWith(Refusal::NotAFile);
    original.path = real.filePath();
    original.file = std::make_unique<QFile>(original.path);
    if (!original.file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return refusedWith(Refusal::Unreadable);
    if (stampOf(original.path) != stamp)
        return refusedWith(Refusal::ChangedSinceOpened);
    original.stamp = *stamp;

    const HeaderRead read = readImageHeaderOrFailure(original.path);
    if (!read.header)
        return refusedWith(Refusal::NotAReadableImage, read.failure);
    // Cut short in its image data, it has no whole picture to copy.
    if (read.header->incomplete)
        return refusedWith(Refusal::Damaged);
    original.header = *read.header;
    containers::FileSource source(original.file->handle());
    if (source.size() != stamp->size)
        return refusedWith(Refusal::ChangedSinceOpened);
    original.type = typeOf(source.read(0, std::min<qint64>(source.size(), 64)).value_or(QByteArray()));
    if (original.type == SourceType::Other)
        return refusedWith(Refusal::NotACopyableType);
    original.orientation = orientationOf(original.type, source);
    if (original.type == SourceType::Jpeg) {
        original.coding = jpegCoding(source);
        if (!original.coding)
            return refusedWith(Refusal::Damaged);
        // The size the reader gives must be the stored one turned as read here.
        const bool swapped = swapsSides(original.orientation);
        if ((swapped ? original.coding->storedHeight : original.coding->storedWidth) != original.header.width
            || (swapped ? original.coding->storedWidth : original.coding->storedHeight) != original.header.height)
            return refusedWith(Refusal::Damaged);
        const auto walk = containers::jpegSegments(source);
        const auto head = walk ? source.read(0, walk->segments.back().end()) : std::nullopt;
        original.cutsWithoutDecoding = head && jpegCodingCutsLosslessly(*head);
    }
    return std::nullopt;
}

// The copy worked out: its kind, its cut or canvas, where it goes.
std::optional<LabCopyResult> layOut(const LabCopyRequest &request, const Original &original, Layout &layout)
{
    switch (original.type) {
    case SourceType::Jpeg:
        layout.kind = CopyKind::Jpeg;
        break;
    case SourceType::Png:
        layout.kind = CopyKind::Png;
        break;
    case SourceType::Tiff:
        layout.kind = CopyKind::Tiff;
        break;
    case SourceType::Bmp:
        layout.kind = CopyKind::Bmp;
        break;
    default:
        layout.kind = request.otherTypesAs == CopyType::Png ? CopyKind::Png : CopyKind::Jpeg;
        break;
    }
    layout.suffix = suffixFor(layout.kind, original.path);

    const qint64 width = original.header.width, height = original.header.height;
    PrintSides sides = sidesTurnedTo(request.format.firstCm, request.format.secondCm, width, height);
    if (request.turned)
        std::swap(sides.widthCm, sides.heightCm);
    const HoldsResolution holds =
        layout.kind == CopyKind::Png || layout.kind == CopyKind::Bmp ? HoldsResolution(perMetreHolds) : HoldsResolution();
    const bool cut = request.shape == CopyShape::Cut;
    const auto geometry = cut ? cutToPrint(width, height, sides, request.position, holds)
                              : padToPrint(width, height, sides, holds);
    if (!geometry)
        return refusedWith(Refusal::TooFewPixels);
    const PixelRect &frame = geometry->frame;
    if (cut && (frame.x < 0 || frame.y < 0 || frame.x + frame.width > width || frame.y + frame.height > height))
        return refusedWith(Refusal::FrameOutsideImage);

    LabCopy &copy = layout.copy;
    copy.imageWidth = width;
    copy.imageHeight = height;
    copy.geometry = *geometry;
    copy.encoding = CopyEncoding::Reencoded;
    if (original.type == SourceType::Jpeg && cut) {
        if (original.cutsWithoutDecoding) {
            const SnappedFrame snapped = snappedToBlocks(frame, width, height, original.orientation,
                                                         original.coding->blockWidth, original.coding->blockHeight);
            copy.geometry.frame = snapped.frame;
            copy.movedX = snapped.movedX;
            copy.movedY = snapped.movedY;
            copy.encoding = CopyEncoding::Lossless;
        } else if (!request.reencodeJpeg) {
            return refusedWith(Refusal::NeedsReencoding);
        }
    }

    layout.folderPath = request.folder.isEmpty() ? QFileInfo(original.path).absolutePath() : request.folder;
    const QFileInfo folder(layout.folderPath);
    if (!folder.exists() || !folder.isDir())
        return refusedWith(Refusal::FolderMissing);
    layout.folderPath = folder.absoluteFilePath();
    layout.folder = QFile::encodeName(layout.folderPath);
    // A name chosen that names the original: the original is never written.
    const QString first = request.name.isEmpty()
                              ? labCopyName(QFileInfo(original.path).fileName(), request.format, layout.suffix, 1)
                              : request.name;
    struct stat named, theirs;
    if (::stat(QFile::encodeName(QDir(layout.folderPath).filePath(first)).constData(), &named) == 0
        && ::fstat(original.file->handle(), &theirs) == 0 && named.st_dev == theirs.st_dev
        && named.st_ino == theirs.st_ino)
        return refusedWith(Refusal::CopyIsOriginal);
    return std::nullopt;
}

QByteArray readAllOf(QFile &file, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 at = 0;
    while (at < size) {
        const ssize_t got = ::pread(file.handle(), bytes.data() + at, size_t(size - at), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        at += got;
    }
    return bytes;
}

// The new file's bytes, and what to check it by.
struct Made
{
    QByteArray bytes;
    std::optional<CoefficientDigest> coefficients; // a cut without decoding
    std::optional<Refusal> refusal;
};

Made reencoded(const LabCopyRequest &request, const Original &original, const Layout &layout,
               const QByteArray &bytes)
{
    std::optional<Pixels> pixels;
    switch (original.type) {
    case SourceType::Jpeg:
        if (const auto decoded = decodeJpeg(bytes))
            pixels = Pixels{decoded->pixels, decoded->cmyk, decoded->inverted, {}};
        else
            pixels = decodeWithQt(bytes);
        break;
    case SourceType::Heif:
        pixels = decodeHeif(bytes);
        break;
    case SourceType::Jxl:
        pixels = decodeJpegXl(bytes);
        break;
    case SourceType::Psd:
        pixels = decodePsd(bytes);
        break;
    default:
        pixels = decodeWithQt(bytes);
        break;
    }
    if (!pixels)
        return {{}, std::nullopt, Refusal::CannotDecode};
    const int orientation = original.orientation;
    const bool swapped = swapsSides(orientation);
    const qint64 width = original.header.width, height = original.header.height;
    if (pixels->image.width() != (swapped ? height : width) || pixels->image.height() != (swapped ? width : height))
        return {{}, std::nullopt, Refusal::Damaged};

    const CopyGeometry &g = layout.copy.geometry;
    const QImage image = request.shape == CopyShape::Cut
                             ? uprightCut(pixels->image, storedRect(g.frame, width, height, orientation), orientation)
                             : onWhiteCanvas(*pixels, orientation, g.width, g.height, g.frame);
    if (image.isNull() || image.width() != g.width || image.height() != g.height)
        return {{}, std::nullopt, Refusal::CannotDecode};
    const CopyFacts facts{g.width, g.height, true};

    if (layout.kind == CopyKind::Jpeg) {
        const auto encoded = encodeJpeg(pixels->cmyk ? image : forJpeg(image), pixels->cmyk);
        if (!encoded)
            return {{}, std::nullopt, Refusal::WriteError};
        JpegSegmentsForCopy how{facts, !g.resolution.whole(), {}};
        if (original.type == SourceType::Jpeg) {
            how.inserted = carriedJpegSegments(bytes);
        } else {
            const Carried carried = carriedFrom(original.type, bytes);
            // A profile of CMYK or grey pixels does not describe RGB ones.
            const bool rgb = !pixels->icc.isEmpty() && QColorSpace::fromIccProfile(pixels->icc).isValid();
            how.inserted = jpegMetadataSegments(carried.exif, carried.xmp, rgb ? pixels->icc : QByteArray());
        }
        const JpegForCopy made = jpegForCopy(*encoded, how);
        return {made.bytes, std::nullopt, made.refusal};
    }
    const char *format = layout.kind == CopyKind::Png ? "png" : layout.kind == CopyKind::Tiff ? "tiff" : "bmp";
    const auto encoded = encodeWithQt(image, format, g.resolution.value(), pixels->icc);
    if (!encoded)
        return {{}, std::nullopt, Refusal::WriteError};
    if (layout.kind == CopyKind::Tiff) {
        // A TIFF's own EXIF directory and XMP packet, into the new one's.
        const QByteArray xmp = tiffXmp(bytes);
        const auto tiff = tiffWithMetadata(*encoded, bytes, xmp.isEmpty() ? xmp : xmpForCopy(xmp, facts), facts);
        return {tiff.value_or(*encoded), std::nullopt, std::nullopt};
    }
    if (layout.kind != CopyKind::Png)
        return {*encoded, std::nullopt, std::nullopt};
    const Carried carried = carriedFrom(original.type, bytes);
    std::optional<QByteArray> exif;
    if (!carried.exif.isEmpty()) {
        exif = exifForCopy(carried.exif, facts);
        if (!exif)
            return {{}, std::nullopt, Refusal::DamagedExif};
    }
    const auto png = pngWithMetadata(*encoded, exif.value_or(QByteArray()),
                                     carried.xmp.isEmpty() ? QByteArray() : xmpForCopy(carried.xmp, facts));
    if (!png)
        return {{}, std::nullopt, Refusal::WriteError};
    return {*png, std::nullopt, std::nullopt};
}

// Whether the new file, read back, is the bytes made, declares the
// resolution everywhere and reads as an image of the copy's size. (For a cut
// without decoding, the bytes made are checked to hold the coefficients cut
// while they are written.)
bool checked(int descriptor, const QByteArray &bytes, const Target &target, const Plan &plan, const LabCopy &copy)
{
    QByteArray back(bytes.size(), Qt::Uninitialized);
    qint64 at = 0;
    while (at < back.size()) {
        const ssize_t got = ::pread(descriptor, back.data() + at, size_t(back.size() - at), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
    }
    char after;
    if (back != bytes || ::pread(descriptor, &after, 1, off_t(at)) != 0)
        return false;
    containers::BytesSource source(back);
    const Plan now = planFor(source, target);
    if (!now.alreadySo() || now.places.size() < plan.places.size())
        return false;
    const auto header = readImageHeader(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    return header && header->width == copy.geometry.width && header->height == copy.geometry.height
           && header->resolution == target.value;
}

} // namespace

QString labCopyName(const QString &originalName, const CopyFormat &format, const QString &suffix, int attempt)
{
    QString tag = format.listedName;
    tag.replace(u'×', u'x');
    if (tag.isEmpty())
        tag = centimetres(format.firstCm) + u'x' + centimetres(format.secondCm) + u"cm"_qs;
    QString name = QFileInfo(originalName).completeBaseName() + u'_' + tag;
    if (attempt > 1)
        name += u" (%1)"_qs.arg(attempt);
    return name + suffix;
}

LabCopyResult planLabCopy(const LabCopyRequest &request)
{
    Original original;
    if (auto refused = openOriginal(request, original))
        return *refused;
    Layout layout;
    if (auto refused = layOut(request, original, layout))
        return *refused;
    return {layout.copy, std::nullopt, std::nullopt};
}

namespace {

// A copy made, written and checked, nameless in its folder until it is
// linked: what it is, and what to name it by.
struct Prepared
{
    LabCopy copy;
    QString folderPath;
    QString originalName;
    QString suffix;
    std::unique_ptr<ReplaceFile> file;
    qint64 bytes = 0;
};

// Makes the copy's new file, writes it and checks it; flushes it to the
// disk too, unless `flush` leaves that to the caller. The result when the
// copy goes no further; empty when `prepared` is to be linked.
std::optional<LabCopyResult> prepare(const LabCopyRequest &request, WriteBatch *batch, ReplaceFile::Flush flush,
                                     Prepared &prepared)
{
    Original original;
    if (auto refused = openOriginal(request, original))
        return *refused;
    Layout layout;
    if (auto refused = layOut(request, original, layout))
        return *refused;
    const auto target = Target::fromDotsPerInch(layout.copy.geometry.resolution.value());
    if (!target)
        return refusedWith(Refusal::ResolutionOutOfRange);

    const QByteArray bytes = readAllOf(*original.file, original.stamp.size);
    if (bytes.size() != original.stamp.size)
        return refusedWith(Refusal::ChangedSinceOpened);
    Made made;
    if (layout.copy.encoding == CopyEncoding::Lossless) {
        const PixelRect stored = storedRect(layout.copy.geometry.frame, layout.copy.imageWidth,
                                            layout.copy.imageHeight, original.orientation);
        // TurboJPEG reads the file's coding: a cut that fails meets data it
        // cannot read (cut short, broken).
        const auto cut = cutLosslessly(bytes, stored, original.coding->progressive);
        if (!cut)
            return refusedWith(Refusal::Damaged);
        const JpegForCopy forCopy =
            jpegForCopy(cut->jpeg, {{stored.width, stored.height, false}, !target->whole(), {}});
        made = {forCopy.bytes, cut->coefficients, forCopy.refusal};
    } else {
        made = reencoded(request, original, layout, bytes);
    }
    if (made.refusal)
        return refusedWith(*made.refusal);

    // The resolution, in every field the resolution writer writes.
    containers::BytesSource source(made.bytes);
    const Plan plan = planFor(source, *target);
    if (plan.refusal)
        return refusedWith(*plan.refusal);
    const QByteArray file = applied(made.bytes, plan.changes);
    // The coefficients of what is written, decoded (which takes as long as
    // the cut) while the file is written: those cut, or no copy.
    QFuture<bool> sameCoefficients = QtConcurrent::run([&] {
        return !made.coefficients || coefficientDigest(file) == made.coefficients;
    });
    const auto waitForCoefficients = qScopeGuard([&] { sameCoefficients.waitForFinished(); });

    prepared.file = std::make_unique<ReplaceFile>(ReplaceFile::NewFile{layout.folderPath}, batch);
    ReplaceFile &copy = *prepared.file;
    if (const auto refusal = copy.open())
        return refusedWith(*refusal);
    if (const auto refusal = copy.write(file))
        return refusedWith(*refusal);
    imagewrite_testing::runBeforeCheck(copy.descriptor());
    // Read back and checked in another thread while this one waits for the
    // disk, when it flushes the file itself.
    QFuture<bool> good =
        QtConcurrent::run([&] { return checked(copy.descriptor(), file, *target, plan, layout.copy); });
    const auto waitForIt = qScopeGuard([&] { good.waitForFinished(); });
    if (const auto refusal = copy.finish(flush))
        return refusedWith(*refusal);
    if (!good.result() || !sameCoefficients.result())
        return refusedWith(Refusal::CheckFailed);

    prepared.copy = layout.copy;
    prepared.folderPath = layout.folderPath;
    prepared.originalName = QFileInfo(original.path).fileName();
    prepared.suffix = layout.suffix;
    prepared.bytes = file.size();
    return std::nullopt;
}

// Links the new file, on the disk already, under the first name free.
LabCopyResult link(const LabCopyRequest &request, Prepared &prepared)
{
    const QString &chosen = request.name;
    const auto names = [&](int attempt) -> QByteArray {
        if (attempt > 9999)
            return {};
        if (chosen.isEmpty())
            return QFile::encodeName(labCopyName(prepared.originalName, request.format, prepared.suffix, attempt));
        if (attempt == 1)
            return QFile::encodeName(chosen);
        const QFileInfo info(chosen);
        const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        return QFile::encodeName(info.completeBaseName() + u" (%1)"_qs.arg(attempt) + suffix);
    };
    if (const auto refusal = prepared.file->commitAsNew(names))
        return refusedWith(*refusal);
    prepared.copy.path = QDir(prepared.folderPath).filePath(QFile::decodeName(prepared.file->name()));
    return {prepared.copy, std::nullopt, std::nullopt};
}

} // namespace

LabCopyResult makeLabCopy(const LabCopyRequest &request)
{
    LabCopyResult result;
    makeLabCopies({request}, {}, [&](int, const LabCopyResult &made) { result = made; });
    return result;
}

bool makeLabCopies(const std::vector<LabCopyRequest> &requests, const std::function<bool()> &isCancelled,
                   const std::function<void(int index, const LabCopyResult &result)> &onDone,
                   const LabCopyLimits &limits)
{
    // A copy begun: its result, or its new file ready to be linked.
    struct Member
    {
        int index = 0;
        std::optional<LabCopyResult> result;
        std::unique_ptr<Prepared> prepared;
    };
    WriteBatch batch;
    // A run of one flushes its copy as it is checked, as a run of many
    // cannot: its group's flush waits for the copies after it.
    const ReplaceFile::Flush flush = requests.size() == 1 ? ReplaceFile::Flush::Now : ReplaceFile::Flush::Later;
    const auto begin = [&](std::size_t index) {
        return std::async(std::launch::async, [&, index] {
            Member member{int(index), std::nullopt, std::make_unique<Prepared>()};
            member.result = prepare(requests[index], &batch, flush, *member.prepared);
            if (member.result)
                member.prepared.reset(); // nothing of it left behind
            return member;
        });
    };
    // The copies in hand, in order: the one waited for, and those begun
    // beside it, each kept until its turn.
    std::deque<std::future<Member>> inHand;
    std::size_t next = 0;
    const auto fill = [&] {
        while (int(inHand.size()) < std::max(1, limits.atOnce) && next < requests.size()
               && !(isCancelled && isCancelled()))
            inHand.push_back(begin(next++));
    };
    bool flushed = true;
    for (fill(); !inHand.empty(); fill()) {
        std::vector<Member> group;
        std::vector<int> newFiles;
        qint64 bytes = 0;
        std::chrono::steady_clock::time_point first;
        // Refused copies count too, so that their reports do not wait
        // behind a long run of them.
        const auto full = [&] {
            return int(group.size()) >= std::max(1, limits.group.files) || bytes >= limits.group.bytes
                || std::chrono::steady_clock::now() - first >= limits.reportWithin;
        };
        // The group: the copies in hand and those begun as each is done,
        // until it is full (the copy begun beside the last goes into the
        // next) or none is left to begin.
        while (!inHand.empty()) {
            Member member = inHand.front().get();
            inHand.pop_front();
            if (group.empty())
                first = std::chrono::steady_clock::now();
            if (member.prepared && flush == ReplaceFile::Flush::Later) {
                newFiles.push_back(member.prepared->file->descriptor());
                bytes += member.prepared->bytes;
            }
            group.push_back(std::move(member));
            if (full())
                break;
            fill();
        }

        // Every copy of the group on the disk before any is linked: a power
        // cut until then leaves none of them, and after, each whole. The
        // next copies are begun first, to be made while the disk is waited
        // for.
        fill();
        if (const auto refusal = newFiles.empty() ? std::nullopt : flushTogether(newFiles)) {
            for (Member &member : group) {
                if (member.prepared) {
                    member.prepared.reset();
                    member.result = refusedWith(*refusal);
                }
            }
        }
        // Then each linked under its name and reported, in order: a cancel
        // meanwhile stops what is begun after, not these.
        for (Member &member : group) {
            if (member.prepared) {
                member.result = link(requests[std::size_t(member.index)], *member.prepared);
                member.prepared.reset();
            }
            if (onDone)
                onDone(member.index, *member.result);
        }
        group.clear();
        // Each folder linked into flushed once for the group.
        if (!batch.flush())
            flushed = false;
    }
    return flushed;
}

} // namespace dimvaro
