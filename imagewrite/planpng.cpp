// The resolution in a PNG file: the pHYs chunk (added before the image data
// when missing), EXIF in an eXIf chunk, XMP in an iTXt chunk, and
// ImageMagick's raw EXIF and XMP profiles in text chunks.
#include "places.h"
#include "pngtext.h"
#include "xmppacket.h"

#include "containers/pngchunks.h"
#include "resolution.h"

#include <cmath>

namespace dimvaro::imagewrite {

namespace {

// This is the header a raw EXIF profile carries before its TIFF structure. It is searched for, not
// assumed to be at the start.
const QByteArray exifSignature("Exif\0\0", 6);

quint32 big32(const QByteArray &b, qsizetype i)
{
    return qFromBigEndian<quint32>(b.constData() + i);
}

// The new text of a text chunk that carries metadata: empty when it says the
// value already, refused when it cannot be read.
struct NewText
{
    Plan plan;
    // The text is absent both on refusal and where no change is needed. When present, it replaces
    // the chunk's text whole.
    std::optional<QByteArray> text;
};

NewText newTextOf(const QByteArray &keyword, bool raw, const TextChunk &chunk, const Target &target)
{
    // A raw profile's data is decoded by rawProfileOf. A plain iTXt XMP chunk uses its text as the
    // packet directly.
    const auto profile = raw ? rawProfileOf(chunk.text) : std::nullopt;
    if (raw && !profile)
        return {refused(Refusal::DamagedMetadata), {}};
    // Everything except the raw EXIF and APP1 profiles is XMP: either the raw xmp profile or a
    // non-raw chunk, which planPng passes on only for the XML:com.adobe.xmp iTXt chunk.
    if (keyword == "Raw profile type xmp" || !raw) {
        const QByteArray packet = raw ? profile->data : chunk.text;
        Plan xmp = planXmp(packet, target, XmpWithout::Leave); // pHYs holds it
        if (xmp.refusal || xmp.changes.empty())
            return {std::move(xmp), {}};
        // The chunk is rebuilt whole, so the edited packet may end up longer or shorter than the
        // original.
        const QByteArray edited = applied(packet, xmp.changes);
        // A raw profile is encoded again under its original name around the edited data.
        return {std::move(xmp), raw ? rawProfileText({profile->name, edited}) : edited};
    }
    // The TIFF structure follows an "Exif\0\0" signature.
    const qsizetype signature = profile->data.indexOf(exifSignature);
    // A raw EXIF or APP1 profile without the signature has no TIFF structure to find, so it is
    // refused as DamagedExif.
    if (signature < 0)
        return {refused(Refusal::DamagedExif), {}};
    const qsizetype start = signature + exifSignature.size();
    // planExif sees only the bytes after the signature. Whatever comes before them is kept as it
    // is in the new profile.
    Plan exif = planExif(profile->data.mid(start), target);
    if (exif.refusal || exif.changes.empty())
        return {std::move(exif), {}};
    const QByteArray tiff = applied(profile->data.mid(start), exif.changes);
    return {std::move(exif), rawProfileText({profile->name, profile->data.left(start) + tiff})};
}

} // namespace

Plan planPng(Source &source, const Target &target)
{
    Plan plan;
    // Dots per inch divided by metres per inch gives dots per metre; 300 dpi, for example, is
    // about 11811 per metre after rounding.
    const double perMetre = target.dpi() / resolution::metresPerInch;
    const auto count = static_cast<std::uint32_t>(std::round(perMetre));
    const auto physSays = [&](const QByteArray &data) {
        return data[8] == 1 && resolution::fromWholeCount(big32(data, 0), resolution::metresPerInch) == target.value
               && resolution::fromWholeCount(big32(data, 4), resolution::metresPerInch) == target.value;
    };
    // This tests whether the rounded count reads back as exactly the target. If it does not, any
    // pHYs that must be written or added is refused rather than approximated, while one that
    // already says the value needs nothing.
    const bool countHolds = resolution::fromWholeCount(count, resolution::metresPerInch) == target.value;
    // The nine bytes are the x and y counts, big-endian, followed by unit 1, the metre.
    const QByteArray physData = bigEndianBytes(count) + bigEndianBytes(count) + QByteArray(1, char(1));

    const auto chunks = containers::pngChunks(source, containers::PngWalkEnd::End);
    if (!chunks)
        return refused(Refusal::Damaged);
    // This holds the offset of the first IDAT, or -1 until one is seen. A pHYs counts as placed
    // only if it comes before that offset.
    qint64 firstImageData = -1;
    bool physBeforeImageData = false;
    for (const containers::PngChunk &c : *chunks) {
        const QByteArray type(c.type.data(), 4);
        const qint64 whole = c.end() - c.offset;
        const bool metadata = c.is("eXIf") || c.is("iTXt") || c.is("tEXt") || c.is("zTXt");
        // Only metadata chunks are limited, because they are read into memory whole; IDAT chunks
        // may be any size.
        if (metadata && c.length > metadataLimit)
            return refused(Refusal::MetadataTooLarge);
        if (c.is("IDAT")) {
            if (firstImageData < 0)
                firstImageData = c.offset;
        } else if (c.is("pHYs") && c.length == 9) {
            const QByteArray data = *source.read(c.dataOffset(), 9);
            // A pHYs after the image data is still patched, but it does not set this flag, so a
            // second pHYs is inserted before the first IDAT.
            physBeforeImageData |= firstImageData < 0;
            const bool saying = physSays(data);
            plan.found(Place::Kind::Phys, saying);
            if (!saying) {
                if (!countHolds)
                    return refused(Refusal::PngCannotHoldExactly);
                // The whole chunk, from its length field to its end, is swapped for one of the
                // same type carrying the new nine bytes.
                plan.changes.push_back({c.offset, whole, pngChunk(type, physData)});
            }
        } else if (c.is("eXIf")) {
            const QByteArray data = *source.read(c.dataOffset(), c.length);
            const Plan exif = planExif(data, target);
            if (exif.refusal)
                return exif;
            plan.adopt(exif);
            // eXIf is rebuilt whole with the changes applied, so planExif's changes may change its
            // length.
            if (!exif.changes.empty())
                plan.changes.push_back({c.offset, whole, pngChunk(type, applied(data, exif.changes))});
        } else if (metadata) {
            // Only the keyword is needed to tell a text from metadata.
            const auto keyword = source.read(c.dataOffset(), std::min<qint64>(c.length, 80));
            if (!keyword)
                return refused(Refusal::Damaged);
            // The keyword ends at the first NUL. Where none appears in the first 80 bytes, indexOf
            // gives -1 and left keeps all of them.
            const QByteArray name = keyword->left(keyword->indexOf('\0'));
            // XMP is recognised under this keyword only in an iTXt chunk. A tEXt or zTXt chunk
            // with it is passed over.
            const bool xmpPacket = c.is("iTXt") && name == "XML:com.adobe.xmp";
            const bool raw = name == "Raw profile type exif" || name == "Raw profile type APP1"
                             || name == "Raw profile type xmp";
            if (xmpPacket || raw) {
                // The full chunk is read only once its keyword shows it carries EXIF or XMP.
                const auto chunk = textChunkOf(type, *source.read(c.dataOffset(), c.length));
                if (!chunk)
                    return refused(Refusal::DamagedMetadata);
                const NewText edit = newTextOf(name, raw, *chunk, target);
                if (edit.plan.refusal)
                    return edit.plan;
                plan.adopt(edit.plan);
                // No text means the metadata already says the value, so the chunk stays as it is.
                if (edit.text) {
                    const auto newData = withText(type, *chunk, *edit.text);
                    if (!newData)
                        return refused(Refusal::DamagedMetadata);
                    plan.changes.push_back({c.offset, whole, pngChunk(type, *newData)});
                }
            }
        }
    }
    // Without any IDAT there is nowhere to put a pHYs, so the file is refused as damaged.
    if (firstImageData < 0)
        return refused(Refusal::Damaged);
    // The pHYs is inserted right before the first IDAT, where PNG requires it to lie. A pHYs found
    // after the image data stays where it is, next to the new one.
    if (!physBeforeImageData) {
        if (!countHolds)
            return refused(Refusal::PngCannotHoldExactly);
        plan.changes.push_back({firstImageData, 0, pngChunk("pHYs", physData)});
        plan.adding(Place::Kind::Phys);
    }
    // The changes arrive in chunk order, except for the pHYs insertion pushed last; sorting moves
    // it to its offset.
    plan.sort();
    return plan;
}

} // namespace dimvaro::imagewrite
