#pragma once

// The resolution tags of a TIFF structure's first IFD: a TIFF file's own, or
// the EXIF data of a JPEG, PNG or Photoshop file (which is a TIFF structure
// too). Written without Exiv2, whose TIFF writer holds the whole file in
// memory and rebuilds every IFD.

#include "writeplan.h"

namespace dimvaro::imagewrite {

struct IfdPlan
{
    QString refusal;                // non-empty: the structure is broken
    bool saying = false;            // XResolution and YResolution say the value, in inches
    std::vector<Change> changes;    // empty when saying
};

// The TIFF structure is the whole of `source`, its header at offset 0.
//
// When IFD0 has XResolution and YResolution as one RATIONAL each and
// ResolutionUnit as one SHORT, their values are patched where they are (the
// 8 bytes of each rational, the short inside its entry). Otherwise a new IFD0
// is appended at the end (at an even offset): the old entries as they are,
// byte for byte, whose values therefore still point where they did, the three
// tags added or replaced, sorted by tag, the same next-IFD link, then the two
// rationals; the header then points at it. The old IFD0 stays behind unused.
IfdPlan planIfdResolution(Source &source, const Target &target);

// A TIFF structure holding only the three tags, little-endian: the EXIF data
// put into a JPEG that has none when the value is not a whole dpi.
QByteArray minimalExif(const Target &target);

} // namespace dimvaro::imagewrite
