#pragma once

// Small image files made at test time, and what another reader makes of
// them: the window and command-line tests of writing a resolution.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>

// An image of the given size declaring a resolution in pixels per metre,
// written by Qt in the given format ("PNG", "JPEG").
inline void writeImage(const QString &path, QSize size, int dotsPerMetre, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    if (!image.save(path, format))
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The resolution as exiftool reads it, a reader of its own: "X Y".
inline QString exiftoolResolution(const QString &path)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-XResolution"),
                                                 QStringLiteral("-YResolution"), path});
    if (!exiftool.waitForFinished() || exiftool.exitCode() != 0)
        return QStringLiteral("exiftool failed");
    return QString::fromUtf8(exiftool.readAllStandardOutput()).simplified();
}
