// Drawing the image and the frame, and the mouse and keys that move it.
#include "frameview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <cmath>

namespace dimvaro {
namespace {

// Around the picture, so that the frame's corners can be taken at its edge.
constexpr int margin = 10;
// How near a corner the pointer takes it rather than the whole frame.
constexpr double cornerReach = 9;
// Side in view pixels of the white square drawn on each corner while the frame is editable. It is
// centred on the corner, reaching 4 pixels each way, which is less than cornerReach, so the
// pointer can take a corner a little outside its square.
constexpr int handleSize = 8;

} // namespace

// The spinner is started here because the preview state starts as Loading; setPreview stops it
// once the state leaves Loading. WA_OpaquePaintEvent holds because paintEvent fills the whole
// widget before drawing anything else.
FrameView::FrameView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, this, &FrameView::onSpin);
    m_spinner->start();
}

QSize FrameView::sizeHint() const
{
    return {640, 420};
}

QSize FrameView::minimumSizeHint() const
{
    return {180, 110};
}

// Only repaints: previewSizeNeeded is emitted on resize alone, though the scale, and so the size
// needed, depends on these values.
void FrameView::setImageSize(qint64 width, qint64 height)
{
    m_imageWidth = width;
    m_imageHeight = height;
    update();
}

void FrameView::setPreview(const QImage &image, PreviewState state)
{
    m_preview = image;
    m_previewState = state;
    if (state == PreviewState::Loading)
        m_spinner->start();
    else
        m_spinner->stop();
    update();
}

void FrameView::showCut(const PixelRect &cut, const PixelRect &placed)
{
    m_shown = Shown::Cut;
    m_cut = cut;
    m_placed = placed;
    update();
}

void FrameView::showCanvas(qint64 width, qint64 height, const PixelRect &image)
{
    m_shown = Shown::Canvas;
    m_canvasWidth = width;
    m_canvasHeight = height;
    m_imageOnCanvas = image;
    update();
}

void FrameView::showImageOnly()
{
    m_shown = Shown::ImageOnly;
    update();
}

void FrameView::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable)
        m_drag = Drag::None;
    unsetCursor();
    update();
}

QSizeF FrameView::worldSize() const
{
    if (m_shown == Shown::Canvas)
        return QSizeF(double(m_canvasWidth), double(m_canvasHeight));
    return QSizeF(double(m_imageWidth), double(m_imageHeight));
}

// Fits the world into the widget less the margin on each side, keeping its proportions by taking
// the smaller ratio. For example, a 640×420 view and a 4000×3000 image give 620/4000 = 0.155 and
// 400/3000 ≈ 0.133, so the scale is 0.133. An empty world gives 1, so no division by zero follows.
double FrameView::scale() const
{
    const QSizeF world = worldSize();
    if (world.isEmpty())
        return 1;
    return std::min((width() - 2.0 * margin) / world.width(), (height() - 2.0 * margin) / world.height());
}

// Centres the scaled world in the widget: with the example above the world is about 533×400, so it
// starts at about (53, 10).
QPointF FrameView::origin() const
{
    const QSizeF world = worldSize() * scale();
    return {(width() - world.width()) / 2, (height() - world.height()) / 2};
}

// Maps a rectangle in world pixels to view coordinates, scaling it and shifting it by the origin.
// In Canvas mode the world is the canvas, so rectangles are given in canvas pixels.
QRectF FrameView::viewRect(const PixelRect &rect) const
{
    const double s = scale();
    return {origin() + QPointF(double(rect.x) * s, double(rect.y) * s), QSizeF(double(rect.width) * s, double(rect.height) * s)};
}

// The inverse of viewRect for a single point. The result is fractional and is not clamped to the
// image.
QPointF FrameView::imagePoint(QPointF viewPoint) const
{
    return (viewPoint - origin()) / scale();
}

// One view pixel in image pixels, rounded up. The 1e-9 keeps an exact quotient such as 4.0 from
// rounding up to 5 through floating error. At scale 0.133, 1/0.133 ≈ 7.5 gives 8, or 80 with
// Shift. At scale 2, 0.5 gives 1 through the max.
qint64 FrameView::step(bool large) const
{
    const qint64 one = std::max<qint64>(1, qint64(std::ceil(1 / scale() - 1e-9)));
    return large ? 10 * one : one;
}

