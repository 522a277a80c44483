// The resolution in a BMP file: the info header's pixels per metre. An OS/2
// bitmap's header, and any under 40 bytes, has no such field.
#include "plan.h"

#include "containers/bmpheader.h"
#include "resolution.h"

#include <cmath>

namespace dimvaro::imagewrite {

Plan planBmp(Source &source, const Target &target)
{
    const auto header = containers::bmpHeader(source);
    if (!header)
        return refused(Refusal::Damaged);
    if (header->infoSize == 12)
        return refused(Refusal::Os2Bmp);
    if (header->infoSize < 40)
        return refused(Refusal::BmpWithoutField);
    if (source.size() < containers::bmpHeaderBytes)
        return refused(Refusal::Damaged);
    // Uncompressed rows: the file must hold them all.
    if (header->compression == 0 || header->compression == 3) {
        const qint64 row = (header->width * header->bitsPerPixel + 31) / 32 * 4;
        const qint64 room = source.size() - qint64(header->pixelsOffset);
        if (room < 0 || (row > 0 && header->height > room / row))
            return refused(Refusal::Damaged);
    }
    const auto says = [&](std::uint32_t perMetre) {
        return resolution::fromWholeCount(perMetre, resolution::metresPerInch) == target.value;
    };
    Plan plan;
    const bool saying = says(header->horizontal) && says(header->vertical);
    plan.found(Place::Kind::Bmp, saying);
    if (saying)
        return plan;
    const auto count = static_cast<std::uint32_t>(std::round(target.dpi() / resolution::metresPerInch));
    if (resolution::fromWholeCount(count, resolution::metresPerInch) != target.value)
        return refused(Refusal::BmpCannotHoldExactly);
    plan.changes.push_back({containers::bmpHorizontalResolutionOffset, 8,
                            littleEndianBytes(count) + littleEndianBytes(count)});
    return plan;
}

} // namespace dimvaro::imagewrite
