// EXIF data, XMP kept to its length, and Photoshop's resolution record,
// planned once for every container that holds them.
#include "places.h"

#include "containers/photoshop.h"
#include "containers/tiffdirectory.h"
#include "resolution.h"
#include "tiffifd.h"

#include <algorithm>

#include <cmath>

namespace dimvaro::imagewrite {

Plan planExif(const QByteArray &tiff, const Target &target)
{
    BytesSource source(tiff);
    const auto layout = containers::tiffLayout(source);
    // Two cases are refused the same way: a layout that cannot be read at all, and one whose
    // directories lead back to a directory already seen.
    if (!layout || layout->loops)
        return refused(Refusal::DamagedExif);
    Plan plan = planIfdResolution(source, target, Place::Kind::Exif);
    // The IFD planner may refuse for its own reason, but the caller always sees DamagedExif.
    if (plan.refusal)
        return refused(Refusal::DamagedExif);
    // Grown, the block would reach where its offsets point, and they would
    // read the bytes added as their values.
    if (layout->reach > tiff.size() && growth(plan.changes) != 0)
        return refused(Refusal::ExifOutsideBlock);
    // A layout whose reach goes beyond the block only gets this far when its changes total zero
    // growth.
    return plan;
}

Plan planStoredExifInPlace(const QByteArray &stored, const Target &target)
{
    if (stored.size() < 4)
        return refused(Refusal::DamagedExif);
    // The first four bytes give, big-endian, how many header bytes come before the TIFF structure.
    // For example, 00 00 00 06 skips a six-byte header, so the TIFF data starts at byte 4 + 6 =
    // 10.
    const quint32 skip = qFromBigEndian<quint32>(stored.constData());
    // The check runs only after the size test above has passed, so size - 4 cannot be negative,
    // and the unsigned comparison refuses any skip past the end. A skip of exactly size - 4 leaves
    // the TIFF block empty.
    if (skip > quint32(stored.size() - 4))
        return refused(Refusal::DamagedExif);
    const qint64 tiffAt = 4 + qint64(skip);
    const Plan exif = planExif(stored.mid(tiffAt), target);
    if (exif.refusal)
        return exif;
    // Each change must replace exactly as many bytes as it removes. An added tag or a resized
    // value would shift the bytes after it inside the box or item, so such a plan is refused.
    if (std::any_of(exif.changes.begin(), exif.changes.end(),
                    [](const Change &c) { return c.inserted.size() != c.removed; }))
        return refused(Refusal::ExifWithoutResolution);
    Plan plan;
    // The changes are shifted by tiffAt so that they are relative to the stored data, skip count
    // and header included.
    plan.include(exif, tiffAt);
    return plan;
}

Plan planXmpInPlace(const QByteArray &packet, const Target &target, XmpWithout without)
{
    const Plan xmp = planXmp(packet, target, without);
    if (xmp.refusal)
        return xmp;
    // The whole packet keeps its place and size, so the padding must absorb any difference in
    // length; zero total growth is the test.
    if (growth(xmp.changes) != 0)
        return refused(Refusal::XmpNotEditable);
    return xmp;
}

namespace {

std::optional<std::uint32_t> fixedOf(const Target &target)
{
    // The value is 16.16 fixed point: 300 dpi becomes 300 × 65536 = 19660800. A value with
    // decimals is rounded to the nearest step of 1/65536.
    const double fixed = std::round(target.dpi() * 65536);
    // The value is kept to 0x7fffffff. From 32768 dpi on (32768 × 65536 = 0x80000000), no value is
    // given.
    if (fixed > 0x7fffffff)
        return std::nullopt;
    return static_cast<std::uint32_t>(fixed);
}

bool fixedSays(std::uint32_t fixed, const Target &target)
{
    // A stored value counts as saying the target when, read back as fixed / 65536 dpi, it converts
    // to exactly target.value. A value with the top bit set never does.
    return fixed <= 0x7fffffff && resolution::fromRatio(fixed / 65536.0, 1) == target.value;
}

} // namespace

// The record: hRes, hResUnit, widthUnit, vRes, vResUnit, heightUnit.
Plan planPhotoshopRecord(const QByteArray &record, const Target &target)
{
    // This is checked before the record is read, so a target above the limit is refused even where
    // the record already matches it.
    const auto fixed = fixedOf(target);
    if (!fixed)
        return refused(Refusal::PhotoshopLimit);
    Plan plan;
    // hRes is read at byte 0 and vRes at byte 8. A record shorter than resolutionInfoSize counts
    // as not saying the value.
    const bool saying = record.size() >= containers::resolutionInfoSize
                        && fixedSays(qFromBigEndian<quint32>(record.constData()), target)
                        && fixedSays(qFromBigEndian<quint32>(record.constData() + 8), target);
    plan.found(Place::Kind::Photoshop, saying);
    if (!saying)
        plan.changes = {{0, 4, bigEndianBytes(*fixed)}, {8, 4, bigEndianBytes(*fixed)}};
    return plan;
}

Plan planPhotoshopResources(const QByteArray &run, const Target &target)
{
    const auto record = containers::resolutionInfoOffset(run);
    // A run without a resolution record gives an empty plan: no places and no changes.
    if (!record)
        return {};
    const Plan inRecord = planPhotoshopRecord(run.mid(*record, containers::resolutionInfoSize), target);
    if (inRecord.refusal)
        return inRecord;
    Plan plan;
    // The record's changes are moved by the record's offset, so they are relative to the whole
    // run.
    plan.include(inRecord, *record);
    return plan;
}

std::optional<QByteArray> photoshopRecordResource(const Target &target)
{
    const auto fixed = fixedOf(target);
    if (!fixed)
        return std::nullopt;
    // The same unit value, 1, is used for both unit fields of each axis.
    const QByteArray inches = bigEndianBytes(quint16(1));
    QByteArray resource("8BIM", 4);
    // The header is the signature, the id, a two-byte empty name (a zero length plus a pad byte),
    // and then the data size.
    resource += bigEndianBytes(containers::resolutionInfoId) + QByteArray(2, '\0')
                + bigEndianBytes(quint32(containers::resolutionInfoSize));
    // The order is the one planPhotoshopRecord reads: hRes, two units, vRes, two units, which is
    // 4+2+2+4+2+2 = 16 bytes.
    resource += bigEndianBytes(*fixed) + inches + inches + bigEndianBytes(*fixed) + inches + inches;
    return resource;
}

} // namespace dimvaro::imagewrite
