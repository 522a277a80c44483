// Arbitrary bytes as a JPEG, PNG, Photoshop, WebP, HEIF and JPEG XL file and
// a TIFF structure, walked by containers/jpegsegments.h, pngchunks.h,
// psdsections.h, webpchunks.h, isobmff.h and tiffdirectory.h.
//
// Properties: no crash and no sanitizer report, and no hang (every walk ends);
// what a walk reports lies within the input and agrees with its bytes:
// - JPEG: segments in file order, none overlapping, each at a 0xFF and its
//   marker, its stored length the data length and 2, its data within the
//   input, its signature the start of its data, the last a start of scan;
//   an end marker found from the end exactly where the input holds FF D9;
// - PNG: chunks one after the other from the signature on, the first IHDR,
//   each length and type as stored, each whole within the input but the last
//   IDAT of a walk to the image data, which ends with IDAT or IEND;
// - Photoshop: the image resources within the input;
// - WebP: chunks one after the other from the RIFF header on, each type and
//   size as stored, its data within the RIFF size, each whole within the
//   input but the last;
// - HEIF: the items' extents in the file or its idat box within the input;
//   the reader's walk, which keeps items whose extents in the file run past
//   its end (marked so), finds the writer's items where the writer's walk
//   finds them, and associates only properties that ipco holds;
//   JPEG XL: boxes one after the other from the signature box to the end;
// - TIFF: a walk only over a TIFF header, its reach covering the header,
//   IFD0 and IFD0's values that lie outside their entries, a loop found
//   where IFD0 links to itself.

#include "fuzzinput.h"

#include "containers/isobmff.h"
#include "containers/jpegsegments.h"
#include "containers/pngchunks.h"
#include "containers/psdsections.h"
#include "containers/tiffdirectory.h"
#include "containers/webpchunks.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

using namespace dimvaro;
using namespace dimvaro::containers;

