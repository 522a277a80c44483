#pragma once

// Pieces of image containers made byte by byte, for the tests of the walks
// over them and of the fields read through them: integers in either byte
// order, JPEG segments, PNG chunks with their CRC, Photoshop resource blocks,
// ISO media boxes.

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace fixtures {

inline QByteArray be16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline const QByteArray soi("\xff\xd8", 2);

// A JPEG segment with a length: 0xFF, the marker, the length and the data.
inline QByteArray segment(uchar marker, const QByteArray &data)
{
    return QByteArray(1, '\xff') + char(marker) + be16(quint16(data.size() + 2)) + data;
}

inline const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// A PNG chunk: length, type, data and the CRC of type and data.
inline QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray checked = QByteArray(type, 4) + data;
    const auto crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(checked.constData()),
                           uInt(checked.size()));
    return be32(quint32(data.size())) + checked + be32(quint32(crc));
}

// A Photoshop image resource block: signature, id, name (a Pascal string
// padded to an even size), data size and data (padded to an even size).
inline QByteArray block(const char *signature, quint16 id, const QByteArray &name, const QByteArray &data)
{
    QByteArray bytes = QByteArray(signature, 4) + be16(id) + char(name.size()) + name;
    if (bytes.size() % 2)
        bytes += '\0';
    bytes += be32(quint32(data.size())) + data;
    if (data.size() % 2)
        bytes += '\0';
    return bytes;
}

// An ISO media box: its size, its type and its data; a full box has a
// version and 24 bits of flags before its data.
inline QByteArray box(const char *type, const QByteArray &data)
{
    return be32(quint32(8 + data.size())) + QByteArray(type, 4) + data;
}

inline QByteArray fullBox(const char *type, quint8 version, const QByteArray &data, quint32 flags = 0)
{
    return box(type, QByteArray(1, char(version)) + be32(flags).mid(1) + data);
}

} // namespace fixtures
