// The resolution in a JPEG XL file: the tags of its "Exif" box and the
// properties of its "xml " box, changed where they stand, so that no box
// moves. The codestream says nothing of a resolution; a bare codestream, or a
// container with neither box, is refused, and so is one whose metadata is
// Brotli-compressed ("brob"), which cannot be changed in place.
#include "places.h"

#include "containers/isobmff.h"

#include <algorithm>

namespace dimvaro::imagewrite {

Plan planJxl(Source &source, const Target &target)
{
    const auto start = source.read(0, std::min<qint64>(source.size(), 2));
    if (start && *start == QByteArray("\xff\x0a", 2))
        return refused(Refusal::WithoutExifOrXmp);
    const auto boxes = containers::jxlBoxes(source);
    if (!boxes)
        return refused(Refusal::Damaged);
    // XMP that declares no resolution is left as it is beside EXIF, which
    // then holds it.
    const XmpWithout without = std::any_of(boxes->begin(), boxes->end(),
                                           [](const containers::IsoBox &box) { return box.is("Exif"); })
                                   ? XmpWithout::Leave
                                   : XmpWithout::Add;
    Plan plan;
    for (const containers::IsoBox &box : *boxes) {
        if (box.is("brob")) {
            const auto inner = source.read(box.dataOffset(), 4);
            if (!inner)
                return refused(Refusal::Damaged);
            if (*inner == "Exif" || *inner == "xml ")
                return refused(Refusal::CompressedMetadata);
            continue;
        }
        const bool exif = box.is("Exif");
        if (!exif && !box.is("xml "))
            continue;
        if (box.dataSize() > metadataLimit)
            return refused(Refusal::MetadataTooLarge);
        const auto data = source.read(box.dataOffset(), box.dataSize());
        if (!data)
            return refused(Refusal::Damaged);
        const Plan piece = exif ? planStoredExifInPlace(*data, target) : planXmpInPlace(*data, target, without);
        if (piece.refusal)
            return piece;
        plan.include(piece, box.dataOffset());
    }
    if (plan.places.empty())
        return refused(Refusal::WithoutExifOrXmp);
    plan.sort();
    return plan;
}

} // namespace dimvaro::imagewrite
