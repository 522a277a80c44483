#pragma once

// The directories (IFDs) of a TIFF structure: a TIFF file, or the EXIF data
// of other files, which is one too. Each directory is a count, 12-byte
// entries (tag, type, count, and the value itself when it fits in 4 bytes,
// else its offset) and the offset of the next directory; offsets are from
// the start of the structure, which is the start of the source. Also the
// walk over all of them, which tells a damaged structure: the reader, the
// writer and the fuzz targets read the structure through these alone.

#include "bytesource.h"

#include <QByteArrayView>
#include <QtEndian>

#include <cstdint>
#include <optional>
#include <vector>

namespace dimvaro::containers {

// The structure's byte order: "II" little-endian, "MM" big-endian.
struct TiffByteOrder
{
    bool bigEndian = false;

    std::uint16_t u16(const char *p) const
    {
        return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    std::uint32_t u32(const char *p) const
    {
        return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
};

// The 8-byte header: the byte order, 42, and the first directory's offset.
struct TiffHeader
{
    TiffByteOrder order;
    std::uint32_t firstDirectory = 0;
};

// Empty unless `start` begins with "II*\0" or "MM\0*" and holds 8 bytes.
// BigTIFF ("II+\0") is not this structure.
std::optional<TiffHeader> tiffHeader(QByteArrayView start);

// Field types, as TIFF 6.0 and EXIF number them, and BigTIFF's 64-bit ones:
// an entry of one of those still has a value somewhere, which a walk must
// not take for none.
enum TiffType : std::uint16_t {
    tiffByte = 1, tiffAscii = 2, tiffShort = 3, tiffLong = 4, tiffRational = 5, tiffSignedByte = 6,
    tiffUndefined = 7, tiffSignedShort = 8, tiffSignedLong = 9, tiffSignedRational = 10, tiffFloat = 11,
    tiffDouble = 12, tiffIfd = 13, tiffLong8 = 16, tiffSignedLong8 = 17, tiffIfd8 = 18,
};

// The size of one value of a type; 0 for a type no writer defines.
int tiffTypeSize(std::uint16_t type);

struct TiffEntry
{
    qint64 position = 0; // of the 12-byte entry
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    char field[4] = {}; // the value, or its offset, as stored

    // The value's length in bytes; 0 for a type no writer defines.
    qint64 valueLength() const { return qint64(tiffTypeSize(type)) * count; }
    // Where the value lies: inside the entry when it fits in 4 bytes.
    qint64 valueOffset(const TiffByteOrder &order) const
    {
        return valueLength() <= 4 ? position + 8 : order.u32(field);
    }
};

struct TiffDirectory
{
    qint64 offset = 0; // of its count
    std::vector<TiffEntry> entries;
    std::uint32_t next = 0; // the next directory's offset; 0 ends the chain

    // The first entry with `tag`, or none.
    const TiffEntry *find(std::uint16_t tag) const;
};

// Whether a directory's next-directory link is read with it. A directory
// outside IFD0's chain (EXIF, GPS) is its count and entries: some writers
// leave its link out, and what follows it is then other data.
enum class TiffLink { Read, Skipped };

// The directory at `offset`. Empty when its count, its entries or (when
// read) its next-directory link are not all within the source, or it lies
// inside the header. Its `next` is 0 when the link is skipped.
std::optional<TiffDirectory> tiffDirectory(Source &source, qint64 offset, const TiffByteOrder &order,
                                           TiffLink link = TiffLink::Read);

// An entry's value, whole: from inside the entry or from its offset. Empty
// when it runs past the end of the source or its type is unknown.
std::optional<QByteArray> tiffValue(Source &source, const TiffEntry &entry, const TiffByteOrder &order);

// The first value of a SHORT or LONG entry, which lies inside the entry.
// Empty for other types and for a count of 0.
std::optional<std::uint32_t> tiffUnsigned(const TiffEntry &entry, const TiffByteOrder &order);

// What a walk over every directory of a TIFF structure finds: IFD0 and the
// chain of IFDs after it, and the directories that any of them points to
// (EXIF, GPS, interoperability, SubIFDs), each once.
struct TiffLayout
{
    // A directory is reached a second time: the chain, or a pointer to a
    // directory, leads back to one already seen.
    bool loops = false;
    // Where the furthest byte that an offset points at ends: a directory,
    // the value of an entry that does not fit in it, a thumbnail. Past the
    // structure's size when something points out of it.
    qint64 reach = 0;
};

// The walk over the TIFF structure that is the whole of `source`; empty when
// it does not start with a TIFF header, or has too many directories for
// any real file (over 65536).
std::optional<TiffLayout> tiffLayout(Source &source);

} // namespace dimvaro::containers
