#pragma once

// PNG chunks as the writer rewrites them: a chunk with its checksum, and the
// text chunks (tEXt, zTXt, iTXt) that carry XMP packets and ImageMagick's raw
// EXIF and XMP profiles, compressed or not.

#include <QByteArray>

#include <optional>

namespace dimvaro::imagewrite {

// A whole chunk: length, type, data, CRC.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data);

// EXIF or XMP data in a PNG text chunk as ImageMagick writes it (and Exiv2
// reads it): keyword "Raw profile type exif", "... APP1" or "... xmp", and
// a text of a newline, the profile's name, its length in bytes and then the
// bytes in hexadecimal, 72 digits to a line.
struct RawProfile
{
    QByteArray name;
    QByteArray data;
};

std::optional<RawProfile> rawProfileOf(const QByteArray &text);
QByteArray rawProfileText(const RawProfile &profile);

// The text of a tEXt, zTXt or iTXt chunk, and what comes before it.
struct TextChunk
{
    QByteArray keyword;
    QByteArray head; // everything before the text, iTXt's compression flag cleared
    QByteArray text;
};

// Empty when the chunk is broken.
std::optional<TextChunk> textChunkOf(const QByteArray &type, const QByteArray &data);

// The chunk's data with a new text, compressed again in a zTXt.
std::optional<QByteArray> withText(const QByteArray &type, const TextChunk &chunk, const QByteArray &text);

} // namespace dimvaro::imagewrite
