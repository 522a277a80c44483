// The walk over a JPEG file's segments up to its first scan.
#include "jpegsegments.h"

#include <QtEndian>

#include <algorithm>

namespace dimvaro::containers {

namespace {

const QByteArrayView jfif("JFIF\0", 5);
const QByteArrayView exif("Exif\0\0", 6);
const QByteArrayView xmp("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArrayView photoshop("Photoshop 3.0\0", 14);

AppSignature signatureOf(std::uint8_t marker, QByteArrayView start)
{
    const auto is = [start](QByteArrayView signature) { return start.startsWith(signature); };
    if (marker == jpegApp0 && is(jfif))
        return AppSignature::Jfif;
    if (marker == jpegApp1 && is(exif))
        return AppSignature::Exif;
    if (marker == jpegApp1 && is(xmp))
        return AppSignature::Xmp;
    if (marker == jpegApp13 && is(photoshop))
        return AppSignature::Photoshop;
    return AppSignature::None;
}

// Bytes are looked at this many at a time while looking for a marker: small
// enough that a file source serves them from its window.
constexpr qint64 step = 256;

} // namespace

QByteArrayView appSignatureBytes(AppSignature signature)
{
    switch (signature) {
    case AppSignature::None:
        break;
    case AppSignature::Jfif:
        return jfif;
    case AppSignature::Exif:
        return exif;
    case AppSignature::Xmp:
        return xmp;
    case AppSignature::Photoshop:
        return photoshop;
    }
    return {};
}

std::optional<JpegSegments> jpegSegments(Source &source)
{
    if (source.read(0, 2) != QByteArray("\xff\xd8", 2))
        return std::nullopt;
    JpegSegments walk;
    qint64 at = 2;
    // Each turn moves `at` forward by at least one byte, and no turn reads
    // past the end of the source: the walk ends.
    for (;;) {
        // The next marker: its 0xFF, then fill bytes (0xFF), then its code;
        // other bytes, and a 0xFF followed by 0, are no marker.
        const auto bytes = source.read(at, std::min(step, source.size() - at));
        if (!bytes || bytes->size() < 2)
            return std::nullopt;
        qint64 i = 0;
        while (i < bytes->size() && static_cast<std::uint8_t>(bytes->at(i)) != 0xFF)
            ++i;
        qint64 code = i + 1;
        while (code < bytes->size() && static_cast<std::uint8_t>(bytes->at(code)) == 0xFF)
            ++code;
        if (code >= bytes->size()) {
            // The piece ended before the marker's code: the next turn starts
            // at its last 0xFF, or past it when it held none.
            walk.extraneousBytes += i;
            at += i < bytes->size() ? code - 1 : i;
            continue;
        }
        const auto marker = static_cast<std::uint8_t>(bytes->at(code));
        if (marker == 0x00) {
            walk.extraneousBytes += code + 1;
            at += code + 1;
            continue;
        }
        walk.extraneousBytes += i;
        const qint64 markerAt = at + code - 1; // its last 0xFF
        at = markerAt + 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // TEM and RSTn have no length
        if (marker == 0xD8 || marker == 0xD9)
            return std::nullopt;
        const auto lengthBytes = source.read(at, 2);
        if (!lengthBytes)
            return std::nullopt;
        const qint64 length = qFromBigEndian<quint16>(lengthBytes->constData());
        if (length < 2 || length - 2 > source.size() - (at + 2))
            return std::nullopt;
        JpegSegment segment{markerAt, marker, length - 2, AppSignature::None};
        if (marker == jpegApp0 || marker == jpegApp1 || marker == jpegApp13) {
            const qint64 head = std::min<qint64>(segment.dataLength, xmp.size());
            const auto start = source.read(segment.dataOffset(), head);
            if (!start)
                return std::nullopt;
            segment.signature = signatureOf(marker, *start);
        }
        walk.segments.push_back(segment);
        if (marker == jpegStartOfScan)
            return walk;
        at = segment.end();
    }
}

std::optional<bool> jpegEndMarkerWithin(Source &source, qint64 from, qint64 to, QByteArray *lastBlock)
{
    constexpr qint64 block = 64 * 1024;
    from = std::max<qint64>(from, 0);
    to = std::min(to, source.size());
    for (qint64 end = to; end > from;) {
        const qint64 start = std::max(from, end - block);
        // With the next block's first byte: a marker across the two is found.
        const auto bytes = source.read(start, std::min(end + 1, to) - start);
        if (!bytes)
            return std::nullopt;
        if (lastBlock && end == to)
            *lastBlock = *bytes;
        if (bytes->lastIndexOf("\xff\xd9") >= 0)
            return true;
        end = start;
    }
    return false;
}

bool jpegEndsWithTrailerWithOffsets(QByteArrayView tail)
{
    const QByteArrayView closing = tail.size() >= 12 ? tail.last(12) : QByteArrayView();
    return (closing.startsWith("AXS!") || closing.startsWith("AXS*"))
           || tail.endsWith(QByteArrayView("\0\0SEFT", 6)) || tail.endsWith("QDIOBS");
}

std::optional<JpegFrame> jpegFrame(Source &source, const JpegSegment &segment)
{
    if (!isJpegStartOfFrame(segment.marker) || segment.dataLength < 6)
        return std::nullopt;
    const auto data = source.read(segment.dataOffset(), segment.dataLength);
    if (!data)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(data->constData());
    JpegFrame frame;
    frame.marker = segment.marker;
    frame.precision = bytes[0];
    frame.height = qFromBigEndian<quint16>(bytes + 1);
    frame.width = qFromBigEndian<quint16>(bytes + 3);
    frame.components = bytes[5];
    if (segment.dataLength != 6 + 3 * qint64(frame.components))
        return std::nullopt;
    for (int c = 0; c < frame.components; ++c)
        frame.sampling.push_back(bytes[6 + 3 * c + 1]);
    return frame;
}

} // namespace dimvaro::containers
