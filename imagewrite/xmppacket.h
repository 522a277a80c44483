#pragma once

// The resolution in an XMP packet: tiff:XResolution, tiff:YResolution and
// tiff:ResolutionUnit, read through Exiv2's XMP toolkit.

#include "plan.h"

namespace dimvaro::imagewrite {

// The packet with the three properties saying the value: edited as text
// where that gives a packet that Exiv2 reads back with the new values and
// every other property as it was, else serialised anew by Exiv2 (every
// property kept, though not its layout). One place; when it does not say the
// value, one change that replaces the whole packet. Refused as DamagedXmp
// when Exiv2 cannot read or write it.
Plan planXmp(const QByteArray &packet, const Target &target);

// The packet edited as text, without Exiv2: each property's value replaced
// where it is (as an attribute, tiff:XResolution="300/1", or an element,
// <tiff:XResolution>300/1</...>), a missing one added as an attribute of the
// rdf:Description that declares the namespace, or else of the first one, with
// the namespace. The packet's padding (the blanks before its closing
// processing instruction, there for edits like this one) takes up the
// difference in length where it can. Empty where the packet is laid out
// otherwise; planXmp checks what comes out.
std::optional<QByteArray> editedXmp(const QByteArray &packet, const QByteArray &resolution);

} // namespace dimvaro::imagewrite
