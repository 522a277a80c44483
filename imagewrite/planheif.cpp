// The resolution in a HEIF (HEIC) or AVIF file: the tags of its EXIF item
// and the properties of its XMP item, changed where they stand, so that no
// box, item or offset moves. The pixels' properties (ispe, pixi) say nothing
// of a resolution, so a file with neither item is refused.
#include "places.h"

#include "containers/isobmff.h"

#include <algorithm>

namespace dimvaro::imagewrite {

Plan planHeif(Source &source, const Target &target)
{
    // Canon's CR3 raw files are in the same form; not written.
    const auto brands = containers::isoBrands(source);
    if (brands.empty() || std::find(brands.begin(), brands.end(), QByteArray("crx ")) != brands.end())
        return refused(Refusal::NotAWritableType);
    const auto items = containers::heifItems(source);
    if (!items)
        return refused(Refusal::Damaged);
    // XMP that declares no resolution is left as it is beside EXIF, which
    // then holds it.
    const XmpWithout without = std::any_of(items->begin(), items->end(),
                                           [](const containers::HeifItem &item) { return item.is("Exif"); })
                                   ? XmpWithout::Leave
                                   : XmpWithout::Add;
    Plan plan;
    for (const containers::HeifItem &item : *items) {
        const bool exif = item.is("Exif");
        const bool xmp = item.is("mime") && item.contentType == "application/rdf+xml";
        if (!exif && !xmp)
            continue;
        if (item.constructionMethod > 1 || item.extents.size() != 1)
            return refused(Refusal::MetadataInPieces);
        const auto &[offset, length] = item.extents.front();
        if (length > metadataLimit)
            return refused(Refusal::MetadataTooLarge);
        const auto data = source.read(offset, length);
        if (!data)
            return refused(Refusal::Damaged);
        const Plan piece = exif ? planStoredExifInPlace(*data, target) : planXmpInPlace(*data, target, without);
        if (piece.refusal)
            return piece;
        plan.include(piece, offset);
    }
    if (plan.places.empty())
        return refused(Refusal::WithoutExifOrXmp);
    plan.sort();
    return plan;
}

} // namespace dimvaro::imagewrite
