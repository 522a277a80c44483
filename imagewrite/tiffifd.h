#pragma once

// The resolution tags of a TIFF structure's first IFD: a TIFF file's own, or
// the EXIF data of a JPEG, PNG, WebP or Photoshop file (which is a TIFF
// structure too), and the values of other tags of that IFD that hold a
// resolution of their own (a TIFF file's XMP packet and Photoshop
// resources). Written without Exiv2, whose TIFF writer holds the whole file
// in memory and rebuilds every IFD. The walk over every directory of a
// structure, which tells a damaged one before it is written, is
// containers::tiffLayout (containers/tiffdirectory.h).

#include "plan.h"

#include <cstdint>
#include <functional>

namespace dimvaro::imagewrite {

inline constexpr std::uint16_t tiffTagXmp = 700;
inline constexpr std::uint16_t tiffTagPhotoshop = 34377;

// A tag of IFD0 whose value bytes the caller plans: given them, its plan
// for them (changes relative to the value, places of its own). A tag that is
// not there, or whose value fits in its entry, is not asked about.
struct IfdValuePlanner
{
    std::uint16_t tag = 0;
    std::function<Plan(const QByteArray &value)> plan;
};

// The TIFF structure is the whole of `source`, its header at offset 0; the
// plan counts it as one place of `kind`, with the places of the values
// planned. Refused as DamagedTiff when the structure is broken, as
// FileTooLarge when what is added would pass 4 GiB, with a value's own
// refusal when its planner refuses it.
//
// When IFD0 has XResolution and YResolution as one RATIONAL each and
// ResolutionUnit as one SHORT, their values are patched where they are (the
// 8 bytes of each rational, the short inside its entry). Otherwise a new IFD0
// is appended at the end (at an even offset): the old entries as they are,
// byte for byte, whose values therefore still point where they did, the three
// tags added or replaced, sorted by tag, the same next-IFD link, then the two
// rationals; the header then points at it. The old IFD0 stays behind unused.
//
// A value whose plan keeps its length is patched where it is; one whose plan
// changes it is written anew after whatever else is appended (at an even
// offset), and its entry (in the old IFD0 or the new) then gives the new
// count and offset. The old value stays behind unused.
Plan planIfdResolution(Source &source, const Target &target, Place::Kind kind,
                       const std::vector<IfdValuePlanner> &values = {});

// A TIFF structure holding only the three tags, little-endian: the EXIF data
// put into a JPEG that has none when the value is not a whole dpi.
QByteArray minimalExif(const Target &target);

} // namespace dimvaro::imagewrite
