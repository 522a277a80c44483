#pragma once

// The image last opened: the file that the write command writes into while
// the page's pixel boxes hold its size, what it was and declared when it was
// read, the folder the next Ctrl+O starts in, and whether the resolution box
// holds what it declared.

#include "dotsperinch.h"
#include "imageheader.h"
#include "resolutionwriter.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace dimvaro {

class OpenedImage
{
public:
    // A file just read, by its absolute path, with its header and what it
    // was before it was read (none where that cannot be told, and then it
    // cannot be written).
    void open(const QString &path, const ImageHeader &image, std::optional<FileStamp> stamp);

    // The file is no longer the page's: its size went with the boxes. The
    // folder stays for the next Ctrl+O.
    void forget();

    bool isOpen() const { return m_file.has_value(); }
    QString path() const;
    QString fileName() const;
    qint64 width() const;
    qint64 height() const;

    // What the file was when it was read, or last written.
    const std::optional<FileStamp> &stamp() const;
    void setStamp(std::optional<FileStamp> stamp);

    // The resolution the file declared when it was read, or once last
    // written; none when it declared none.
    std::optional<DotsPerInch> declaredResolution() const;
    void setDeclaredResolution(std::optional<DotsPerInch> resolution);

    // Why no resolution can be written into the file whatever its value,
    // as the writer found when it looked at it (what the file holds, not
    // the state it is in); none where it can.
    const std::optional<WriteResult> &refusal() const;
    void setRefusal(std::optional<WriteResult> refusal);

    // Why the file cannot be written while the page's pixel boxes hold these
    // texts: Writable when it can.
    enum class Writability {
        Writable,
        NoFile,       // none opened, or one whose state cannot be told
        SizeTypedOver, // the boxes no longer hold its size
        Refused       // it holds no place for a resolution that can be written
    };
    Writability writability(const QString &heightText, const QString &widthText) const;

    // The folder of the last file opened, kept when the file is forgotten;
    // empty before the first.
    QString folder() const { return m_folder; }

    // Whether the resolution box holds what an image declared, rather than
    // what the user typed, pasted or edited there since.
    bool resolutionFromImage() const { return m_resolutionFromImage; }
    void setResolutionFromImage(bool fromImage) { m_resolutionFromImage = fromImage; }

private:
    struct File
    {
        QString path;
        qint64 width = 0;
        qint64 height = 0;
        std::optional<DotsPerInch> declared;
        std::optional<FileStamp> stamp;
        std::optional<WriteResult> refusal;
    };
    std::optional<File> m_file;
    QString m_folder;
    bool m_resolutionFromImage = false;
};

} // namespace dimvaro
