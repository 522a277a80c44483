// Reading an image file's header: the walks over containers (containers/)
// and the format fields read through them for BMP, PNG, JPEG, plain TIFF,
// HEIF and AVIF and Photoshop's resolution record; libjxl for JPEG XL, and
// libheif for HEIF files of an unusual build (boxedimage.h); Exiv2 for the
// type, for the size of the other types, and for EXIF and XMP. The size is the image's as it is seen, turned by its
// EXIF orientation, or by its container's own.
#include "imageheader.h"

#include "heif.h"
#include "jpegxl.h"
#include "completeness.h"
#include "filename.h"
#include "containers/bmpheader.h"
#include "containers/bytesource.h"
#include "containers/photoshop.h"
#include "containers/pngchunks.h"
#include "containers/psdsections.h"
#include "containers/webpchunks.h"
#include "formatfields.h"
#include "resolution.h"
#include "tifffields.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp> // not among those exiv2.hpp brings

#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dimvaro {

namespace {

// Exiv2 0.27 hands readers and files over in std::auto_ptr, which the C++
// library marks deprecated, and has no other way; clang warns at every use,
// even through another name. So deprecation warnings are off from here to
// the end of the code that calls Exiv2.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
using ImageHolder = Exiv2::Image::AutoPtr;
using IoHolder = Exiv2::BasicIo::AutoPtr;

// Exiv2's test and reader for each type the program reads (imagetypes.h) but
// HEIF, HEIC, AVIF and JPEG XL, which are read apart (boxedimage.h), in the same
// order. Exiv2 knows more (raw camera files, JPEG 2000, ...), which
// the program has no use for. They are asked
// one by one rather than through ImageFactory::open, whose chain of tests
// gives up on files shorter than the longest signature it tries (a 43-byte
// GIF), and which would also take in types the program does not read.
struct Exiv2Type
{
    bool (*isType)(Exiv2::BasicIo &io, bool advance);
    ImageHolder (*open)(IoHolder io, bool create);
};

const Exiv2Type exiv2Types[] = {
    {Exiv2::isJpegType, Exiv2::newJpegInstance},
    {Exiv2::isPngType, Exiv2::newPngInstance},
    {Exiv2::isTiffType, Exiv2::newTiffInstance},
    {Exiv2::isWebPType, Exiv2::newWebPInstance},
    {Exiv2::isBmpType, Exiv2::newBmpInstance},
    {Exiv2::isGifType, Exiv2::newGifInstance},
    {Exiv2::isPsdType, Exiv2::newPsdInstance},
};
static_assert(std::size(readableImageTypeTable) == std::size(exiv2Types) + 4);

// Camera raw files, which the program does not read, refused before the types
// above are tried: a Canon CR2 file is a TIFF to Exiv2's TIFF test, and its
// first directory holds a preview, not the picture. The others have
// signatures of their own and are listed so that no change in the order or
// in Exiv2's tests lets them in. Raw files that look like plain TIFF (DNG,
// Nikon NEF, ...) are told by their first directory (tiffIsCameraRaw).
bool (*const cameraRawTypes[])(Exiv2::BasicIo &io, bool advance) = {
    Exiv2::isCr2Type, Exiv2::isCrwType, Exiv2::isMrwType, Exiv2::isOrfType, Exiv2::isRafType, Exiv2::isRw2Type,
};

// Exiv2's reader for the file, or none when it is of no type offered;
// `cameraRaw` is set when it is a camera raw file.
ImageHolder openWithExiv2(const std::string &path, bool &cameraRaw)
{
    // A local file always, whatever the name: Exiv2's own factory would take
    // a path beginning with "http://" or "data://" for something else.
    IoHolder io(new Exiv2::FileIo(path));
    if (io->open() != 0)
        return ImageHolder();
    for (const auto isCameraRaw : cameraRawTypes) {
        if (io->seek(0, Exiv2::BasicIo::beg) != 0)
            return ImageHolder();
        if (isCameraRaw(*io, false)) {
            cameraRaw = true;
            return ImageHolder();
        }
    }
    for (const Exiv2Type &candidate : exiv2Types) {
        if (io->seek(0, Exiv2::BasicIo::beg) != 0)
            return ImageHolder();
        if (candidate.isType(*io, false)) {
            io->close();
            return candidate.open(io, false);
        }
    }
    return ImageHolder();
}


// A resolution as EXIF, TIFF and XMP store it, as a double: a rational, as it
// should be, or any other number, as some cameras write it (72 as a SHORT).
// Empty for a zero denominator or a value that is not a number.
std::optional<double> ratio(const Exiv2::Value &value)
{
    if (value.count() < 1)
        return std::nullopt;
    double numerator = 0, denominator = 0;
    switch (value.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        // toLong is exact for all of these where a long has 64 bits; where
        // it has 32 (Windows), an unsigned LONG over 2^31, which is no real
        // resolution, comes out negative and declares none.
        numerator = static_cast<double>(value.toLong(0));
        denominator = 1;
        break;
    case Exiv2::tiffFloat:
        numerator = static_cast<const Exiv2::FloatValue &>(value).value_.front();
        denominator = 1;
        break;
    case Exiv2::tiffDouble:
        numerator = static_cast<const Exiv2::DoubleValue &>(value).value_.front();
        denominator = 1;
        break;
    case Exiv2::unsignedRational: {
        const auto r = static_cast<const Exiv2::URationalValue &>(value).value_.front();
        numerator = r.first;
        denominator = r.second;
        break;
    }
    case Exiv2::signedRational: {
        const auto r = static_cast<const Exiv2::RationalValue &>(value).value_.front();
        numerator = r.first;
        denominator = r.second;
        break;
    }
    case Exiv2::xmpText: {
        // "300/1", or a plain number, which Exiv2 turns into a rational.
        const auto r = value.toRational(0);
        if (!value.ok())
            return std::nullopt;
        numerator = r.first;
        denominator = r.second;
        break;
    }
    default:
        return std::nullopt;
    }
    if (denominator == 0)
        return std::nullopt;
    return numerator / denominator;
}

// The EXIF or TIFF resolution (prefix "Exif.Image.") or the XMP one
// ("Xmp.tiff."): two numbers and a unit, inches when the unit is missing.
template<typename Data, typename Key>
std::optional<resolution::Declared> declaredBy(const Data &data, const char *prefix)
{
    const std::string start(prefix);
    const auto x = data.findKey(Key(start + "XResolution"));
    const auto y = data.findKey(Key(start + "YResolution"));
    if (x == data.end() || y == data.end())
        return std::nullopt;
    double unitsPerInch = 1;
    const auto unit = data.findKey(Key(start + "ResolutionUnit"));
    if (unit != data.end()) {
        const auto &value = unit->value();
        const long code = value.count() > 0 ? value.toLong(0) : 0;
        if (!value.ok() || (code != 2 && code != 3))
            return std::nullopt;
        unitsPerInch = code == 3 ? resolution::centimetresPerInch : 1;
    }
    const auto side = [&](const auto &datum) -> std::optional<DotsPerInch> {
        const auto dotsPerUnit = ratio(datum->value());
        return dotsPerUnit ? resolution::fromRatio(*dotsPerUnit, unitsPerInch) : std::nullopt;
    };
    return resolution::declared(side(x), side(y));
}

// Whether the EXIF or TIFF orientation (1 to 8, as EXIF numbers them) turns
// the image by a quarter: 5 to 8 do, so that its width is the height
// stored, and its height the width. A missing or invalid value turns nothing.
bool turnedByAQuarter(const Exiv2::ExifData &exif)
{
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation == exif.end() || orientation->count() < 1)
        return false;
    const long value = orientation->toLong(0);
    return orientation->value().ok() && value >= 5 && value <= 8;
}

