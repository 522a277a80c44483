/*
 * Walks a run of Photoshop image resource blocks to the first ResolutionInfo record of full size,
 * and reads its two stored resolutions from there. resolutionOffset gives the record's start, and
 * resolution reads from it. A walk stops at the first block that is out of shape.
 */
#include "photoshop.h"

#include <QtEndian>

#include <cstring>

namespace dimvaro::photoshop {

namespace {

bool isSignature(QByteArrayView four)
{
    for (const char *signature : {"8BIM", "AgHg", "DCSR", "PHUT"}) {
        if (std::memcmp(four.data(), signature, 4) == 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<qsizetype> resolutionOffset(QByteArrayView resources)
{
    const qsizetype end = resources.size();
    qsizetype at = 0;
    // Each step checks that what it reads lies before `end`; sizes are
    // compared as remaining room, so that no sum can overflow.
    while (end - at >= 4 + 2 + 1) {
        if (!isSignature(resources.sliced(at, 4)))
            return std::nullopt;
        const std::uint16_t id = qFromBigEndian<quint16>(resources.data() + at + 4);
        at += 6;
        // The length byte plus its characters: an empty name takes 1 byte, padded to 2, and a
        // 3-character name takes 4.
        const qsizetype name = 1 + static_cast<unsigned char>(resources[at]);
        const qsizetype paddedName = name + name % 2;
        if (end - at < paddedName + 4)
            return std::nullopt;
        at += paddedName;
        const std::uint32_t size = qFromBigEndian<quint32>(resources.data() + at);
        at += 4;
        if (static_cast<std::uint64_t>(end - at) < size)
            return std::nullopt;
        // A ResolutionInfo block shorter than 16 bytes is passed over, and the walk goes on to
        // later blocks.
        if (id == resolutionInfoId && size >= resolutionInfoSize)
            return at;
        const qsizetype paddedSize = static_cast<qsizetype>(size) + size % 2;
        if (end - at < paddedSize) // the last block may leave out its padding
            return std::nullopt;
        at += paddedSize;
    }
    return std::nullopt;
}

std::optional<Resolution> resolution(QByteArrayView resources)
{
    const auto at = resolutionOffset(resources);
    if (!at)
        return std::nullopt;
    const char *record = resources.data() + *at;
    // resolutionOffset has checked that all 16 record bytes lie within `resources`, so both reads,
    // at hRes (0) and vRes (8), stay in range.
    return Resolution{qFromBigEndian<quint32>(record), qFromBigEndian<quint32>(record + 8)};
}

} // namespace dimvaro::photoshop
