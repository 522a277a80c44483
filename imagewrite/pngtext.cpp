// PNG chunks made anew, and the text chunks that carry metadata, through zlib.
#include "pngtext.h"

#include <QtEndian>

#include <zlib.h>

#include <cctype>

namespace dimvaro::imagewrite {

namespace {

// Inflates a zlib stream through a 64 KiB buffer, appending what each round produces; the result
// is given only when inflate reports the stream's end, so a stream cut short or grown too large
// yields nothing.
std::optional<QByteArray> inflated(const QByteArray &compressed)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    QByteArray out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // 64 << 20 is 64 MiB of output; Z_MEM_ERROR ends the loop and, failing the Z_STREAM_END
        // check, empties the result.
        if (out.size() > (64 << 20))
            status = Z_MEM_ERROR;
        // With no input left inflate can make no progress, so the data ended before the stream
        // did.
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> deflated(const QByteArray &data)
{
    // compressBound is the most compress2 can write for this input, so the buffer never runs
    // short; compress2 then sets size to the bytes it wrote, and out is cut to that.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return std::nullopt;
    out.resize(qsizetype(size));
    return out;
}

} // namespace

// The length counts only the data, and the CRC covers type and data but not the length: a 9-byte
// pHYs becomes 4 + 4 + 9 + 4 = 21 bytes.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += type + data;
    const QByteArray checked = type + data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(checked.constData()),
                            static_cast<uInt>(checked.size()));
    QByteArray sum(4, Qt::Uninitialized);
    qToBigEndian(quint32(crc), sum.data());
    return chunk + sum;
}

// Skips leading newlines, takes the name up to the next newline, then a decimal byte count, then
// exactly twice that many hex digits with whitespace between them allowed; "\nexif\n
// 4\n45786966\n" gives name "exif" and 4 bytes.
std::optional<RawProfile> rawProfileOf(const QByteArray &text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == '\n')
        ++at;
    const qsizetype nameEnd = text.indexOf('\n', at);
    if (nameEnd < 0)
        return std::nullopt;
    RawProfile profile;
    profile.name = text.mid(at, nameEnd - at);
    const qsizetype lengthEnd = text.indexOf('\n', nameEnd + 1);
    bool ok = false;
    const qint64 length = text.mid(nameEnd + 1, lengthEnd - nameEnd - 1).trimmed().toLongLong(&ok);
    // A count larger than the whole text can never be met by its digits, two per byte, so it is
    // refused before the scan.
    if (lengthEnd < 0 || !ok || length < 0 || length > text.size())
        return std::nullopt;
    QByteArray digits;
    // The scan stops once enough digits are found, so whatever follows them is ignored; any other
    // character before that is refused.
    for (qsizetype i = lengthEnd + 1; i < text.size() && digits.size() < length * 2; ++i) {
        if (std::isxdigit(static_cast<unsigned char>(text[i])))
            digits += text[i];
        else if (!std::isspace(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    }
    if (digits.size() != length * 2)
        return std::nullopt;
    profile.data = QByteArray::fromHex(digits);
    return profile;
}

QByteArray rawProfileText(const RawProfile &profile)
{
    // The count is padded to 8 columns and the digits run 72 to a line: 100 bytes give lines of
    // 72, 72 and 56 digits.
    QByteArray text = "\n" + profile.name + "\n" + QByteArray::number(profile.data.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = profile.data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 72)
        text += hex.mid(i, 72) + "\n";
    return text;
}

std::optional<TextChunk> textChunkOf(const QByteArray &type, const QByteArray &data)
{
    TextChunk chunk;
    const qsizetype keywordEnd = data.indexOf('\0');
    if (keywordEnd < 0)
        return std::nullopt;
    chunk.keyword = data.left(keywordEnd);
    if (type == "tEXt") {
        chunk.head = data.left(keywordEnd + 1);
        chunk.text = data.mid(keywordEnd + 1);
    } else if (type == "zTXt") {
        // A zTXt's keyword NUL is followed by one compression-method byte and then the zlib
        // stream; head keeps that byte.
        const auto text = data.size() > keywordEnd + 1 ? inflated(data.mid(keywordEnd + 2)) : std::nullopt;
        if (!text)
            return std::nullopt;
        chunk.head = data.left(keywordEnd + 2);
        chunk.text = *text;
    } else {
        // keyword, compression flag and method, language, translated keyword, text
        const qsizetype language = keywordEnd + 3;
        // The language tag starts after the keyword NUL and the two flag bytes; the text follows
        // the third NUL, the one after the translated keyword.
        const qsizetype translated = language <= data.size() ? data.indexOf('\0', language) : -1;
        const qsizetype textStart = translated < 0 ? -1 : data.indexOf('\0', translated + 1);
        if (textStart < 0)
            return std::nullopt;
        std::optional<QByteArray> text = data.mid(textStart + 1);
        if (data[keywordEnd + 1] != '\0')
            text = inflated(*text);
        if (!text)
            return std::nullopt;
        chunk.head = data.left(textStart + 1);
        chunk.head[keywordEnd + 1] = '\0'; // written uncompressed, as most writers do
        chunk.head[keywordEnd + 2] = '\0';
        chunk.text = *text;
    }
    return chunk;
}

std::optional<QByteArray> withText(const QByteArray &type, const TextChunk &chunk, const QByteArray &text)
{
    // tEXt and iTXt texts go in as they are, iTXt's head already marked uncompressed; only zTXt is
    // deflated again.
    if (type != "zTXt")
        return chunk.head + text;
    const auto compressed = deflated(text);
    if (!compressed)
        return std::nullopt;
    return chunk.head + *compressed;
}

} // namespace dimvaro::imagewrite