// The header of a HEIF, AVIF or JPEG XL file: the size as its container
// turns it, and the resolution of its EXIF, then its XMP. The EXIF
// orientation does not turn it again. The EXIF's first directory is walked
// here, and handed to Exiv2 only when it holds a field of an unusual type;
// the XMP is parsed only when the EXIF declares no resolution.
std::optional<ImageHeader> boxedHeader(const std::optional<boxedimage::Primary> &primary)
{
    if (!primary)
        return std::nullopt;
    std::optional<resolution::Declared> exif;
    if (!primary->exif.isEmpty()) {
        containers::BytesSource structure(primary->exif);
        const tifffields::Reading walked = tifffields::readExifResolution(structure);
        if (walked.outcome == tifffields::Outcome::Read) {
            exif = walked.fields.declared;
        } else {
            Exiv2::ExifData data;
            try {
                Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte *>(primary->exif.constData()),
                                          static_cast<uint32_t>(primary->exif.size()));
            } catch (const Exiv2::AnyError &) {
                data.clear(); // broken: no resolution from it
            }
            exif = declaredBy<Exiv2::ExifData, Exiv2::ExifKey>(data, "Exif.Image.");
        }
    }
    std::optional<resolution::Declared> xmp;
    Exiv2::XmpData data;
    if (!exif && !primary->xmp.isEmpty()
        && Exiv2::XmpParser::decode(data, std::string(primary->xmp.constData(), size_t(primary->xmp.size()))) == 0)
        xmp = declaredBy<Exiv2::XmpData, Exiv2::XmpKey>(data, "Xmp.tiff.");
    return ImageHeader{primary->width, primary->height, resolution::chosen({exif, xmp}), primary->incomplete};
}

