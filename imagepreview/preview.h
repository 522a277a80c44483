#pragma once

// A small picture of an image file, for a window that shows the image while
// a copy of it is prepared: the image as it is seen (its orientation
// applied), no larger than the room it is shown in, decoded at about that
// size wherever the format allows, so that a poster of a hundred megapixels
// is never held whole in memory just to be shown.
//
// JPEG files are scaled as they are decoded (libjpeg's DCT scaling gives an
// eighth, a quarter or half of the size, Qt's reader the rest); PNG files
// (all but interlaced ones) are decoded a row at a time, TIFF files a band of
// rows at a time, each row added into the smaller picture as it comes; HEIF
// and AVIF files give their own thumbnail when they have one that shows the
// image as it is seen, else their image decoded whole and scaled. WebP, GIF,
// BMP and interlaced PNG files go through Qt's readers, which scale WebP
// while decoding and decode the others whole first. JPEG XL and Photoshop
// files give no picture.

#include <QImage>
#include <QSize>
#include <QString>

namespace dimvaro {

struct ImagePreview
{
    // The image as seen, fitting within the size asked for with its own
    // proportions, never larger than the image; null where none could be
    // made.
    QImage image;
    // Taken from the file's own thumbnail rather than from its image.
    bool thumbnail = false;
};

// A preview of the image file at `path` within `box` pixels. Safe to call
// from any thread, several at once.
ImagePreview previewImage(const QString &path, QSize box);

// The EXIF orientation (1 to 8) applied to pixels as a file stores them:
// the pixels as they are seen.
QImage orientedImage(const QImage &stored, int orientation);

} // namespace dimvaro
