// Reading the new file back and comparing it with the original and the plan.
#include "readback.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace dimvaro::imagewrite {

namespace {

// Exactly `length` bytes at `offset` of the file open at `descriptor`.
bool readAt(int descriptor, qint64 offset, char *to, qint64 length)
{
    while (length > 0) {
        const ssize_t got = ::pread(descriptor, to, size_t(length), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += got;
        length -= got;
    }
    return true;
}

// A path that opens the file open at `descriptor`, which may have no name
// of its own yet.
QString pathOf(int descriptor)
{
#ifdef Q_OS_LINUX
    return QStringLiteral("/proc/self/fd/%1").arg(descriptor);
#else
    return QStringLiteral("/dev/fd/%1").arg(descriptor);
#endif
}

} // namespace

bool sameButChanged(QFile &original, qint64 size, const std::vector<Change> &changes, int written)
{
    constexpr qint64 block = 1 << 20;
    std::vector<char> theirs(block), ours(block);
    qint64 at = 0;       // in the original
    qint64 writtenAt = 0; // in the new file
    const auto same = [&](qint64 from, qint64 to) {
        for (; from < to; from += block) {
            const qint64 length = std::min(block, to - from);
            if (!readAt(original.handle(), from, theirs.data(), length)
                || !readAt(written, writtenAt, ours.data(), length)
                || std::memcmp(theirs.data(), ours.data(), size_t(length)) != 0)
                return false;
            writtenAt += length;
        }
        return true;
    };
    for (const Change &change : changes) {
        if (!same(at, change.offset))
            return false;
        QByteArray inserted(change.inserted.size(), Qt::Uninitialized);
        if (!readAt(written, writtenAt, inserted.data(), inserted.size()) || inserted != change.inserted)
            return false;
        writtenAt += inserted.size();
        at = change.offset + change.removed;
    }
    if (!same(at, size))
        return false;
    char after;
    return ::pread(written, &after, 1, writtenAt) == 0;
}

std::optional<ImageHeader> saysIt(int written, const Target &target, const Plan &before, const ImageHeader &header)
{
    FileSource source(written);
    const Plan after = planFor(source, target);
    if (!after.alreadySo() || after.places.size() < before.places.size())
        return std::nullopt;
    auto read = readImageHeader(pathOf(written));
    if (!read || read->width != header.width || read->height != header.height || read->resolution != target.value)
        return std::nullopt;
    return read;
}

} // namespace dimvaro::imagewrite
