#pragma once

// How a resolution is written into an image file, worked out before a byte
// is written: the new file is the original with a few byte ranges replaced
// (a fixed-size field patched, a header segment or chunk swapped for a new
// one, a chunk or segment inserted), everything else copied as it is. The
// writer streams that list of changes into a new file; the tests and the fuzz
// target check that the new file is exactly the original with them applied,
// so that the image data and every other piece of metadata are the same.
//
// Private to imagewrite/ and its tests.

#include "containers/bytesource.h"
#include "dotsperinch.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dimvaro::imagewrite {

// The resolution to write: a whole number of hundredths of a dot per inch
// (the value taken to two decimals), 1 to 6553500.
struct Target
{
    std::uint32_t hundredths = 0;

    // From a dpi as given: empty unless finite, > 0 and at most 65535 once
    // taken to two decimals.
    static std::optional<Target> fromDotsPerInch(double dotsPerInch);

    bool whole() const { return hundredths % 100 == 0; }
    std::uint32_t wholeDpi() const { return hundredths / 100; }
    double dpi() const { return hundredths / 100.0; }
    // hundredths/100, reduced: 30050/100 is 601/2.
    std::pair<std::uint32_t, std::uint32_t> rational() const;
    // As the reader gives it.
    DotsPerInch dotsPerInch() const { return {hundredths}; }
    // Whether numerator/denominator is exactly this value.
    bool equals(std::uint64_t numerator, std::uint64_t denominator) const
    {
        return denominator != 0 && numerator * 100 == std::uint64_t(hundredths) * denominator;
    }
};

// Replace `removed` bytes at `offset` of the original with `inserted`
// (removed 0: an insertion). A plan's changes are sorted and do not overlap.
struct Change
{
    qint64 offset = 0;
    qint64 removed = 0;
    QByteArray inserted;
};

// Random access to the original's bytes: a file, or a piece of metadata
// already in memory.
using containers::BytesSource;
using containers::FileSource;
using containers::Source;

struct Plan
{
    // Non-empty: the file cannot take the value; why, in Italian.
    QString refusal;
    std::vector<Change> changes;
    // The places in the file that declare a resolution (JFIF density, EXIF,
    // XMP, Photoshop's record, pHYs, ...) and how many of them already say
    // the value. All of them saying it, and at least one there: nothing to write.
    int places = 0;
    int placesSaying = 0;
    // How many places the changes add (a pHYs chunk or JFIF segment inserted).
    int placesAdded = 0;

    bool alreadySo() const { return refusal.isEmpty() && places > 0 && placesSaying == places; }
};

// Works out how to write `target` into the image held by `source`.
Plan planFor(Source &source, const Target &target);

// The original with the changes applied, for checking (the writer streams it).
QByteArray applied(const QByteArray &original, const std::vector<Change> &changes);

} // namespace dimvaro::imagewrite
