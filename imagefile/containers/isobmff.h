#pragma once

// The boxes of an ISO base media file (HEIF, HEIC, AVIF) and of a JPEG XL
// container, and the items of a HEIF file's "meta" box with where their
// bytes lie: enough to find the EXIF and XMP items and patch them in place.
// Offsets are from the start of the file.

#include "bytesource.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace dimvaro::containers {

struct IsoBox
{
    qint64 offset = 0;     // of its size field
    qint64 headerSize = 8; // 16 with a 64-bit size
    qint64 size = 0;       // of the whole box, header and all
    std::array<char, 4> type{};

    bool is(QByteArrayView name) const { return QByteArrayView(type.data(), 4) == name; }
    qint64 dataOffset() const { return offset + headerSize; }
    qint64 dataSize() const { return size - headerSize; }
    qint64 end() const { return offset + size; }
};

// The boxes one after another from `begin` to `end`: a 32-bit big-endian
// size (1: a 64-bit one follows the type; 0: up to `end`) and a four-letter
// type. Empty when a box is shorter than its header or runs past `end`, or
// `end` is past the source.
std::optional<std::vector<IsoBox>> isoBoxes(Source &source, qint64 begin, qint64 end);

// An item of a HEIF file's "meta" box ("iinf" entries, located by "iloc").
struct HeifItem
{
    struct Extent
    {
        qint64 offset = 0; // in the file
        qint64 length = 0;
    };
    std::uint32_t id = 0;
    std::array<char, 4> type{};
    QByteArray contentType;     // of a "mime" item
    int constructionMethod = 0; // 0: in the file, 1: in the "idat" box, 2: from other items
    std::vector<Extent> extents; // resolved to the file for methods 0 and 1, within it

    bool is(QByteArrayView name) const { return QByteArrayView(type.data(), 4) == name; }
};

// The brands of the "ftyp" box that opens the file, major brand first; empty
// when the file does not open with one.
std::vector<QByteArray> isoBrands(Source &source);

// The items of the top-level "meta" box. Empty when the file has no "ftyp"
// box first, no "meta" box, or its "iinf" or "iloc" boxes are cut short, use
// versions or sizes they do not define, or locate an item outside the file
// (or its "idat" box).
std::optional<std::vector<HeifItem>> heifItems(Source &source);

// A JPEG XL file in its container form opens with this box.
inline constexpr QByteArrayView jxlContainerSignature("\0\0\0\x0cJXL \r\n\x87\n", 12);

// The top-level boxes of a JPEG XL container: the signature box, "ftyp",
// the codestream ("jxlc", or "jxlp" parts), metadata ("Exif", "xml ", and
// Brotli-compressed boxes "brob" whose data starts with the type they hold).
// Empty when the file is not a container or a box runs out of it.
std::optional<std::vector<IsoBox>> jxlBoxes(Source &source);

} // namespace dimvaro::containers
