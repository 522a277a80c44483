#pragma once

// The boxes of an ISO base media file (HEIF, HEIC, AVIF) and of a JPEG XL
// container, and the items of a HEIF file's "meta" box with where their
// bytes lie: enough to find the EXIF and XMP items and patch them in place,
// and to tell the primary image's size from its properties without reading
// its coded data. Offsets are from the start of the file.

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

// The top-level boxes of a file that may have been cut short: those that lie
// whole in it, one after another from its start, up to the end of the file
// or to a box that runs past it (a file cut short in its image data), which
// ends the walk. Empty when a box is shorter than its header.
struct IsoTopLevel
{
    std::vector<IsoBox> boxes;
    bool cutShort = false; // the file ends inside a box, or inside a box's header
};
std::optional<IsoTopLevel> isoTopLevel(Source &source);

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
    bool hidden = false;        // not meant to be shown on its own
    int constructionMethod = 0; // 0: in the file, 1: in the "idat" box, 2: from other items
    int dataReference = 0;      // 0: this file; else an entry of "dinf", another file
    std::vector<Extent> extents; // resolved to the file for methods 0 and 1, within it
    // heifMeta only: an extent in the file (method 0) runs past its end, which
    // then holds less than the item.
    bool pastEnd = false;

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

// A reference between items ("iref"): from one item to others, of a type
// such as "dimg" (a derived image from the images it is made of), "thmb" (a
// thumbnail of an image), "cdsc" (metadata describing an image).
struct HeifReference
{
    std::array<char, 4> type{};
    std::uint32_t from = 0;
    std::vector<std::uint32_t> to;

    bool is(QByteArrayView name) const { return QByteArrayView(type.data(), 4) == name; }
};

// A property of the "ipco" box, with the values of those that make an
// image's size as it is seen; of the others, the type only.
struct HeifProperty
{
    std::array<char, 4> type{};
    // "ispe": the image's size as coded.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // "irot": quarter turns anticlockwise, 0 to 3.
    int quarterTurns = 0;
    // "imir": 0 mirrors about a vertical axis, 1 about a horizontal one.
    int mirrorAxis = 0;
    // "clap", the clean aperture: width, height, horizontal and vertical
    // offset, each a numerator and a denominator as stored (the offsets'
    // numerators signed).
    std::array<std::uint32_t, 8> cleanAperture{};

    bool is(QByteArrayView name) const { return QByteArrayView(type.data(), 4) == name; }
};

// Everything the "meta" box of a HEIF file says of its items: what they are,
// where their bytes lie, how they refer to one another and which properties
// each has.
struct HeifMeta
{
    QByteArray handler;          // "hdlr": "pict" in an image file
    std::uint32_t primary = 0;   // "pitm": the primary item; 0 without the box
    std::vector<HeifItem> items; // in "iinf" order
    std::vector<HeifReference> references;
    std::vector<HeifProperty> properties; // "ipco", in order: an association's index 1 is the first
    // "ipma": each item's properties as indices into `properties` (1 the
    // first), in the order they apply.
    struct Association
    {
        std::uint32_t item = 0;
        std::vector<std::uint16_t> properties;
    };
    std::vector<Association> associations;
    // The file ends inside a box after "meta" (its image data, cut short).
    bool cutShort = false;

    const HeifItem *item(std::uint32_t id) const;
    // The item's properties, in the order they apply.
    std::vector<const HeifProperty *> propertiesOf(std::uint32_t id) const;
    // The items that `from` refers to by references of `type`, in order.
    std::vector<std::uint32_t> referencedFrom(std::uint32_t from, QByteArrayView type) const;
};

// The top-level "meta" box of a file that may have been cut short after it:
// items whose extents in the file run past its end are kept, marked pastEnd.
// Empty when the file has no "ftyp" box first, no whole "meta" box, or its
// item, reference or property boxes are cut short, use versions or sizes
// they do not define, locate an item outside its "idat" box, or associate
// a property that "ipco" does not hold.
std::optional<HeifMeta> heifMeta(Source &source);

// A JPEG XL file in its container form opens with this box.
inline constexpr QByteArrayView jxlContainerSignature("\0\0\0\x0cJXL \r\n\x87\n", 12);

// The top-level boxes of a JPEG XL container: the signature box, "ftyp",
// the codestream ("jxlc", or "jxlp" parts), metadata ("Exif", "xml ", and
// Brotli-compressed boxes "brob" whose data starts with the type they hold).
// Empty when the file is not a container or a box runs out of it.
std::optional<std::vector<IsoBox>> jxlBoxes(Source &source);

} // namespace dimvaro::containers
