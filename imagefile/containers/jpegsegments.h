#pragma once

// The segments of a JPEG file, from its start marker up to its first scan:
// each one's marker, where it lies and how long it is, and for the
// application segments that hold metadata, which kind they hold (told by
// the signature their data starts with). Offsets are from the start of the
// file, for the reader to read fields and for the writer to patch them.

#include "bytesource.h"

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace dimvaro::containers {

// Markers, the byte after 0xFF.
inline constexpr std::uint8_t jpegApp0 = 0xE0;
inline constexpr std::uint8_t jpegApp1 = 0xE1;
inline constexpr std::uint8_t jpegApp13 = 0xED;
inline constexpr std::uint8_t jpegStartOfScan = 0xDA;

// The start of frame markers, SOF0 to SOF15 less DHT (C4), JPG (C8) and DAC (CC).
constexpr bool isJpegStartOfFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// What an application segment's data starts with.
enum class AppSignature {
    None,
    Jfif,      // APP0 "JFIF\0"
    Exif,      // APP1 "Exif\0\0", then a TIFF structure
    Xmp,       // APP1 "http://ns.adobe.com/xap/1.0/\0", then an XMP packet
    Photoshop, // APP13 "Photoshop 3.0\0", then Photoshop image resource blocks
};

// The signature's bytes, its terminating zeros included; empty for None.
QByteArrayView appSignatureBytes(AppSignature signature);

struct JpegSegment
{
    qint64 offset = 0;       // of the marker's 0xFF
    std::uint8_t marker = 0; // jpegApp0, 0xC0 for SOF0, ...
    qint64 dataLength = 0;   // the stored length less its own two bytes
    AppSignature signature = AppSignature::None;

    qint64 lengthOffset() const { return offset + 2; }
    qint64 dataOffset() const { return offset + 4; }
    qint64 end() const { return dataOffset() + dataLength; }
    // Where what follows the signature starts, and its length.
    qint64 payloadOffset() const { return dataOffset() + appSignatureBytes(signature).size(); }
    qint64 payloadLength() const { return end() - payloadOffset(); }
};

struct JpegSegments
{
    // In file order, the start of scan (SOS) last; the markers that have no
    // length (RSTn, TEM) are passed over and not listed.
    std::vector<JpegSegment> segments;
    // Bytes between segments that belong to no marker: decoders skip them
    // and go on, an editor that keeps offsets may rather refuse the file.
    // 0xFF bytes that pad before a marker are not counted.
    qint64 extraneousBytes = 0;
};

// Walks the segments of the JPEG file in `source`: the start of image marker
// (FF D8) at offset 0, then segments, each a marker (0xFF and a code, after
// any number of 0xFF fill bytes) and, but for RSTn and TEM, a 16-bit
// big-endian length that counts itself and the data. The walk ends with the
// first start of scan. Empty when the source does not start with FF D8, or
// before that scan meets another start of image marker, an end of image
// marker, a length under 2, a segment that runs past the end of the source,
// or the end of the source.
std::optional<JpegSegments> jpegSegments(Source &source);

// How far back from the end of a JPEG file its end of image marker (EOI,
// FF D9) is looked for: what cameras and phones append after it (a
// trailer of their own, a second image) is seldom longer.
inline constexpr qint64 jpegEndMarkerReach = 1 << 20;

// Whether the bytes of `source` from `from` up to `to` hold an end of image
// marker (FF D9), looked for from `to` back, 64 KiB at a time: it lies in
// the last block unless data follows it, so that a whole scan is rarely
// read. Empty when the bytes cannot be read. `lastBlock`, when given, gets
// the block read first, the one that ends at `to`.
std::optional<bool> jpegEndMarkerWithin(Source &source, qint64 from, qint64 to, QByteArray *lastBlock = nullptr);

// Whether `tail`, the last bytes of a file, ends with a trailer that holds
// offsets from the file's start, as exiftool knows them: AFCP's (its
// closing record, "AXS!" or "AXS*" and eight bytes, last in the file) and
// Samsung's (ending "\0\0SEFT", or "QDIOBS" where a QDIO block holds the
// offsets of a sound recording).
bool jpegEndsWithTrailerWithOffsets(QByteArrayView tail);

// A frame header (SOFn): the sample precision and the size in pixels.
struct JpegFrame
{
    std::uint8_t marker = 0;
    int precision = 0; // bits a sample: 8 or 12 as a rule, 2 to 16 for lossless
    std::uint16_t height = 0;
    std::uint16_t width = 0;
    int components = 0;
    // Each component's horizontal and vertical sampling factor, 4 bits each.
    std::vector<std::uint8_t> sampling;
};

// The frame header held by `segment`, read from `source`: precision (8 bits),
// height and width (16 bits each, big-endian), the number of components
// (8 bits), then 3 bytes a component (identifier, sampling factors,
// quantisation table). Empty when the segment is not a start of frame or its
// length is not 6 + 3 a component.
std::optional<JpegFrame> jpegFrame(Source &source, const JpegSegment &segment);

} // namespace dimvaro::containers
