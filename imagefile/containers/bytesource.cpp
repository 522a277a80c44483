// Reading a file with pread through a read-ahead window, and bytes in memory.
#include "bytesource.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace dimvaro::containers {

namespace {

bool within(qint64 offset, qint64 length, qint64 size)
{
    // Comparing length with size - offset, rather than offset + length with size, cannot overflow.
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

} // namespace

FileSource::FileSource(int descriptor) : m_descriptor(descriptor)
{
    struct stat st;
    // When fstat fails, m_size stays 0, so only reads of zero bytes at offset 0 succeed.
    if (::fstat(descriptor, &st) == 0)
        m_size = st.st_size;
}

std::optional<QByteArray> FileSource::read(qint64 offset, qint64 length)
{
    if (!within(offset, length, size()))
        return std::nullopt;
    constexpr qint64 smallRead = 256;
    constexpr qint64 window = 64 * 1024;
    const bool inWindow = offset >= m_windowStart && offset + length <= m_windowStart + m_window.size();
    // A large read outside the window goes straight to the file and leaves the window as it was.
    if (length > smallRead && !inWindow)
        return readFromFile(offset, length);
    if (!inWindow) {
        // The window starts at the requested offset and holds 64 KiB or the rest of the file: at
        // offset 90000 in a 100000-byte file it holds 10000 bytes.
        auto ahead = readFromFile(offset, std::min(window, size() - offset));
        if (!ahead)
            return std::nullopt;
        m_window = std::move(*ahead);
        m_windowStart = offset;
    }
    return m_window.mid(offset - m_windowStart, length);
}

std::optional<QByteArray> FileSource::readFromFile(qint64 offset, qint64 length) const
{
    QByteArray data(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_descriptor, data.data() + done, size_t(length - done), offset + done);
        // An interrupted call is retried; a return of 0 (the file ended before `length`, as when
        // it shrank after fstat) fails the whole read.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    return data;
}

std::optional<QByteArray> BytesSource::read(qint64 offset, qint64 length)
{
    if (!within(offset, length, size()))
        return std::nullopt;
    return m_bytes.mid(offset, length);
}

} // namespace dimvaro::containers
