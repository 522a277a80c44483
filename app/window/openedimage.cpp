// The image last opened, and whether it can be written.
#include "openedimage.h"

#include <QFileInfo>

namespace dimvaro {

// Replaces any earlier file whole: the declared resolution comes from the header, and the refusal
// starts empty, so nothing from the previous file carries over.
void OpenedImage::open(const QString &path, const ImageHeader &image, std::optional<FileStamp> stamp)
{
    m_file = File{path, image.width, image.height, image.resolution, std::move(stamp), std::nullopt};
    // The folder is set here only, and forget leaves it alone, so the next Ctrl+O starts where the
    // last image was.
    m_folder = QFileInfo(path).absolutePath();
}

void OpenedImage::forget()
{
    m_file.reset();
}

QString OpenedImage::path() const
{
    return m_file ? m_file->path : QString();
}

QString OpenedImage::fileName() const
{
    return m_file ? QFileInfo(m_file->path).fileName() : QString();
}

qint64 OpenedImage::width() const
{
    return m_file ? m_file->width : 0;
}

qint64 OpenedImage::height() const
{
    return m_file ? m_file->height : 0;
}

const std::optional<FileStamp> &OpenedImage::stamp() const
{
    // A static empty value lets the getter return a reference even with no file open.
    static const std::optional<FileStamp> none;
    return m_file ? m_file->stamp : none;
}

void OpenedImage::setStamp(std::optional<FileStamp> stamp)
{
    // With no file open, this and the other setters do nothing.
    if (m_file)
        m_file->stamp = std::move(stamp);
}

const std::optional<WriteResult> &OpenedImage::refusal() const
{
    static const std::optional<WriteResult> none;
    return m_file ? m_file->refusal : none;
}

void OpenedImage::setRefusal(std::optional<WriteResult> refusal)
{
    if (m_file)
        m_file->refusal = std::move(refusal);
}

std::optional<DotsPerInch> OpenedImage::declaredResolution() const
{
    return m_file ? m_file->declared : std::nullopt;
}

void OpenedImage::setDeclaredResolution(std::optional<DotsPerInch> resolution)
{
    if (m_file)
        m_file->declared = resolution;
}

// The checks go in order: no file or no stamp, then refusal, then the size. The size test compares
// texts, so for a 800×1200 image the boxes "1200" and "800" pass, while "1200,0" counts as typed
// over.
OpenedImage::Writability OpenedImage::writability(const QString &heightText, const QString &widthText) const
{
    if (!m_file || !m_file->stamp)
        return Writability::NoFile;
    if (m_file->refusal)
        return Writability::Refused;
    if (heightText != QString::number(m_file->height) || widthText != QString::number(m_file->width))
        return Writability::SizeTypedOver;
    return Writability::Writable;
}

} // namespace dimvaro
