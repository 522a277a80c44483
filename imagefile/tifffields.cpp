// Reading a plain TIFF's size, orientation and resolution from its first
// directory.
#include "tifffields.h"

#include "containers/tiffdirectory.h"

#include <algorithm>
#include <cstring>

namespace dimvaro::tifffields {

namespace {

using containers::TiffByteOrder;
using containers::TiffDirectory;
using containers::TiffEntry;

enum Tag : std::uint16_t {
    newSubfileType = 254, imageWidth = 256, imageLength = 257, orientation = 274, xResolution = 282,
    yResolution = 283, resolutionUnit = 296, subIfds = 330, xmpPacket = 700, exifIfd = 34665, makerNote = 37500,
    dngVersion = 50706,
};

constexpr Reading fullReading{};
constexpr Reading cameraRaw{Outcome::CameraRaw, {}};

// A resolution field's first value as a number: a rational, as it should be,
// or a whole number, as some writers store it. Empty for a zero denominator
// or a count of 0; `unusual` is set for a type of another kind.
std::optional<double> ratioOf(containers::Source &source, const TiffEntry &entry, const TiffByteOrder &order,
                              bool &unusual)
{
    if (entry.count < 1)
        return std::nullopt;
    if (const auto whole = containers::tiffUnsigned(entry, order))
        return double(*whole);
    if (entry.type != containers::tiffRational && entry.type != containers::tiffSignedRational) {
        unusual = true;
        return std::nullopt;
    }
    const auto value = source.read(order.u32(entry.field), 8);
    if (!value) {
        unusual = true;
        return std::nullopt;
    }
    const std::uint32_t numerator = order.u32(value->constData()), denominator = order.u32(value->constData() + 4);
    if (denominator == 0)
        return std::nullopt;
    if (entry.type == containers::tiffSignedRational)
        return double(std::int32_t(numerator)) / double(std::int32_t(denominator));
    return double(numerator) / double(denominator);
}

// Whether the EXIF directory holds Phase One's raw data as its maker note
// ("IIII", a byte and "waR", or "MMMMRaw" and a byte). Empty when the
// directory cannot be read.
std::optional<bool> holdsPhaseOneRaw(containers::Source &source, const TiffDirectory &first,
                                     const TiffByteOrder &order)
{
    const TiffEntry *pointer = first.find(exifIfd);
    if (!pointer)
        return false;
    if ((pointer->type != containers::tiffLong && pointer->type != containers::tiffIfd) || pointer->count != 1)
        return std::nullopt;
    const auto exif = containers::tiffDirectory(source, order.u32(pointer->field), order);
    if (!exif)
        return std::nullopt;
    const TiffEntry *note = exif->find(makerNote);
    if (!note || note->type != containers::tiffUndefined || note->count < 8)
        return false;
    const auto start = source.read(note->valueOffset(order), 8);
    if (!start)
        return std::nullopt;
    const char *p = start->constData();
    return (std::memcmp(p, "IIII", 4) == 0 && std::memcmp(p + 5, "waR", 3) == 0) || std::memcmp(p, "MMMMRaw", 7) == 0;
}

// XResolution and YResolution with their unit (inches when missing), as a
// directory declares them; `unusual` is set for a field of a type that
// only a full reading takes.
std::optional<resolution::Declared> declaredIn(containers::Source &source, const TiffDirectory &directory,
                                               const TiffByteOrder &order, bool &unusual)
{
    const TiffEntry *x = directory.find(xResolution);
    const TiffEntry *y = directory.find(yResolution);
    if (!x || !y)
        return std::nullopt;
    double unitsPerInch = 1;
    if (const TiffEntry *unit = directory.find(resolutionUnit)) {
        const auto code = containers::tiffUnsigned(*unit, order);
        if (!code && unit->count > 0) {
            unusual = true;
            return std::nullopt;
        }
        if (!code || (*code != 2 && *code != 3))
            return std::nullopt;
        unitsPerInch = *code == 3 ? resolution::centimetresPerInch : 1;
    }
    const auto side = [&](const TiffEntry &entry) -> std::optional<DotsPerInch> {
        const auto dotsPerUnit = ratioOf(source, entry, order, unusual);
        return dotsPerUnit ? resolution::fromRatio(*dotsPerUnit, unitsPerInch) : std::nullopt;
    };
    const auto horizontal = side(*x);
    const auto vertical = side(*y);
    return unusual ? std::nullopt : resolution::declared(horizontal, vertical);
}

} // namespace

Reading readExifResolution(containers::Source &source)
{
    const auto start = source.read(0, std::min<qint64>(source.size(), 8));
    const auto header = start ? containers::tiffHeader(*start) : std::nullopt;
    if (!header)
        return fullReading;
    const auto first = containers::tiffDirectory(source, header->firstDirectory, header->order);
    if (!first)
        return fullReading;
    Reading reading{Outcome::Read, {}};
    bool unusual = false;
    reading.fields.declared = declaredIn(source, *first, header->order, unusual);
    return unusual ? fullReading : reading;
}

Reading readPlainTiff(containers::Source &source, QByteArrayView start)
{
    const auto header = containers::tiffHeader(start);
    if (!header || (start.size() >= 12 && start.sliced(8, 4) == QByteArrayView("CR\x02\0", 4)))
        return fullReading;
    const TiffByteOrder order = header->order;
    const auto first = containers::tiffDirectory(source, header->firstDirectory, order);
    if (!first)
        return fullReading;

    if (first->find(dngVersion))
        return cameraRaw;
    if (const TiffEntry *subfile = first->find(newSubfileType)) {
        const auto value = containers::tiffUnsigned(*subfile, order);
        if (!value)
            return fullReading;
        if (*value & 1)
            return cameraRaw;
    }
    const auto phaseOne = holdsPhaseOneRaw(source, *first, order);
    if (!phaseOne)
        return fullReading;
    if (*phaseOne)
        return cameraRaw;
    // Sub-images may hold the main picture, with the first directory only a
    // preview of it.
    if (first->find(subIfds))
        return fullReading;

    Reading reading{Outcome::Read, {}};
    Fields &fields = reading.fields;
    const TiffEntry *width = first->find(imageWidth);
    const TiffEntry *height = first->find(imageLength);
    fields.width = width ? containers::tiffUnsigned(*width, order).value_or(0) : 0;
    fields.height = height ? containers::tiffUnsigned(*height, order).value_or(0) : 0;
    if (fields.width == 0 || fields.height == 0)
        return fullReading;

    if (const TiffEntry *turn = first->find(orientation)) {
        const auto value = containers::tiffUnsigned(*turn, order);
        if (!value && turn->count > 0)
            return fullReading;
        fields.turnedByAQuarter = value && *value >= 5 && *value <= 8;
    }

    bool unusual = false;
    fields.declared = declaredIn(source, *first, order, unusual);
    if (unusual)
        return fullReading;
    // Where the directory declares none, an XMP packet may.
    if (!fields.declared && first->find(xmpPacket))
        return fullReading;
    return reading;
}

} // namespace dimvaro::tifffields
