// JPEG files cut, summed up, decoded and encoded through TurboJPEG.
#include "jpegcut.h"

#include "containers/jpegsegments.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace dimvaro::imagewrite {

namespace {

struct TurboHandle
{
    tjhandle handle;
    explicit TurboHandle(tjhandle h) : handle(h) {}
    TurboHandle(const TurboHandle &) = delete;
    TurboHandle &operator=(const TurboHandle &) = delete;
    ~TurboHandle()
    {
        if (handle)
            tjDestroy(handle);
    }
};

// A buffer TurboJPEG allocated.
struct TurboBuffer
{
    unsigned char *data = nullptr;
    unsigned long size = 0;
    TurboBuffer() = default;
    TurboBuffer(const TurboBuffer &) = delete;
    TurboBuffer &operator=(const TurboBuffer &) = delete;
    ~TurboBuffer() { tjFree(data); }
};

// FNV-1a over 64-bit words, with the component and the row's length mixed
// in, so that coefficients moved from one component or row to another tell.
struct Digest
{
    quint64 value = 0xcbf29ce484222325ull;

    void add(quint64 word)
    {
        value ^= word;
        value *= 0x100000001b3ull;
    }
};

int digestRow(short *coefficients, tjregion arrayRegion, tjregion planeRegion, int component, int,
              tjtransform *transform)
{
    // TurboJPEG hands over whole rows of blocks of a component's samples:
    // past its last row (an odd count of rows, two to each unit), a row
    // that belongs to no image and differs from one decoder to another.
    if (arrayRegion.y >= planeRegion.h)
        return 0;
    auto *digest = static_cast<Digest *>(transform->data);
    const qint64 count = qint64(arrayRegion.w) * arrayRegion.h;
    digest->add(quint64(component) << 32 | quint64(count));
    const qint64 words = count / 4;
    for (qint64 i = 0; i < words; ++i) {
        quint64 word;
        std::memcpy(&word, coefficients + 4 * i, sizeof word);
        digest->add(word);
    }
    for (qint64 i = words * 4; i < count; ++i)
        digest->add(quint64(quint16(coefficients[i])));
    return 0;
}

const unsigned char *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

} // namespace

std::optional<JpegCoding> jpegCoding(containers::Source &source)
{
    const auto walk = containers::jpegSegments(source);
    if (!walk)
        return std::nullopt;
    for (const containers::JpegSegment &segment : walk->segments) {
        const auto frame = containers::jpegFrame(source, segment);
        if (!frame)
            continue;
        JpegCoding coding;
        coding.storedWidth = frame->width;
        coding.storedHeight = frame->height;
        coding.precision = frame->precision;
        coding.components = frame->components;
        coding.progressive = frame->marker == 0xC2 || frame->marker == 0xC6 || frame->marker == 0xCA
                             || frame->marker == 0xCE;
        int largestH = 1, largestV = 1;
        for (const std::uint8_t factors : frame->sampling) {
            largestH = std::max(largestH, factors >> 4);
            largestV = std::max(largestV, factors & 0x0f);
        }
        // One component is coded a block at a time, whatever its factors say.
        if (frame->components > 1) {
            coding.blockWidth = 8 * largestH;
            coding.blockHeight = 8 * largestV;
        }
        return coding;
    }
    return std::nullopt;
}

