// The resolution in a TIFF file: the tags of its first image (tiffifd.h),
// and beside them that image's XMP packet (tag 700) and Photoshop's
// resolution record among its image resources (tag 34377), so that every
// place a reader may take the resolution from says the same. BigTIFF, with
// its 64-bit offsets, is refused, and so is a file whose directories lead
// back to one already seen: a new first directory would add a page.
#include "places.h"
#include "plan.h"
#include "tiffifd.h"
#include "xmppacket.h"

#include "containers/tiffdirectory.h"

namespace dimvaro::imagewrite {

namespace {

// The blanks a packet that outgrows its place is given when it is written
// anew at the end, as XMP writers pad a packet: the next edit then fits
// where it is, and the file does not grow by a packet at every write.
constexpr qsizetype xmpPadding = 2048;

} // namespace

Plan planTiff(Source &source, const Target &target)
{
    if (source.read(2, 2) == QByteArray("+\0", 2) || source.read(2, 2) == QByteArray("\0+", 2))
        return refused(Refusal::BigTiff);
    const auto layout = containers::tiffLayout(source);
    if (!layout)
        return refused(Refusal::Damaged);
    if (layout->loops)
        return refused(Refusal::TiffChainLoops);
    const std::vector<IfdValuePlanner> values = {
        // The directory always holds the resolution: a packet without one is left.
        {tiffTagXmp,
         [&target](const QByteArray &packet) { return planXmp(packet, target, XmpWithout::Leave, xmpPadding); }},
        {tiffTagPhotoshop, [&target](const QByteArray &run) { return planPhotoshopResources(run, target); }},
    };
    Plan plan = planIfdResolution(source, target, Place::Kind::Tiff, values);
    if (plan.refusal == Refusal::DamagedTiff)
        return refused(Refusal::Damaged);
    if (plan.refusal)
        return plan;
    // Bytes appended where an offset already points past the end would be
    // read in place of what it was meant to find.
    if (layout->reach > source.size() && growth(plan.changes) != 0)
        return refused(Refusal::Damaged);
    return plan;
}

} // namespace dimvaro::imagewrite