// Uses the image's size even in Canvas mode, scaled and multiplied by the device pixel ratio, then
// rounded up to at least 1×1. For example, 533.3×400 at a ratio of 2 gives 1067×800.
QSize FrameView::neededPreviewSize() const
{
    const QSizeF image = QSizeF(double(m_imageWidth), double(m_imageHeight)) * scale() * devicePixelRatioF();
    return {std::max(1, int(std::ceil(image.width()))), std::max(1, int(std::ceil(image.height())))};
}

// Works only in an editable cut, the same condition under which handles are drawn. Each corner has
// a square of ±cornerReach around it. On a frame narrower than twice the reach the squares
// overlap, and the first corner in this order wins.
std::optional<Corner> FrameView::cornerAt(QPointF point) const
{
    if (m_shown != Shown::Cut || !m_editable)
        return std::nullopt;
    const QRectF frame = viewRect(m_cut);
    const std::pair<Corner, QPointF> corners[] = {{Corner::TopLeft, frame.topLeft()},
                                                  {Corner::TopRight, frame.topRight()},
                                                  {Corner::BottomLeft, frame.bottomLeft()},
                                                  {Corner::BottomRight, frame.bottomRight()}};
    for (const auto &[corner, at] : corners) {
        if (std::abs(point.x() - at.x()) <= cornerReach && std::abs(point.y() - at.y()) <= cornerReach)
            return corner;
    }
    return std::nullopt;
}

void FrameView::updateCursor(QPointF point)
{
    if (const auto corner = cornerAt(point)) {
        // Top-left and bottom-right lie on the falling diagonal, so they get the diagonal cursor
        // that matches a drag along it.
        const bool falling = *corner == Corner::TopLeft || *corner == Corner::BottomRight;
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (m_shown == Shown::Cut && m_editable && viewRect(m_cut).contains(point)) {
        setCursor(Qt::SizeAllCursor);
    } else {
        unsetCursor();
    }
}

// The drawing order matters: background, canvas, image, darkening, frame and handles, busy mark or
// message, and then the focus rectangle on top.
void FrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const PixelRect wholeImage{0, 0, m_imageWidth, m_imageHeight};
    // In Canvas mode the preview goes where the image lies on the canvas. Otherwise it covers the
    // whole image.
    const QRectF imageArea = viewRect(m_shown == Shown::Canvas ? m_imageOnCanvas : wholeImage);
    if (m_shown == Shown::Canvas) {
        const QRectF canvas = viewRect({0, 0, m_canvasWidth, m_canvasHeight});
        painter.fillRect(canvas, Qt::white);
        painter.setPen(QPen(palette().color(QPalette::Dark), 1));
        // The half-pixel grow puts the 1-pixel line just outside the white canvas instead of over
        // its edge.
        painter.drawRect(canvas.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    if (!m_preview.isNull())
        painter.drawImage(imageArea, m_preview);
    else
        painter.fillRect(imageArea, palette().color(QPalette::Dark));

    if (m_shown == Shown::Cut) {
        // Outside the cut, darkened.
        const QRectF frame = viewRect(m_cut);
        QPainterPath outside;
        outside.addRect(imageArea);
        QPainterPath inside;
        inside.addRect(frame);
        // The image area minus the frame leaves the ring outside the cut, which is covered with
        // black at an alpha of 150.
        painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));
        if (m_placed != m_cut) {
            // Where it was put, before it went onto the grid of blocks.
            painter.setPen(QPen(QColor(255, 214, 0), 1, Qt::DashLine));
            painter.drawRect(viewRect(m_placed));
        }
        // A 3-pixel black line under a 1-pixel white one keeps the frame visible on both light and
        // dark pictures.
        painter.setPen(QPen(Qt::black, 3));
        painter.drawRect(frame);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(frame);
        if (m_editable) {
            for (const QPointF &corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
                const QRectF handle(corner - QPointF(handleSize / 2.0, handleSize / 2.0), QSizeF(handleSize, handleSize));
                painter.fillRect(handle, Qt::white);
                painter.setPen(QPen(Qt::black, 1));
                painter.drawRect(handle);
            }
        }
    }

    if (m_previewState != PreviewState::Shown) {
        // The busy mark while the preview is made, or why there is none.
        const bool loading = m_previewState == PreviewState::Loading;
        const QString text = loading ? QStringLiteral("Anteprima in preparazione…")
                                     : QStringLiteral("Anteprima non disponibile per questo file");
        // Clipping to the widget keeps the text centred in the part of the image that is actually
        // visible.
        const QRectF box = imageArea.intersected(QRectF(rect()));
        painter.setPen(Qt::white);
        QRectF textBox = box;
        if (loading) {
            const double radius = 10;
            const QPointF centre = box.center() - QPointF(0, radius + 4);
            painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
            painter.setRenderHint(QPainter::Antialiasing);
            // Qt takes arc angles in sixteenths of a degree. Each tick turns the 270° arc by 30°
            // the other way, so a full turn takes 12 ticks, or 960 ms at the 80 ms interval.
            painter.drawArc(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)),
                            -m_spin * 30 * 16, 270 * 16);
            // The text moves down by as much as the spinner moved up from the centre, so the two
            // do not overlap.
            textBox.translate(0, radius + 4);
        }
        painter.setPen(Qt::white);
        painter.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, text);
    }

    // The view takes keyboard focus for the arrows and + and -, so it shows focus itself.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// A press inside the frame records the press point and m_placed. Moves are then computed from this