// PNG pHYs in dots per metre; unit 0 gives only the pixels' aspect ratio.
std::optional<resolution::Declared> declaredByPhys(const formatfields::Fields &fields)
{
    if (fields.unit != formatfields::pngPerMetre)
        return std::nullopt;
    return resolution::declared(resolution::fromWholeCount(fields.horizontal, resolution::metresPerInch),
                                resolution::fromWholeCount(fields.vertical, resolution::metresPerInch));
}

// JFIF density: 1 in dots per inch, already whole dpi; 2 in dots per
// centimetre; 0 gives only the pixels' aspect ratio.
std::optional<resolution::Declared> declaredByJfif(const formatfields::Fields &fields)
{
    const auto side = [&](std::uint32_t density) -> std::optional<DotsPerInch> {
        if (fields.unit == formatfields::jfifPerInch)
            return density > 0 ? std::optional(DotsPerInch{std::uint64_t(density) * 100}) : std::nullopt;
        return resolution::fromWholeCount(density, resolution::centimetresPerInch);
    };
    if (fields.unit != formatfields::jfifPerInch && fields.unit != formatfields::jfifPerCentimetre)
        return std::nullopt;
    return resolution::declared(side(fields.horizontal), side(fields.vertical));
}

// BMP: pixels per metre, as PNG pHYs; the 12-byte header has none.
std::optional<resolution::Declared> declaredByBmp(const containers::BmpHeader &header)
{
    return resolution::declared(resolution::fromWholeCount(header.horizontal, resolution::metresPerInch),
                                resolution::fromWholeCount(header.vertical, resolution::metresPerInch));
}

// Photoshop's ResolutionInfo record: 16.16 fixed pixels per inch, exact.
std::optional<resolution::Declared> declaredByPhotoshop(QByteArrayView resources)
{
    const auto record = containers::photoshopResolution(resources);
    if (!record)
        return std::nullopt;
    const auto side = [](std::uint32_t fixed) { return resolution::fromRatio(fixed / 65536.0, 1); };
    return resolution::declared(side(record->horizontal), side(record->vertical));
}

// The image resources section of a PSD file, whole, or empty when the file
// stops before its end.
QByteArray psdResources(containers::Source &source)
{
    const auto sections = containers::psdSections(source);
    if (!sections)
        return {};
    return source.read(sections->imageResourcesDataOffset(), sections->imageResourcesLength).value_or(QByteArray());
}

// A WebP file cut short, as far as it goes, for Exiv2, which refuses a file
// shorter than its RIFF size: its whole chunks, then the first bytes of the
// one it is cut in (enough for the size its image chunk gives), with sizes
// that say so. Empty when its chunks cannot be walked.
QByteArray webpHead(containers::Source &source)
{
    const auto walk = containers::webpChunks(source);
    if (!walk)
        return {};
    const auto littleEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    constexpr qint64 kept = 64;
    QByteArray head;
    for (const containers::WebpChunk &chunk : walk->chunks) {
        const qint64 length = std::min<qint64>(chunk.size, source.size() - chunk.dataOffset());
        const bool whole = length == chunk.size;
        const auto data = source.read(chunk.dataOffset(), whole ? length : std::min(length, kept));
        if (!data)
            return {};
        head += QByteArray(chunk.type.data(), 4) + littleEndian(quint32(data->size())) + *data;
        if (data->size() % 2)
            head += '\0';
        if (!whole)
            break;
    }
    return "RIFF" + littleEndian(quint32(head.size() + 4)) + "WEBP" + head;
}

