#pragma once

// Random access to the bytes of an image file, for the walks over its
// containers (segments, chunks, sections, resource blocks): a file read with
// pread, or bytes already in memory. Every read is checked against the
// source's size, so a walk that follows a length out of the file gets
// nothing rather than a short or made-up read.

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace dimvaro::containers {

class Source
{
public:
    virtual ~Source() = default;
    virtual qint64 size() const = 0;
    // Exactly `length` bytes at `offset`, or empty when they are not all there.
    virtual std::optional<QByteArray> read(qint64 offset, qint64 length) = 0;
};

// An open file, read with pread. Small reads (the headers of chunks and
// segments, met one after another through the file) come from a window read
// ahead: a PNG poster's seventeen thousand chunk headers cost a few thousand
// system calls, not one each. A larger read that lies within the window
// comes from it too (a HEIF file's tables, after its first bytes). Its size is taken once, when the source is
// made; the descriptor stays the caller's. A descriptor that is not an open
// file gives an empty source.
class FileSource final : public Source
{
public:
    explicit FileSource(int descriptor);
    qint64 size() const override { return m_size; }
    std::optional<QByteArray> read(qint64 offset, qint64 length) override;

private:
    std::optional<QByteArray> readFromFile(qint64 offset, qint64 length) const;

    int m_descriptor;
    qint64 m_size = 0;
    QByteArray m_window; // the bytes from m_windowStart on
    qint64 m_windowStart = 0;
};

// Bytes in memory: a piece of metadata, or a whole file in the tests.
class BytesSource final : public Source
{
public:
    explicit BytesSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 size() const override { return m_bytes.size(); }
    std::optional<QByteArray> read(qint64 offset, qint64 length) override;

private:
    QByteArray m_bytes;
};

} // namespace dimvaro::containers
