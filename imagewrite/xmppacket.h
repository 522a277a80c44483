#pragma once

// The resolution in an XMP packet: tiff:XResolution, tiff:YResolution and
// tiff:ResolutionUnit, found by reading the packet as XML (namespaces
// resolved, so that the tiff namespace counts under whatever prefix it is
// bound to) and edited as text in the packet's own encoding (UTF-8, UTF-16
// or UTF-32, either byte order), every other byte kept.

#include "plan.h"

namespace dimvaro::imagewrite {

// What is done with a packet that declares none of the three properties.
enum class XmpWithout {
    Leave, // left as it is, and no place: the file declares the value elsewhere
    Add,   // given the three: the packet is the only place the file has
};

// The packet with the properties saying the value, where RDF lets a
// description hold them: as attributes of a top-level rdf:Description
// (tiff:XResolution="300/1") or as its child elements
// (<tiff:XResolution>300/1</tiff:XResolution>), each value replaced where it
// is and every occurrence of it changed. Where the packet declares one or
// two of them, or none and `without` is Add, the missing ones are added as
// attributes of the description that holds the others, or else of the first
// one in whose scope the namespace is declared, or else of the first one
// (the namespace then declared there too); a packet without any description
// gets one inside its rdf:RDF.
//
// The packet's padding (the blanks after its root element, before the
// closing <?xpacket end=...?>, there for edits like this one) takes up the
// difference in length where it can, and a shorter packet is padded to its
// old length. Where the padding is too short the packet grows; it is then
// given `paddingWhenGrown` more blanks, room for the next edit.
//
// The plan has one place, saying the value or not, unless the packet
// declares none and is left; its changes, relative to the packet, are at
// most one, spanning the bytes edited. Refused as DamagedXmp when the packet
// is not well-formed XML in its encoding, and as XmpNotEditable when a
// property holds a structure rather than a value, the packet has a document
// type declaration (whose entities would put text where none is written), or
// the properties are to be added and it has no rdf:RDF to add them to.
Plan planXmp(const QByteArray &packet, const Target &target, XmpWithout without, qsizetype paddingWhenGrown = 0);

} // namespace dimvaro::imagewrite
