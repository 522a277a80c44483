// The fields of PNG and JPEG headers, read through the walks over their
// chunks and segments.
#include "formatfields.h"

#include "containers/jpegsegments.h"
#include "containers/pngchunks.h"

#include <QtEndian>

namespace dimvaro::formatfields {

using namespace containers;

namespace {

// Whether a PNG's colour type and bit depth go together.
bool validPngDepth(int colourType, int depth)
{
    switch (colourType) {
    case 0: // grey
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: // truecolour
    case 4: // grey and alpha
    case 6: // truecolour and alpha
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

bool isCritical(const PngChunk &chunk)
{
    // An uppercase first letter marks a critical chunk, one a decoder must understand: "PLTE" is
    // one, "pHYs" is not.
    return chunk.type[0] >= 'A' && chunk.type[0] <= 'Z';
}

} // namespace

std::optional<Fields> readPng(Source &source)
{
    const auto chunks = pngChunks(source, PngWalkEnd::FirstImageData);
    if (!chunks)
        return std::nullopt;
    const PngChunk &header = chunks->front();
    // A header of any other length gives empty, and the file is refused.
    const auto ihdr = header.length == 13 ? source.read(header.dataOffset(), 13) : std::nullopt;
    if (!ihdr || !pngCrcMatches(source, header))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(ihdr->constData());
    Fields fields;
    fields.width = qFromBigEndian<quint32>(bytes);
    fields.height = qFromBigEndian<quint32>(bytes + 4);
    const int depth = bytes[8], colourType = bytes[9];
    // Besides the size and depth, the compression and filter methods must be 0 and the interlace
    // method 0 or 1.
    if (fields.width == 0 || fields.height == 0 || fields.width > 0x7fffffffu || fields.height > 0x7fffffffu
        || !validPngDepth(colourType, depth) || bytes[10] != 0 || bytes[11] != 0 || bytes[12] > 1)
        return std::nullopt;
    bool palette = false;
    bool phys = false;
    // Skips the first chunk, the header, and the last, the first image data chunk.
    for (std::size_t i = 1; i + 1 < chunks->size(); ++i) {
        const PngChunk &chunk = (*chunks)[i];
        // Set whether or not the chunk's CRC matches.
        if (chunk.is("eXIf") || chunk.is("tEXt") || chunk.is("zTXt") || chunk.is("iTXt"))
            fields.mayHoldExif = true;
        if (isCritical(chunk)) {
            // A second PLTE, or a PLTE with a wrong CRC, refuses the file like an unknown critical
            // chunk.
            if (!chunk.is("PLTE") || palette || !pngCrcMatches(source, chunk))
                return std::nullopt;
            palette = true;
        } else if (!phys && chunk.is("pHYs") && chunk.length == 9 && pngCrcMatches(source, chunk)) {
            const auto data = source.read(chunk.dataOffset(), 9);
            if (!data)
                return std::nullopt;
            phys = true;
            fields.horizontal = qFromBigEndian<quint32>(data->constData());
            fields.vertical = qFromBigEndian<quint32>(data->constData() + 4);
            fields.unit = static_cast<uchar>(data->at(8));
        }
    }
    // Colour type 3 needs a palette; the other types may have one or not.
    if (colourType == 3 && !palette)
        return std::nullopt;
    // The image data chunk's offset is also the length of everything before it.
    fields.imageDataOffset = chunks->back().offset;
    return fields;
}

std::optional<Fields> readJpeg(Source &source)
{
    const auto walk = jpegSegments(source);
    if (!walk)
        return std::nullopt;
    Fields fields;
    std::optional<JpegFrame> frame;
    for (const JpegSegment &segment : walk->segments) {
        if (isJpegStartOfFrame(segment.marker)) {
            const std::uint8_t m = segment.marker;
            const bool decoded = m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA;
            // A second frame header, or a coding process outside this set, refuses the file.
            if (frame || !decoded)
                return std::nullopt;
            frame = jpegFrame(source, segment);
            if (!frame || frame->width == 0 || frame->height == 0 || frame->components == 0)
                return std::nullopt;
        } else if (segment.signature == AppSignature::Jfif && segment.dataLength >= 14) {
            const auto data = source.read(segment.dataOffset(), 14);
            if (!data)
                return std::nullopt;
            // The unit is at 7 and the two 16-bit big-endian densities at 8 and 10. A later JFIF
            // segment overwrites an earlier one, so the last gives the density.
            fields.unit = static_cast<uchar>(data->at(7));
            fields.horizontal = qFromBigEndian<quint16>(data->constData() + 8);
            fields.vertical = qFromBigEndian<quint16>(data->constData() + 10);
        } else if (segment.signature == AppSignature::Exif) {
            fields.mayHoldExif = true;
        } else if (segment.signature == AppSignature::Photoshop) {
            const auto payload = source.read(segment.payloadOffset(), segment.payloadLength());
            if (!payload)
                return std::nullopt;
            // Joined without separators, so a block split across segments reads on unbroken.
            fields.photoshopResources += *payload;
        }
    }
    // The walk ends with the scan header: its component count, 1 to 4, and
    // two bytes for each, then three more.
    const JpegSegment &scan = walk->segments.back();
    const auto count = scan.dataLength > 0 ? source.read(scan.dataOffset(), 1) : std::nullopt;
    const int inScan = count ? static_cast<uchar>(count->at(0)) : 0;
    // For 3 components the scan header must be exactly 1 + 6 + 3 = 10 bytes; a frame is required
    // as well.
    if (!frame || inScan < 1 || inScan > 4 || scan.dataLength != 1 + 2 * inScan + 3)
        return std::nullopt;
    constexpr int largestSide = 65500;
    if (frame->width > largestSide || frame->height > largestSide || frame->components > 10)
        return std::nullopt;
    if (frame->precision == 8) {
        // Each byte holds the horizontal factor in its high nibble and the vertical one in its
        // low: 0x21 is 2 by 1.
        for (const std::uint8_t factors : frame->sampling) {
            const int horizontal = factors >> 4, vertical = factors & 0xF;
            if (horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4)
                return std::nullopt;
        }
    } else if (frame->precision != 12) {
        return std::nullopt;
    }
    fields.width = frame->width;
    fields.height = frame->height;
    // The scan's end, right after its header, is where its coded data starts.
    fields.imageDataOffset = scan.end();
    return fields;
}

} // namespace dimvaro::formatfields