// Whether a maker note is Phase One's raw data: "IIII", a byte and "waR", or
// "MMMMRaw" and a byte, as exiftool tells it. The note holds the whole raw
// image, so only its first bytes are looked at, one by one.
bool isPhaseOneRaw(const Exiv2::Value &note)
{
    if (note.typeId() != Exiv2::undefined || note.count() < 8)
        return false;
    char start[8];
    for (long i = 0; i < 8; ++i)
        start[i] = static_cast<char>(note.toLong(i));
    return (std::memcmp(start, "IIII", 4) == 0 && std::memcmp(start + 5, "waR", 3) == 0)
           || std::memcmp(start, "MMMMRaw", 7) == 0;
}

// A raw file from a camera that is TIFF in form. A DNGVersion tag in the
// first directory makes it DNG; a NewSubfileType there with bit 0 set (a
// reduced-resolution image) says the first image is only a preview of the
// real one, further on (Nikon NEF, and others built the same way); Phase
// One's IIQ files hold a small preview as their TIFF image and the raw data
// in a maker note of their own. A TIFF with any of these is refused: its
// size would be the preview's.
bool tiffIsCameraRaw(const Exiv2::ExifData &exif)
{
    if (exif.findKey(Exiv2::ExifKey("Exif.Image.DNGVersion")) != exif.end())
        return true;
    const auto subfile = exif.findKey(Exiv2::ExifKey("Exif.Image.NewSubfileType"));
    if (subfile != exif.end() && subfile->count() > 0 && (subfile->toLong(0) & 1) != 0)
        return true;
    const auto note = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
    return note != exif.end() && isPhaseOneRaw(note->value());
}