// pair, not step by step, so rounding does not accumulate. Corners win over the inside. A press
// elsewhere is swallowed without reaching the base class.
void FrameView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_shown != Shown::Cut || !m_editable) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    if (const auto corner = cornerAt(at)) {
        m_drag = Drag::Resize;
        m_corner = *corner;
    } else if (viewRect(m_cut).contains(at)) {
        m_drag = Drag::Move;
    } else {
        return;
    }
    m_pressedAt = at;
    m_placedAtPress = m_placed;
    emit dragStarted();
}

void FrameView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    switch (m_drag) {
    case Drag::None:
        updateCursor(at);
        return;
    case Drag::Move: {
        // View offset turned into image pixels: for example, 20 view pixels at scale 0.133 is 150
        // image pixels, added to where the frame was at the press.
        const QPointF moved = (at - m_pressedAt) / scale();
        emit moveRequested(m_placedAtPress.x + std::llround(moved.x()), m_placedAtPress.y + std::llround(moved.y()));
        return;
    }
    case Drag::Resize:
        // Sends the pointer's image point, unrounded. The dialog works the new frame out from the
        // frame it recorded at dragStarted.
        emit resizeRequested(m_corner, imagePoint(at));
        return;
    }
}

void FrameView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button ends a drag. The cursor is updated anyway for the point where the
    // release happened.
    if (event->button() == Qt::LeftButton)
        m_drag = Drag::None;
    updateCursor(event->position());
}

void FrameView::keyPressEvent(QKeyEvent *event)
{
    if (m_shown != Shown::Cut || !m_editable) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift multiplies the step by ten.
    const qint64 by = step(event->modifiers() & Qt::ShiftModifier);
    qint64 dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -by;
        break;
    case Qt::Key_Right:
        dx = by;
        break;
    case Qt::Key_Up:
        dy = -by;
        break;
    case Qt::Key_Down:
        dy = by;
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
        // Larger or smaller by the bottom right corner, the top left staying.
        const double reach = event->key() == Qt::Key_Minus ? -double(by) : double(by);
        emit dragStarted();
        emit resizeRequested(Corner::BottomRight, QPointF(double(m_placed.x + m_placed.width) + reach,
                                                          double(m_placed.y + m_placed.height) + reach));
        return;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrows move the frame's placed position by the step. The dialog keeps the result inside the
    // image.
    emit dragStarted();
    emit moveRequested(m_placed.x + dx, m_placed.y + dy);
}

void FrameView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Emitted on every resize. The dialog decides whether the new size is worth a new preview.
    emit previewSizeNeeded(neededPreviewSize());
}

void FrameView::onSpin()
{
    // Runs only while the spinner timer runs, which is while the preview is Loading.
    ++m_spin;
    update();
}

} // namespace dimvaro
