#pragma once

// The resolution tags of a TIFF structure's first IFD: a TIFF file's own, or
// the EXIF data of a JPEG, PNG, WebP or Photoshop file (which is a TIFF
// structure too). Written without Exiv2, whose TIFF writer holds the whole
// file in memory and rebuilds every IFD.

#include "plan.h"

namespace dimvaro::imagewrite {

// The TIFF structure is the whole of `source`, its header at offset 0; the
// plan counts it as one place of `kind`. Refused as DamagedTiff when the
// structure is broken, as FileTooLarge when a new IFD would pass 4 GiB.
//
// When IFD0 has XResolution and YResolution as one RATIONAL each and
// ResolutionUnit as one SHORT, their values are patched where they are (the
// 8 bytes of each rational, the short inside its entry). Otherwise a new IFD0
// is appended at the end (at an even offset): the old entries as they are,
// byte for byte, whose values therefore still point where they did, the three
// tags added or replaced, sorted by tag, the same next-IFD link, then the two
// rationals; the header then points at it. The old IFD0 stays behind unused.
Plan planIfdResolution(Source &source, const Target &target, Place::Kind kind);

// A TIFF structure holding only the three tags, little-endian: the EXIF data
// put into a JPEG that has none when the value is not a whole dpi.
QByteArray minimalExif(const Target &target);

} // namespace dimvaro::imagewrite