// The header of the file open in `source`, whose first bytes are `start`
// and whose name is `path`; `cameraRaw` is set when it is found to be a
// camera raw file.
std::optional<ImageHeader> readHeader(containers::FileSource &source, const QByteArray &start, const QString &path,
                                      bool &cameraRaw)
{
    // HEIF, AVIF and JPEG XL files are told by their first bytes (a "ftyp"
    // box; JPEG XL's signatures) and read by libraries of their own.
    if (boxedimage::isIsoMediaFile(start))
        return boxedHeader(boxedimage::readHeif(source));
    if (boxedimage::isJpegXlFile(start))
        return boxedHeader(boxedimage::readJpegXl(source));

    // A plain TIFF is read from its first directory, unless that leaves a
    // question only Exiv2's full reading answers.
    const tifffields::Reading tiff = tifffields::readPlainTiff(source, start);
    if (tiff.outcome == tifffields::Outcome::CameraRaw) {
        cameraRaw = true;
        return std::nullopt;
    }
    if (tiff.outcome == tifffields::Outcome::Read) {
        ImageHeader header{tiff.fields.width, tiff.fields.height, resolution::chosen({tiff.fields.declared}),
                           completeness::tiffCutShort(source)};
        if (tiff.fields.turnedByAQuarter)
            std::swap(header.width, header.height);
        return header;
    }

    // PNG and JPEG files are told by their signatures, as Exiv2 tells them
    // (no camera raw file starts with either), and walked first: the
    // format's own field, and in a JPEG Photoshop's record, which comes after
    // JFIF and before EXIF.
    const bool png = start.startsWith(containers::pngSignature);
    const bool jpeg = start.startsWith("\xff\xd8");
    std::optional<formatfields::Fields> fields;
    std::optional<resolution::Declared> own, photoshopRecord;
    bool incomplete = false;
    if (png || jpeg) {
        fields = png ? formatfields::readPng(source) : formatfields::readJpeg(source);
        if (!fields)
            return std::nullopt;
        incomplete = png ? completeness::pngCutShort(source)
                         : completeness::jpegCutShort(source, fields->imageDataOffset);
        if (png) {
            own = declaredByPhys(*fields);
        } else {
            own = declaredByJfif(*fields);
            photoshopRecord = declaredByPhotoshop(fields->photoshopResources);
        }
        // Where one of these declares a resolution, EXIF and XMP have no say
        // in it; unless EXIF may turn the image, the file is not handed to
        // Exiv2 at all, whose opening alone would cost more than everything
        // else here.
        if ((own || photoshopRecord) && !fields->mayHoldExif)
            return ImageHeader{fields->width, fields->height, resolution::chosen({own, photoshopRecord}), incomplete};
    }

    ImageHolder image = openWithExiv2(QFile::encodeName(path).toStdString(), cameraRaw);
    if (!image.get())
        return std::nullopt;
    const int type = image->imageType();
    if ((type == Exiv2::ImageType::png) != png || (type == Exiv2::ImageType::jpeg) != jpeg)
        return std::nullopt; // changed on the disk while being read

    // A BMP holds no EXIF or XMP that Exiv2 reads, and its size is better
    // read here (containers/bmpheader.h).
    if (type == Exiv2::ImageType::bmp) {
        const auto bmp = containers::bmpHeader(source);
        if (!bmp)
            return std::nullopt;
        return ImageHeader{bmp->width, bmp->height, resolution::chosen({declaredByBmp(*bmp)}),
                           completeness::bmpCutShort(source, *bmp)};
    }

    // Exiv2 reads a PNG's chunks to the end, through all of the image data
    // (75 ms for an A0 poster at 300 dpi). EXIF and XMP belong before the
    // image data, where writers put them and where pHYs must be; so Exiv2
    // gets only the chunks before it, closed by an IEND chunk. A WebP file
    // cut short is given as far as it goes.
    QByteArray head;
    if (type == Exiv2::ImageType::png) {
        const auto before = source.read(0, fields->imageDataOffset);
        if (!before)
            return std::nullopt;
        head = *before;
        static const char iend[] = "\0\0\0\0IEND\xae\x42\x60\x82";
        head.append(iend, sizeof iend - 1);
    } else if (type == Exiv2::ImageType::webp && completeness::webpCutShort(source)) {
        head = webpHead(source);
        incomplete = true;
        if (head.isEmpty())
            return std::nullopt;
    }
    if (!head.isEmpty()) {
        IoHolder io(new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte *>(head.constData()),
                                     static_cast<long>(head.size())));
        image = type == Exiv2::ImageType::png ? Exiv2::newPngInstance(io, false) : Exiv2::newWebPInstance(io, false);
        if (!image.get())
            return std::nullopt;
    }

    // EXIF and XMP. In a PNG or JPEG they only add to what the format's
    // fields said, so metadata that Exiv2 finds broken costs the resolution
    // it might have held, not the image; any other type's size comes from
    // this reading.
    bool metadataRead = true;
    try {
        image->readMetadata();
    } catch (const std::exception &) {
        if (!fields)
            throw;
        metadataRead = false;
    }

    ImageHeader header;
    if (fields) {
        header.width = fields->width;
        header.height = fields->height;
    } else {
        header.width = image->pixelWidth();
        header.height = image->pixelHeight();
    }
    if (header.width <= 0 || header.height <= 0)
        return std::nullopt;
    if (type == Exiv2::ImageType::tiff && tiffIsCameraRaw(image->exifData())) {
        cameraRaw = true;
        return std::nullopt;
    }

    if (type == Exiv2::ImageType::psd)
        own = declaredByPhotoshop(psdResources(source));
    switch (type) {
    case Exiv2::ImageType::tiff:
        incomplete = completeness::tiffCutShort(source);
        break;
    case Exiv2::ImageType::psd:
        incomplete = completeness::psdCutShort(source);
        break;
    default:
        break; // PNG, JPEG and WebP above; GIF is not looked at
    }
    header.incomplete = incomplete;
    std::optional<resolution::Declared> exif, xmp;
    if (metadataRead) {
        exif = declaredBy<Exiv2::ExifData, Exiv2::ExifKey>(image->exifData(), "Exif.Image.");
        xmp = declaredBy<Exiv2::XmpData, Exiv2::XmpKey>(image->xmpData(), "Xmp.tiff.");
    }
    // A TIFF's own resolution tags are the ones Exiv2 lists as EXIF.
    header.resolution = resolution::chosen({own, photoshopRecord, exif, xmp});
    // The EXIF orientation, and a TIFF's own of its first image (listed as
    // EXIF too): the size as the image is seen. A resolution whose two
    // sides are equal stays the same turned.
    if (metadataRead && turnedByAQuarter(image->exifData()))
        std::swap(header.width, header.height);
    return header;
}

#pragma GCC diagnostic pop

