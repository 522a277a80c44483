#pragma once

// The picture in the dialog "Prepara per la stampa": the image as it is
// seen, scaled to the room there is, with the frame of the cut over it, the
// part outside darkened; or, for white edges, the copy's canvas with the
// image on it. The frame is moved by dragging it or by the arrow keys (with
// Shift, ten times as far), made larger or smaller by dragging a corner or
// by + and -; the view asks, and the dialog works out the cut and shows it.

#include "cropframe.h"
#include "handframe.h"

#include <QImage>
#include <QWidget>

class QTimer;

namespace dimvaro {

class FrameView : public QWidget
{
    Q_OBJECT

public:
    explicit FrameView(QWidget *parent = nullptr);

    // The image's size as seen, in pixels.
    void setImageSize(qint64 width, qint64 height);

    // The preview, of the whole image as seen, at any size; and whether one
    // is being made or none can be.
    enum class PreviewState { Loading, Shown, Unavailable };
    void setPreview(const QImage &image, PreviewState state);
    PreviewState previewState() const { return m_previewState; }
    const QImage &preview() const { return m_preview; }

    // A cut, as it is copied (moved onto a JPEG's grid of blocks) and where
    // it was put; the frame is drawn at the first, a dashed line at the
    // second where they differ.
    void showCut(const PixelRect &cut, const PixelRect &placed);
    // White edges: the copy's canvas, and where the image lies on it.
    void showCanvas(qint64 width, qint64 height, const PixelRect &image);
    // The image alone: no copy can be made.
    void showImageOnly();

    // Whether the frame can be moved and resized.
    void setEditable(bool editable);

    // Where the view draws a rectangle of the image (of the canvas, for
    // white edges), and the point of the image under a point of the view.
    QRectF viewRect(const PixelRect &rect) const;
    QPointF imagePoint(QPointF viewPoint) const;
    // The image pixels an arrow key moves the frame by: a pixel of the view
    // (at least one of the image); ten with Shift.
    qint64 step(bool large) const;
    // The size in device pixels that a preview needs to be sharp here.
    QSize neededPreviewSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A drag of the frame or of a corner begins, or a key is about to move
    // or resize it: what follows is worked out from the frame as it is now.
    void dragStarted();
    // The cut's top-left corner is to be put at x, y of the image.
    void moveRequested(qint64 x, qint64 y);
    // The cut's `corner` is dragged to the point `at` of the image.
    void resizeRequested(dimvaro::Corner corner, QPointF at);
    // The view has grown: a preview this large, in device pixels, would be
    // sharp.
    void previewSizeNeeded(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Shown { ImageOnly, Cut, Canvas };
    enum class Drag { None, Move, Resize };

    // What is drawn: the image, or for white edges the canvas.
    QSizeF worldSize() const;
    double scale() const;
    QPointF origin() const;
    // The corner of the frame under a point of the view, if any.
    std::optional<Corner> cornerAt(QPointF point) const;
    void updateCursor(QPointF point);
    void onSpin();

    qint64 m_imageWidth = 0;
    qint64 m_imageHeight = 0;
    QImage m_preview;
    PreviewState m_previewState = PreviewState::Loading;
    Shown m_shown = Shown::ImageOnly;
    PixelRect m_cut;
    PixelRect m_placed;
    qint64 m_canvasWidth = 0;
    qint64 m_canvasHeight = 0;
    PixelRect m_imageOnCanvas;
    bool m_editable = true;

    Drag m_drag = Drag::None;
    Corner m_corner = Corner::BottomRight;
    QPointF m_pressedAt;
    PixelRect m_placedAtPress;

    QTimer *m_spinner = nullptr; // turns the busy mark while the preview is made
    int m_spin = 0;
};

} // namespace dimvaro
