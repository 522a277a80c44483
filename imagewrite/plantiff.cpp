// The resolution in a TIFF file: the tags of its first image (tiffifd.h).
// BigTIFF, with its 64-bit offsets, is refused.
#include "plan.h"
#include "tiffifd.h"

namespace dimvaro::imagewrite {

Plan planTiff(Source &source, const Target &target)
{
    if (source.read(2, 2) == QByteArray("+\0", 2) || source.read(2, 2) == QByteArray("\0+", 2))
        return refused(Refusal::BigTiff);
    Plan plan = planIfdResolution(source, target, Place::Kind::Tiff);
    if (plan.refusal)
        return refused(Refusal::Damaged);
    return plan;
}

} // namespace dimvaro::imagewrite
