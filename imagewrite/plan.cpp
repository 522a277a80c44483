// A plan's bookkeeping, and the choice of planner by the file's signature.
#include "plan.h"

#include <algorithm>

namespace dimvaro::imagewrite {

bool Plan::alreadySo() const
{
    return !refusal && !places.empty()
           && std::all_of(places.begin(), places.end(), [](const Place &p) { return p.saying; });
}

void Plan::include(const Plan &piece, qint64 offset)
{
    adopt(piece);
    for (const Change &change : piece.changes)
        changes.push_back({change.offset + offset, change.removed, change.inserted});
}

void Plan::sort()
{
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.offset < b.offset; });
}

Plan refused(Refusal why)
{
    Plan plan;
    plan.refusal = why;
    return plan;
}

QByteArray applied(const QByteArray &original, const std::vector<Change> &changes)
{
    QByteArray result;
    qint64 at = 0;
    for (const Change &change : changes) {
        result += original.mid(at, change.offset - at);
        result += change.inserted;
        at = change.offset + change.removed;
    }
    result += original.mid(at);
    return result;
}

qint64 growth(const std::vector<Change> &changes)
{
    qint64 grown = 0;
    for (const Change &change : changes)
        grown += change.inserted.size() - change.removed;
    return grown;
}

Plan planFor(Source &source, const Target &target)
{
    const auto signature = source.read(0, std::min<qint64>(source.size(), 12)).value_or(QByteArray());
    if (signature.startsWith("\xff\xd8\xff"))
        return planJpeg(source, target);
    if (signature.startsWith("\x89PNG\r\n\x1a\n"))
        return planPng(source, target);
    if (signature.startsWith("II*\0") || signature.startsWith(QByteArray("MM\0*", 4))
        || signature.startsWith("II+\0") || signature.startsWith(QByteArray("MM\0+", 4)))
        return planTiff(source, target);
    if (signature.startsWith("BM"))
        return planBmp(source, target);
    if (signature.startsWith("8BPS"))
        return planPsd(source, target);
    if (signature.startsWith("RIFF") && signature.mid(8, 4) == "WEBP")
        return planWebp(source, target);
    return refused(signature.startsWith("GIF8") ? Refusal::Gif : Refusal::NotAWritableType);
}

} // namespace dimvaro::imagewrite