namespace {

void checkJpeg(const QByteArray &bytes, const QString &shown)
{
    BytesSource source(bytes);
    FUZZ_CHECK(jpegEndMarkerWithin(source, 2, bytes.size()) == (bytes.indexOf("\xff\xd9", 2) >= 0), shown);
    const auto walk = jpegSegments(source);
    if (!walk)
        return;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    FUZZ_CHECK(bytes.startsWith("\xff\xd8") && !walk->segments.empty(), shown);
    FUZZ_CHECK(walk->segments.back().marker == jpegStartOfScan, shown);
    qint64 after = 2;
    for (const JpegSegment &s : walk->segments) {
        const QString at = QString::number(s.offset);
        FUZZ_CHECK(s.offset >= after && s.end() <= bytes.size(), shown, at);
        FUZZ_CHECK(b[s.offset] == 0xFF && b[s.offset + 1] == s.marker, shown, at);
        FUZZ_CHECK(qFromBigEndian<quint16>(b + s.lengthOffset()) == s.dataLength + 2, shown, at);
        const QByteArrayView signature = appSignatureBytes(s.signature);
        FUZZ_CHECK(QByteArrayView(bytes).sliced(s.dataOffset(), s.dataLength).startsWith(signature), shown, at);
        FUZZ_CHECK(s.payloadLength() >= 0, shown, at);
        FUZZ_CHECK(s.marker != jpegStartOfScan || &s == &walk->segments.back(), shown, at);
        after = s.end();
    }
    FUZZ_CHECK(walk->extraneousBytes >= 0 && walk->extraneousBytes < bytes.size(), shown);
    if (const auto frame = !walk->segments.empty() ? jpegFrame(source, walk->segments.front()) : std::nullopt)
        FUZZ_CHECK(int(frame->sampling.size()) == frame->components, shown);
}

void checkPng(const QByteArray &bytes, const QString &shown, PngWalkEnd until)
{
    BytesSource source(bytes);
    const auto chunks = pngChunks(source, until);
    if (!chunks)
        return;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    FUZZ_CHECK(bytes.startsWith(pngSignature) && !chunks->empty() && chunks->front().is("IHDR"), shown);
    FUZZ_CHECK(chunks->back().is(until == PngWalkEnd::End ? "IEND" : "IDAT"), shown);
    qint64 next = pngSignature.size();
    for (const PngChunk &c : *chunks) {
        const QString at = QString::number(c.offset);
        const bool last = &c == &chunks->back();
        FUZZ_CHECK(c.offset == next && c.length <= 0x7fffffffu, shown, at);
        FUZZ_CHECK(c.dataOffset() <= bytes.size(), shown, at);
        FUZZ_CHECK(c.end() <= bytes.size() || (last && until == PngWalkEnd::FirstImageData), shown, at);
        FUZZ_CHECK(qFromBigEndian<quint32>(b + c.offset) == c.length, shown, at);
        FUZZ_CHECK(QByteArrayView(bytes).sliced(c.typeOffset(), 4) == QByteArrayView(c.type.data(), 4), shown, at);
        FUZZ_CHECK(last || !c.is(until == PngWalkEnd::End ? "IEND" : "IDAT"), shown, at);
        if (c.end() <= bytes.size())
            pngCrcMatches(source, c);
        next = c.end();
    }
}

void checkPsd(const QByteArray &bytes, const QString &shown)
{
    BytesSource source(bytes);
    const auto sections = psdSections(source);
    if (!sections)
        return;
    FUZZ_CHECK(bytes.startsWith("8BPS"), shown);
    FUZZ_CHECK(sections->header.version == 1 || sections->header.version == 2, shown);
    FUZZ_CHECK(sections->imageResourcesOffset >= psdHeaderSize + 4, shown);
    FUZZ_CHECK(sections->layerAndMaskOffset() <= bytes.size(), shown);
}

void checkWebp(const QByteArray &bytes, const QString &shown)
{
    BytesSource source(bytes);
    const auto walk = webpChunks(source);
    if (!walk)
        return;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    FUZZ_CHECK(bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP", shown);
    FUZZ_CHECK(walk->riffEnd == 8 + qint64(qFromLittleEndian<quint32>(b + 4)), shown);
    qint64 next = 12;
    for (const WebpChunk &c : walk->chunks) {
        const QString at = QString::number(c.offset);
        FUZZ_CHECK(c.offset == next && c.dataOffset() <= bytes.size(), shown, at);
        FUZZ_CHECK(QByteArrayView(bytes).sliced(c.offset, 4) == QByteArrayView(c.type.data(), 4), shown, at);
        FUZZ_CHECK(qFromLittleEndian<quint32>(b + c.offset + 4) == c.size, shown, at);
        FUZZ_CHECK(c.dataOffset() + c.size <= walk->riffEnd, shown, at);
        FUZZ_CHECK(c.end() <= bytes.size() || &c == &walk->chunks.back(), shown, at);
        next = c.end();
    }
}

void checkHeif(const QByteArray &bytes, const QString &shown)
{
    BytesSource source(bytes);
    const auto items = heifItems(source);
    if (items) {
        FUZZ_CHECK(bytes.mid(4, 4) == "ftyp", shown);
        for (const HeifItem &item : *items) {
            const QString id = QString::number(item.id);
            FUZZ_CHECK(item.constructionMethod >= 0 && item.constructionMethod <= 15, shown, id);
            for (const HeifItem::Extent &e : item.extents)
                FUZZ_CHECK(item.constructionMethod <= 1 && e.offset >= 0 && e.length >= 0
                               && e.offset + e.length <= bytes.size(), shown, id);
        }
    }

    const auto meta = heifMeta(source);
    if (!meta)
        return;
    FUZZ_CHECK(bytes.mid(4, 4) == "ftyp", shown);
    bool pastEnd = false;
    for (const HeifItem &item : meta->items) {
        const QString id = QString::number(item.id);
        bool runsPast = false;
        for (const HeifItem::Extent &e : item.extents) {
            FUZZ_CHECK(item.constructionMethod <= 1 && e.offset >= 0 && e.length >= 0, shown, id);
            runsPast = runsPast || e.offset + e.length > bytes.size();
        }
        // Only an extent in the file may run past its end, and is marked so.
        FUZZ_CHECK(runsPast == item.pastEnd && (!runsPast || item.constructionMethod == 0), shown, id);
        pastEnd = pastEnd || item.pastEnd;
        const HeifProperty *first = meta->properties.data();
        for (const HeifProperty *p : meta->propertiesOf(item.id))
            FUZZ_CHECK(p >= first && p < first + meta->properties.size(), shown, id);
    }
    // Where the writer's walk finds the items too, it finds the same, all
    // within the file.
    if (items) {
        FUZZ_CHECK(!pastEnd && !meta->cutShort && items->size() == meta->items.size(), shown);
        for (size_t i = 0; i < meta->items.size(); ++i) {
            const HeifItem &a = (*items)[i], &b = meta->items[i];
            FUZZ_CHECK(a.id == b.id && a.type == b.type && a.extents.size() == b.extents.size(), shown);
        }
    }
}

void checkJxl(const QByteArray &bytes, const QString &shown)
{
    BytesSource source(bytes);
    const auto boxes = jxlBoxes(source);
    if (!boxes)
        return;
    FUZZ_CHECK(bytes.startsWith(jxlContainerSignature) && !boxes->empty(), shown);
    qint64 next = 0;
    for (const IsoBox &b : *boxes) {
        const QString at = QString::number(b.offset);
        FUZZ_CHECK(b.offset == next && b.size >= b.headerSize && b.end() <= bytes.size(), shown, at);
        FUZZ_CHECK(QByteArrayView(bytes).sliced(b.offset + 4, 4) == QByteArrayView(b.type.data(), 4), shown, at);
        next = b.end();
    }
    FUZZ_CHECK(next == bytes.size(), shown);
}

void checkTiff(const QByteArray &bytes, const QString &shown)
{
    BytesSource source(bytes);
    const auto layout = tiffLayout(source);
    const auto header = tiffHeader(bytes);
    FUZZ_CHECK(!layout || header, shown);
    if (!layout)
        return;
    FUZZ_CHECK(layout->reach >= 8, shown);
    const auto first = tiffDirectory(source, header->firstDirectory, header->order);
    if (!first)
        return;
    FUZZ_CHECK(layout->reach >= first->offset + 2 + qint64(first->entries.size()) * 12 + 4, shown);
    FUZZ_CHECK(first->next != first->offset || layout->loops, shown);
    for (const TiffEntry &e : first->entries) {
        const QString tag = QString::number(e.tag);
        if (e.valueLength() > 4)
            FUZZ_CHECK(layout->reach >= e.valueOffset(header->order) + e.valueLength(), shown, tag);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t length)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
    const QString shown = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 64)).toHex());
    // The same bytes after each type's signature, so that every walk gets going.
    checkJpeg(bytes.startsWith("\xff\xd8") ? bytes : "\xff\xd8" + bytes, shown);
    const QByteArray png = bytes.startsWith(pngSignature) ? bytes : pngSignature.toByteArray() + bytes;
    checkPng(png, shown, PngWalkEnd::FirstImageData);
    checkPng(png, shown, PngWalkEnd::End);
    checkPsd(bytes, shown);
    checkWebp(bytes.startsWith("RIFF") ? bytes : "RIFF" + bytes.left(4) + "WEBP" + bytes.mid(4), shown);
    checkHeif(bytes, shown);
    checkJxl(bytes.startsWith(jxlContainerSignature) ? bytes : jxlContainerSignature.toByteArray() + bytes, shown);
    // The bytes after each byte order's mark, the first four the offset of IFD0.
    if (tiffHeader(bytes))
        checkTiff(bytes, shown);
    checkTiff(QByteArray("II*\0", 4) + bytes, shown);
    checkTiff(QByteArray("MM\0*", 4) + bytes, shown);
    return 0;
}
