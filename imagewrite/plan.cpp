// A plan's bookkeeping, and the choice of planner by the file's signature.
#include "plan.h"

#include "containers/isobmff.h"

#include <algorithm>

namespace dimvaro::imagewrite {

bool Plan::alreadySo() const
{
    // A plan with no places is never already so, so a file in which nothing declares a resolution
    // is still written. A refused plan is never already so either.
    return !refusal && !places.empty()
           && std::all_of(places.begin(), places.end(), [](const Place &p) { return p.saying; });
}

void Plan::adopt(const Plan &piece)
{
    places.insert(places.end(), piece.places.begin(), piece.places.end());
    // The first ifMoved reason to arrive is kept; later pieces do not replace it.
    if (!ifMoved)
        ifMoved = piece.ifMoved;
}

void Plan::include(const Plan &piece, qint64 offset)
{
    adopt(piece);
    // Only the offsets shift; removed and inserted stay as the piece gave them.
    for (const Change &change : piece.changes)
        changes.push_back({change.offset + offset, change.removed, change.inserted});
}

void Plan::sort()
{
    // An insertion goes before a replacement that starts where it does.
    std::stable_sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
        // Among changes at one offset, an insertion sorts first, so applied copies it in before
        // the replaced bytes. stable_sort keeps the order of two insertions at the same offset.
        return a.offset != b.offset ? a.offset < b.offset : (a.removed == 0 && b.removed != 0);
    });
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
    // The changes must be sorted and must not overlap. Each one copies the gap since the previous
    // change, appends its insertion and skips its removed bytes. For example, ABCDEF with {2, 1,
    // "xy"} gives AB, then xy, then DEF.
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

bool movesBytes(const std::vector<Change> &changes, qint64 size)
{
    return std::any_of(changes.begin(), changes.end(), [size](const Change &c) {
        // A change that reaches the end of the source moves nothing after it. An append at offset
        // == size with removed 0 therefore passes.
        return c.inserted.size() != c.removed && c.offset + c.removed < size;
    });
}

namespace {

Plan planByType(Source &source, const Target &target)
{
    // At most 12 bytes are read. A failed read leaves an empty signature, which matches no type
    // and ends as NotAWritableType.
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
    // "ftyp" at bytes 4 to 8 sends every ISO box file to planHeif, which then checks its brands.
    if (signature.mid(4, 4) == "ftyp")
        return planHeif(source, target);
    if (signature.startsWith(QByteArray("\xff\x0a", 2)) || signature.startsWith(containers::jxlContainerSignature))
        return planJxl(source, target);
    return refused(signature.startsWith("GIF8") ? Refusal::Gif : Refusal::NotAWritableType);
}

} // namespace

Plan planFor(Source &source, const Target &target)
{
    Plan plan = planByType(source, target);
    // The size check runs here, after the planner has given its changes. A plan that is already
    // refused keeps its own reason.
    if (!plan.refusal && plan.ifMoved && movesBytes(plan.changes, source.size()))
        return refused(*plan.ifMoved);
    return plan;
}

} // namespace dimvaro::imagewrite
