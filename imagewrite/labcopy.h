#pragma once

// A copy of an image for a print lab: the image cut to a print format's
// shape (or set whole on a canvas of that shape, with white edges), at the
// resolution that prints it at the format's size, in a new file beside the
// original or in a folder chosen. The original is only read.
//
// A JPEG is cut without decoding a pixel, its blocks' coefficients copied
// as they are: the cut's corner is moved onto the grid of blocks the file
// is coded in (by a few pixels at most, said in the result). A JPEG that
// TurboJPEG cannot cut so (12-bit, lossless, sampling it does not know) is
// re-encoded only when the caller says so, having asked; white edges always
// re-encode. PNG, TIFF and BMP files are re-encoded without loss into their
// own type, with their bit depth (16 bits stay 16) and ICC profile;
// Photoshop (its composite image, RGB or grey), WebP, GIF, HEIF, AVIF and
// JPEG XL files into a JPEG (quality 95, colour not subsampled) or a PNG, as
// asked. Re-encoded pixels are turned upright, their orientation then
// normal.
//
// The copy's EXIF and XMP say its size, its EXIF has no thumbnail, and the
// orientation, ICC profile, EXIF, XMP and IPTC are kept where its type
// holds them (copymetadata.h); every field that declares a resolution says the copy's, as the
// resolution writer makes them (resolutionwriter.h). The new file is made
// without a name in its folder, read back and checked (its size, its
// resolution, and for a cut without decoding its coefficients), flushed,
// then linked under a name no file has: nothing is replaced, and on any
// failure nothing is left behind.
//
// A caller with many files (a list, the command line) hands them over in
// one run (makeLabCopies), which makes them two at a time and pays for the
// disk once a group of copies rather than once a copy, as the resolution
// writer's run over many files does; a single copy is a run of one.

#include "cropframe.h"
#include "imageheader.h"
#include "refusal.h"
#include "resolutionwriter.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace dimvaro {

// A print format for a copy: its sides in centimetres, either way round
// (they are turned to the image: a landscape image gets the long side
// across), and the name the list gives it ("20×30", "A4"), or none for
// sides typed by hand.
struct CopyFormat
{
    double firstCm = 0;
    double secondCm = 0;
    QString listedName;
};

enum class CopyShape {
    Cut,        // the part of the image with the format's proportions
    WhiteEdges, // the whole image, with white margins to the format's proportions
};

// The type a copy of a Photoshop, WebP, GIF, HEIF, AVIF or JPEG XL file is
// made in.
enum class CopyType { Jpeg, Png };

struct LabCopyRequest
{
    QString path; // the original
    CopyFormat format;
    CopyShape shape = CopyShape::Cut;
    // The format the other way round from the image's shape (a landscape
    // image's long side down), as a window that lets the format be turned
    // asks.
    bool turned = false;
    FramePosition position; // of a cut
    // The folder the copy goes into; empty: the original's.
    QString folder;
    // The copy's file name; empty: the original's name and the format's
    // (labCopyName). Either way a name already taken gets " (2)", " (3)"...
    QString name;
    // A JPEG that cannot be cut without decoding is re-encoded (quality 95,
    // 4:4:4) rather than refused: only once the person has said so.
    bool reencodeJpeg = false;
    CopyType otherTypesAs = CopyType::Jpeg;
    // With it, an original whose stamp differs is refused.
    std::optional<FileStamp> openedAs;
};

enum class CopyEncoding { Lossless, Reencoded };

// What a copy is, or would be.
struct LabCopy
{
    qint64 imageWidth = 0; // the original, as seen
    qint64 imageHeight = 0;
    // The cut (on the grid of blocks) or the canvas, its size, resolution
    // and print size.
    CopyGeometry geometry;
    // How far the cut was moved onto the grid of blocks, as seen.
    qint64 movedX = 0;
    qint64 movedY = 0;
    CopyEncoding encoding = CopyEncoding::Lossless;
    QString path; // the copy's, once made
};

struct LabCopyResult
{
    std::optional<LabCopy> copy;
    std::optional<Refusal> refusal; // when there is no copy
    // With NotAReadableImage: why the reader gives no header.
    std::optional<ReadFailure> readFailure;
};

// What the copy would be, worked out from the file's header without
// writing anything (for a window that shows the cut before it is made):
// refused for the reasons makeLabCopy refuses a file before it reads its
// pixels. A JPEG is said to be cut without loss when TurboJPEG can read its
// coding.
LabCopyResult planLabCopy(const LabCopyRequest &request);

// Makes the copy: a run of one (below), its file and its folder flushed
// before it returns.
LabCopyResult makeLabCopy(const LabCopyRequest &request);

// How a run of copies goes: how many are made at once (a copy's cut and
// its check take a core each, and a copy waits for the disk about as long
// as it works), and how many copies a group holds before it is flushed, at
// most: so many files, or so many bytes of copies (until it is linked, a
// nameless copy holds its place on the disk), or those made within so long
// of its first (its report waits for the group's: a list's rows and the
// command line's lines come at least this often).
struct LabCopyLimits
{
    int atOnce = 2;
    GroupLimits group{16, qint64(64) << 20};
    std::chrono::milliseconds reportWithin{500};
};

// Makes the copy of each request, as makeLabCopy does and with the same
// promise for each, paying for the disk once a group rather than once a
// copy: the copies of a group are made (several at once), written and
// checked without a name, flushed to the disk together, then each linked
// under its name in the order of the requests, then each folder linked
// into flushed once. A power cut before the links leaves no copy, and
// after, each copy whole or none. A group's flush that fails refuses every
// copy of the group with the reason, and none is linked. onDone has each
// copy's result, in the order of the requests, once it is linked (or once
// it is refused, in its turn). isCancelled is asked before each copy is
// begun, and only then: once it is true no more copies are begun, the
// copies in hand (begun already) are finished, flushed, linked and
// reported, and the run ends; copies not begun are not reported. False when
// a folder could not be flushed to the disk.
bool makeLabCopies(const std::vector<LabCopyRequest> &requests, const std::function<bool()> &isCancelled,
                   const std::function<void(int index, const LabCopyResult &result)> &onDone,
                   const LabCopyLimits &limits = {});

// The copy's file name: the original's name, an underscore and the format
// ("foto_20x30.jpg", "foto_A4.jpg"; sides typed by hand in centimetres,
// with a point: "foto_21x29.7cm.jpg"), then " (2)", " (3)"... from the
// second attempt on, with `suffix` (".jpg") for its type.
QString labCopyName(const QString &originalName, const CopyFormat &format, const QString &suffix, int attempt);

} // namespace dimvaro
