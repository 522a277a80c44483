#pragma once

// How a resolution is written into an image file, worked out before a byte
// is written: the new file is the original with a few byte ranges replaced
// (a fixed-size field patched, a header segment or chunk swapped for a new
// one, a chunk or segment inserted), everything else copied as it is. The
// writer streams that list of changes into a new file and checks the result
// against it; the tests and the fuzz target check the same, so that the image
// data and every other piece of metadata stay as they were.
//
// One planner per container (planjpeg.cpp, planpng.cpp, plantiff.cpp,
// planbmp.cpp, planpsd.cpp, planwebp.cpp, planheif.cpp, planjxl.cpp); the
// places they share (EXIF, XMP, Photoshop's record) are planned once, in
// places.cpp. Private to imagewrite/ and its tests.

#include "containers/bytesource.h"
#include "refusal.h"
#include "target.h"

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace dimvaro::imagewrite {

using containers::BytesSource;
using containers::FileSource;
using containers::Source;

// Replace `removed` bytes at `offset` of the original with `inserted`
// (removed 0: an insertion). A plan's changes are sorted and do not overlap.
struct Change
{
    qint64 offset = 0;
    qint64 removed = 0;
    QByteArray inserted;
};

// A place in a file that declares a resolution.
struct Place
{
    enum class Kind { Jfif, Exif, Xmp, Photoshop, Phys, Tiff, Bmp };
    Kind kind = Kind::Exif;
    bool saying = false; // it says the value already
    bool added = false;  // the plan adds it: the file has none yet
};

// How to write a resolution into a file, or into a piece of one (an EXIF
// block, an XMP packet, Photoshop's record), whose changes are then relative
// to the piece.
struct Plan
{
    std::optional<Refusal> refusal; // the file cannot take the value
    std::vector<Change> changes;
    std::vector<Place> places;
    // Why the file is refused if a change moves bytes that follow it: it
    // holds offsets that would then point at something else (EXIF data that
    // points beyond its own block, a trailer with offsets from the file's
    // start). planFor refuses such a plan.
    std::optional<Refusal> ifMoved;

    // Every place says the value, and there is at least one: nothing to write.
    bool alreadySo() const;

    // A place found in the file.
    void found(Place::Kind kind, bool saying) { places.push_back({kind, saying, false}); }
    // A place the changes add.
    void adding(Place::Kind kind) { places.push_back({kind, false, true}); }
    // The places of a piece planned on its own, whose bytes are replaced
    // whole by the caller, and what it says of moving bytes.
    void adopt(const Plan &piece);
    // The places of a piece that starts at `offset`, and its changes, moved there.
    void include(const Plan &piece, qint64 offset);
    // The changes in order of offset, an insertion before a replacement at
    // the same offset.
    void sort();
};

// A plan that refuses the file.
Plan refused(Refusal why);

// Works out how to write `target` into the image held by `source`, by its
// type; refused with its ifMoved reason where the changes move bytes.
Plan planFor(Source &source, const Target &target);

// The original with the changes applied: what the new file must be.
QByteArray applied(const QByteArray &original, const std::vector<Change> &changes);

// How much longer the changes make what they apply to.
qint64 growth(const std::vector<Change> &changes);

// Whether a change to a source of `size` bytes moves bytes that follow it:
// one that inserts more or fewer bytes than it removes, anywhere but at the end.
bool movesBytes(const std::vector<Change> &changes, qint64 size);

// Metadata is read into memory whole; no real file has this much of it.
inline constexpr qint64 metadataLimit = 64 << 20;

// A number as bytes, most significant first or last.
template <typename T>
QByteArray bigEndianBytes(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

template <typename T>
QByteArray littleEndianBytes(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The planners, one per container; planFor picks one by the file's signature.
Plan planJpeg(Source &source, const Target &target);
Plan planPng(Source &source, const Target &target);
Plan planTiff(Source &source, const Target &target);
Plan planBmp(Source &source, const Target &target);
Plan planPsd(Source &source, const Target &target);
Plan planWebp(Source &source, const Target &target);
Plan planHeif(Source &source, const Target &target);
Plan planJxl(Source &source, const Target &target);

} // namespace dimvaro::imagewrite