// Why a file that gives no header gives none, told by its first bytes (an
// ISO media file by its brands, and some by their primary item): the
// signature of a type that is read makes it damaged, that of another image
// a kind not read, anything else no image.
ReadFailure failureOf(QByteArrayView start, containers::Source &source)
{
    const auto startsWith = [&](QByteArrayView signature) { return start.startsWith(signature); };
    if (boxedimage::isIsoMediaFile(start)) {
        switch (boxedimage::isoMediaKind(source)) {
        case boxedimage::IsoMediaKind::ReadImage:
            return ReadFailure::Damaged;
        case boxedimage::IsoMediaKind::OtherImage:
            return ReadFailure::UnsupportedKind;
        case boxedimage::IsoMediaKind::NoImage:
            return ReadFailure::NotAnImage;
        }
    }
    // The types that are read (imagetypes.h).
    const bool webp = startsWith("RIFF") && start.size() >= 12 && start.sliced(8, 4) == "WEBP";
    if (startsWith("\xff\xd8") || startsWith(containers::pngSignature) || startsWith("II*\0") || startsWith("MM\0*")
        || webp || startsWith("BM") || startsWith("GIF87a") || startsWith("GIF89a")
        || startsWith(QByteArrayView("8BPS\0\1", 6)) || boxedimage::isJpegXlFile(start))
        return ReadFailure::Damaged;
    // Well-known images of other kinds: BigTIFF, Photoshop's large document
    // format, JPEG 2000 (its file format and a bare codestream), OpenEXR,
    // Windows icons and cursors (with at least one image).
    const bool icon = (startsWith(QByteArrayView("\0\0\1\0", 4)) || startsWith(QByteArrayView("\0\0\2\0", 4)))
                      && start.size() >= 6 && (start[4] != 0 || start[5] != 0);
    if (startsWith("II+\0") || startsWith(QByteArrayView("MM\0+", 4)) || startsWith(QByteArrayView("8BPS\0\2", 6))
        || startsWith(QByteArrayView("\0\0\0\x0cjP  \r\n\x87\n", 12)) || startsWith("\xff\x4f\xff\x51")
        || startsWith("\x76\x2f\x31\x01") || icon)
        return ReadFailure::UnsupportedKind;
    return ReadFailure::NotAnImage;
}

HeaderRead failed(ReadFailure failure)
{
    return {std::nullopt, failure};
}

ReadFailure missing(const QString &path)
{
    return nameLostInDecoding(path) ? ReadFailure::NameNotUtf8 : ReadFailure::Missing;
}

#ifdef Q_OS_UNIX
// The file system's answer for the file at `path`, opened for reading into
// `file`, or why it cannot be. A FIFO is never opened, so never waited on.
std::optional<ReadFailure> openForReading(const QString &path, QFile &file)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        return errno == EACCES ? ReadFailure::NoPermission : missing(path);
    if (S_ISDIR(status.st_mode))
        return ReadFailure::Folder;
    if (!S_ISREG(status.st_mode))
        return ReadFailure::NotAFile;
    // Without blocking, should a FIFO have taken the file's place since.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return errno == ENOENT ? ReadFailure::Missing : ReadFailure::NoPermission;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return ReadFailure::NotAFile;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return ReadFailure::NoPermission;
    }
    return std::nullopt;
}
#else
std::optional<ReadFailure> openForReading(const QString &path, QFile &file)
{
    const QFileInfo info(path);
    if (!info.exists())
        return missing(path);
    if (info.isDir())
        return ReadFailure::Folder;
    if (!info.isFile())
        return ReadFailure::NotAFile;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadFailure::NoPermission;
    return std::nullopt;
}
#endif

} // namespace

HeaderRead readImageHeaderOrFailure(const QString &path)
{
    QFile file;
    if (const auto failure = openForReading(path, file))
        return failed(*failure);
    setUpExiv2();
    containers::FileSource source(file.handle());
    const QByteArray start = source.read(0, std::min<qint64>(source.size(), 64)).value_or(QByteArray());
    bool cameraRaw = false;
    try {
        if (auto header = readHeader(source, start, QFileInfo(path).absoluteFilePath(), cameraRaw))
            return {std::move(header), ReadFailure::NotAnImage};
    } catch (const std::exception &) {
        // Exiv2's errors (a file it cannot open or finds broken) and running
        // out of memory alike: no header, and the first bytes say why.
    }
    return failed(cameraRaw ? ReadFailure::UnsupportedKind : failureOf(start, source));
}

std::optional<ImageHeader> readImageHeader(const QString &path)
{
    return readImageHeaderOrFailure(path).header;
}

void setUpExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        static std::mutex xmpMutex;
        Exiv2::XmpParser::initialize(
            [](void *mutex, bool lock) {
                auto *m = static_cast<std::mutex *>(mutex);
                lock ? m->lock() : m->unlock();
            },
            &xmpMutex);
    });
}

} // namespace dimvaro
