// EXIF data and Photoshop's resolution record, planned once for every
// container that holds them.
#include "places.h"

#include "containers/photoshop.h"
#include "resolution.h"
#include "tiffifd.h"

#include <cmath>

namespace dimvaro::imagewrite {

Plan planExif(const QByteArray &tiff, const Target &target)
{
    BytesSource source(tiff);
    Plan plan = planIfdResolution(source, target, Place::Kind::Exif);
    if (plan.refusal)
        return refused(Refusal::DamagedExif);
    return plan;
}

namespace {

std::optional<std::uint32_t> fixedOf(const Target &target)
{
    const double fixed = std::round(target.dpi() * 65536);
    if (fixed > 0x7fffffff)
        return std::nullopt;
    return static_cast<std::uint32_t>(fixed);
}

bool fixedSays(std::uint32_t fixed, const Target &target)
{
    return fixed <= 0x7fffffff && resolution::fromRatio(fixed / 65536.0, 1) == target.value;
}

} // namespace

// The record: hRes, hResUnit, widthUnit, vRes, vResUnit, heightUnit.
Plan planPhotoshopRecord(const QByteArray &record, const Target &target)
{
    const auto fixed = fixedOf(target);
    if (!fixed)
        return refused(Refusal::PhotoshopLimit);
    Plan plan;
    const bool saying = record.size() >= containers::resolutionInfoSize
                        && fixedSays(qFromBigEndian<quint32>(record.constData()), target)
                        && fixedSays(qFromBigEndian<quint32>(record.constData() + 8), target);
    plan.found(Place::Kind::Photoshop, saying);
    if (!saying)
        plan.changes = {{0, 4, bigEndianBytes(*fixed)}, {8, 4, bigEndianBytes(*fixed)}};
    return plan;
}

std::optional<QByteArray> photoshopRecordResource(const Target &target)
{
    const auto fixed = fixedOf(target);
    if (!fixed)
        return std::nullopt;
    const QByteArray inches = bigEndianBytes(quint16(1));
    QByteArray resource("8BIM", 4);
    resource += bigEndianBytes(containers::resolutionInfoId) + QByteArray(2, '\0')
                + bigEndianBytes(quint32(containers::resolutionInfoSize));
    resource += bigEndianBytes(*fixed) + inches + inches + bigEndianBytes(*fixed) + inches + inches;
    return resource;
}

} // namespace dimvaro::imagewrite