bool jpegCodingCutsLosslessly(const QByteArray &head)
{
    TurboHandle turbo(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    return turbo.handle
           && tjDecompressHeader3(turbo.handle, bytesOf(head), static_cast<unsigned long>(head.size()), &width,
                                  &height, &subsampling, &colourspace)
                  == 0;
}

namespace {

// The transform run over every coefficient of `jpeg`, summed up as it goes:
// false where TurboJPEG cannot read the file or warns about it.
bool transformDigesting(const QByteArray &jpeg, tjtransform transform, TurboBuffer &out, Digest &digest)
{
    TurboHandle turbo(tjInitTransform());
    if (!turbo.handle)
        return false;
    transform.op = TJXOP_NONE;
    transform.data = &digest;
    transform.customFilter = digestRow;
    return tjTransform(turbo.handle, bytesOf(jpeg), static_cast<unsigned long>(jpeg.size()), 1, &out.data, &out.size,
                       &transform, TJFLAG_STOPONWARNING)
           == 0;
}

} // namespace

std::optional<LosslessCut> cutLosslessly(const QByteArray &jpeg, const PixelRect &stored, bool progressive)
{
    tjtransform transform{};
    transform.r = {int(stored.x), int(stored.y), int(stored.width), int(stored.height)};
    // Every marker is copied: only TJXOPT_COPYNONE would leave them out.
    transform.options = TJXOPT_CROP | (progressive ? TJXOPT_PROGRESSIVE : 0);
    Digest digest;
    TurboBuffer out;
    if (!transformDigesting(jpeg, transform, out, digest))
        return std::nullopt;
    return LosslessCut{QByteArray(reinterpret_cast<const char *>(out.data), qsizetype(out.size)), digest.value};
}

std::optional<CoefficientDigest> coefficientDigest(const QByteArray &jpeg)
{
    tjtransform transform{};
    transform.options = TJXOPT_NOOUTPUT;
    Digest digest;
    TurboBuffer out;
    if (!transformDigesting(jpeg, transform, out, digest))
        return std::nullopt;
    return digest.value;
}

std::optional<DecodedJpeg> decodeJpeg(const QByteArray &jpeg)
{
    TurboHandle turbo(tjInitDecompress());
    if (!turbo.handle)
        return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(turbo.handle, bytesOf(jpeg), static_cast<unsigned long>(jpeg.size()), &width, &height,
                            &subsampling, &colourspace)
        != 0)
        return std::nullopt;
    DecodedJpeg decoded;
    int pixelFormat = TJPF_RGB;
    QImage::Format format = QImage::Format_RGB888;
    if (colourspace == TJCS_GRAY) {
        pixelFormat = TJPF_GRAY;
        format = QImage::Format_Grayscale8;
    } else if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
        pixelFormat = TJPF_CMYK;
        format = QImage::Format_RGBA8888;
        decoded.cmyk = true;
        // Adobe's marker, "Adobe" in an APP14 segment, says the samples are
        // stored inverted, as Photoshop writes them.
        containers::BytesSource source(jpeg);
        if (const auto walk = containers::jpegSegments(source)) {
            for (const containers::JpegSegment &segment : walk->segments) {
                if (segment.marker == 0xEE && source.read(segment.dataOffset(), 5) == QByteArray("Adobe"))
                    decoded.inverted = true;
            }
        }
    }
    decoded.pixels = QImage(width, height, format);
    if (decoded.pixels.isNull())
        return std::nullopt;
    if (tjDecompress2(turbo.handle, bytesOf(jpeg), static_cast<unsigned long>(jpeg.size()), decoded.pixels.bits(),
                      width, int(decoded.pixels.bytesPerLine()), height, pixelFormat, TJFLAG_ACCURATEDCT)
        != 0)
        return std::nullopt;
    return decoded;
}

std::optional<QByteArray> encodeJpeg(const QImage &pixels, bool cmyk)
{
    TurboHandle turbo(tjInitCompress());
    if (!turbo.handle || pixels.isNull())
        return std::nullopt;
    int pixelFormat = TJPF_RGB;
    int subsampling = TJSAMP_444;
    if (cmyk && pixels.format() == QImage::Format_RGBA8888) {
        pixelFormat = TJPF_CMYK;
    } else if (pixels.format() == QImage::Format_Grayscale8) {
        pixelFormat = TJPF_GRAY;
        subsampling = TJSAMP_GRAY;
    } else if (pixels.format() != QImage::Format_RGB888) {
        return std::nullopt;
    }
    TurboBuffer out;
    if (tjCompress2(turbo.handle, pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()), pixels.height(),
                    pixelFormat, &out.data, &out.size, subsampling, 95, TJFLAG_ACCURATEDCT)
        != 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(out.data), qsizetype(out.size));
}

} // namespace dimvaro::imagewrite
