// The header of a JPEG XL file, read by libjxl: the image's basic
// information and the Exif and "xml " boxes, never its frames.
#include "jpegxl.h"

#include <QtEndian>

#include <jxl/decode.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace dimvaro::boxedimage {

namespace {

// What libjxl may hold allocated at once while reading a header. A header
// needs a few hundred kilobytes; a file crafted to make the decoder allocate
// more is refused rather than allowed to.
constexpr std::size_t allocationBudget = 64 * 1024 * 1024;

// How many bytes of the file libjxl gets at a time.
constexpr qint64 pieceSize = 16 * 1024;

// libjxl's allocations, counted against the budget. Each block carries its
// size in front of it, for the count to go down when it is freed.
struct Allocations
{
    std::size_t held = 0;
};

constexpr std::size_t blockHeader = alignof(std::max_align_t);

void *allocate(void *opaque, size_t size)
{
    auto *allocations = static_cast<Allocations *>(opaque);
    if (size > allocationBudget - allocations->held)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(blockHeader + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    allocations->held += size;
    return block + blockHeader;
}

void release(void *opaque, void *address)
{
    if (!address)
        return;
    auto *block = static_cast<unsigned char *>(address) - blockHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    static_cast<Allocations *>(opaque)->held -= size;
    std::free(block);
}

// The box being kept, in a buffer that grows as libjxl fills it: at every
// release, all but the unused bytes at its end are filled.
struct KeptBox
{
    QByteArray *into = nullptr; // where its bytes go once it ends
    QByteArray buffer;
};

bool isType(const JxlBoxType type, const char *name)
{
    return std::memcmp(type, name, 4) == 0;
}

} // namespace

bool isJpegXlFile(QByteArrayView start)
{
    const JxlSignature signature =
        JxlSignatureCheck(reinterpret_cast<const uint8_t *>(start.data()), std::size_t(start.size()));
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

std::optional<Primary> readJpegXl(containers::Source &source)
{
    Allocations allocations;
    const JxlMemoryManager memory{&allocations, &allocate, &release};
    const std::unique_ptr<JxlDecoder, decltype(&JxlDecoderDestroy)> decoder(JxlDecoderCreate(&memory),
                                                                             &JxlDecoderDestroy);
    if (!decoder)
        return std::nullopt;
    JxlDecoder *const dec = decoder.get();
    if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_BOX) != JXL_DEC_SUCCESS
        || JxlDecoderSetDecompressBoxes(dec, JXL_TRUE) != JXL_DEC_SUCCESS)
        return std::nullopt;

    Primary primary;
    bool sized = false;
    KeptBox kept;
    const auto finishBox = [&] {
        if (!kept.into)
            return;
        const size_t unused = JxlDecoderReleaseBoxBuffer(dec);
        *kept.into = kept.buffer.left(kept.buffer.size() - qsizetype(unused));
        kept = {};
    };

    QByteArray input; // the bytes handed to libjxl and not yet used
    qint64 next = 0;  // where the next piece starts in the file
    bool closed = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
        switch (status) {
        case JXL_DEC_NEED_MORE_INPUT: {
            const size_t unused = JxlDecoderReleaseInput(dec);
            if (next >= source.size()) {
                // At the file's end. Once the size is read, the input is
                // closed, for a last box to end with the file; before, a file
                // cut short is simply no image (closing would have libjxl
                // report the missing input on stderr). A box cut short
                // loses what it held.
                if (!sized)
                    return std::nullopt;
                if (!closed) {
                    closed = true;
                    if (JxlDecoderSetInput(dec, reinterpret_cast<const uint8_t *>(input.constData())
                                                    + (input.size() - qsizetype(unused)),
                                           unused)
                        != JXL_DEC_SUCCESS)
                        return std::nullopt;
                    JxlDecoderCloseInput(dec);
                    break;
                }
                kept = {};
                primary.exif = exifStructure(primary.exif);
                return primary;
            }
            const qint64 length = std::min(pieceSize, source.size() - next);
            const auto piece = source.read(next, length);
            if (!piece)
                return std::nullopt;
            next += length;
            input = input.right(qsizetype(unused)) + *piece;
            if (JxlDecoderSetInput(dec, reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()))
                != JXL_DEC_SUCCESS)
                return std::nullopt;
            break;
        }
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS || info.xsize == 0 || info.ysize == 0)
                return std::nullopt;
            // The codestream's own orientation turns the image; 5 to 8
            // turn it by a quarter.
            const bool quarterTurn = info.orientation >= JXL_ORIENT_TRANSPOSE;
            primary.width = quarterTurn ? info.ysize : info.xsize;
            primary.height = quarterTurn ? info.xsize : info.ysize;
            sized = true;
            break;
        }
        case JXL_DEC_BOX: {
            finishBox();
            JxlBoxType type;
            if (JxlDecoderGetBoxType(dec, type, JXL_TRUE) != JXL_DEC_SUCCESS)
                return std::nullopt;
            QByteArray *into = nullptr;
            if (isType(type, "Exif") && primary.exif.isEmpty())
                into = &primary.exif;
            else if (isType(type, "xml ") && primary.xmp.isEmpty())
                into = &primary.xmp;
            if (into) {
                kept.into = into;
                kept.buffer = QByteArray(4096, Qt::Uninitialized);
                JxlDecoderSetBoxBuffer(dec, reinterpret_cast<uint8_t *>(kept.buffer.data()),
                                       size_t(kept.buffer.size()));
            }
            break;
        }
        case JXL_DEC_BOX_NEED_MORE_OUTPUT: {
            const size_t unused = JxlDecoderReleaseBoxBuffer(dec);
            if (!kept.into || kept.buffer.size() * 2 > largestMetadata) {
                // More than is read: the rest of the box is passed over.
                kept = {};
                break;
            }
            // The buffer doubles; libjxl goes on after the bytes filled.
            const qsizetype filled = kept.buffer.size() - qsizetype(unused);
            kept.buffer.resize(kept.buffer.size() * 2);
            JxlDecoderSetBoxBuffer(dec, reinterpret_cast<uint8_t *>(kept.buffer.data()) + filled,
                                   size_t(kept.buffer.size() - filled));
            break;
        }
        case JXL_DEC_SUCCESS:
            finishBox();
            if (!sized)
                return std::nullopt;
            primary.exif = exifStructure(primary.exif);
            return primary;
        default: // JXL_DEC_ERROR, and events not asked for
            // Damaged, or cut short after the size: the size and what
            // metadata came whole before the end.
            if (!closed || !sized)
                return std::nullopt;
            kept = {};
            primary.exif = exifStructure(primary.exif);
            return primary;
        }
    }
}

} // namespace dimvaro::boxedimage
