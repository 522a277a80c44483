// The resolution in a BMP file: the info header's pixels per metre. An OS/2
// bitmap's header has no such field.
#include "plan.h"

#include "resolution.h"

#include <cmath>
#include <cstdlib>

namespace dimvaro::imagewrite {

namespace {

quint32 little32(const QByteArray &b, qsizetype i)
{
    return qFromLittleEndian<quint32>(b.constData() + i);
}

} // namespace

Plan planBmp(Source &source, const Target &target)
{
    const auto header = source.read(0, 18);
    if (!header)
        return refused(Refusal::Damaged);
    const std::uint32_t infoSize = little32(*header, 14);
    if (infoSize == 12)
        return refused(Refusal::Os2Bmp);
    if (infoSize < 40)
        return refused(Refusal::BmpWithoutField);
    const auto info = source.read(14, 40);
    if (!info)
        return refused(Refusal::Damaged);
    // Uncompressed rows: the file must hold them all.
    const qint64 width = qint32(little32(*info, 4));
    const qint64 height = std::abs(qint64(qint32(little32(*info, 8))));
    const int bits = qFromLittleEndian<quint16>(info->constData() + 14);
    const std::uint32_t compression = little32(*info, 16);
    if (compression == 0 || compression == 3) {
        const qint64 row = (width * bits + 31) / 32 * 4;
        const qint64 room = source.size() - qint64(little32(*header, 10));
        if (width <= 0 || room < 0 || (row > 0 && height > room / row))
            return refused(Refusal::Damaged);
    }
    const QString text = target.text();
    const auto says = [&](std::uint32_t perMetre) {
        return perMetre <= 0x7fffffff
               && resolution::fromWholeCount(perMetre, resolution::metresPerInch, u'.') == text;
    };
    Plan plan;
    const bool saying = says(little32(*info, 24)) && says(little32(*info, 28));
    plan.found(Place::Kind::Bmp, saying);
    if (saying)
        return plan;
    const auto count = static_cast<std::uint32_t>(std::round(target.dpi() / resolution::metresPerInch));
    if (resolution::fromWholeCount(count, resolution::metresPerInch, u'.') != text)
        return refused(Refusal::BmpCannotHoldExactly);
    plan.changes.push_back({38, 8, littleEndianBytes(count) + littleEndianBytes(count)});
    return plan;
}

} // namespace dimvaro::imagewrite
