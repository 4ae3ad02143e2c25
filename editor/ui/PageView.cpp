/*
 * A scroll area that shows a layer stack as one composite image, zoomed and stretched vertically
 * by the pixel aspect of the display resolution. The current tool paints its overlay on top and
 * receives the mouse events. refresh rebuilds in order the composite, the optional look image
 * taken from it, a smoothly reduced copy when zoomed out, and the scroll ranges. While a layer or
 * objects are being dragged, the begin and end change calls keep the layers below in m_below, so
 * updatePart redraws only a damaged rectangle instead of flattening the whole stack again. Page
 * and viewport points are converted through pageOrigin, the two scales and the composite offset.
 */
#include "editor/ui/PageView.h"

#include "editor/ui/PageViewTool.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Pixels scrolled per arrow step on either scroll bar.
constexpr int kScrollStep = 20;

// A single opaque layer at the origin, no objects: the page image can be
// shown as it is, without compositing a copy of it.
bool IsPlainPage(const LayerStack& stack)
{
    // A second layer, any object or a pending change mark each make the page one that has to be
    // composited.
    if (stack.layerCount() != 1 || stack.objectCount() != 0 || stack.changedMark())
        return false;
    const Layer& page = stack.layer(0);
    return page.visible && page.transparency == Layer::kOpaque && page.position.isNull() &&
           page.displaySize.isEmpty() && !page.magnify && page.operation == Layer::kOperationNormal;
}

// The composite is opaque: premultiplied and plain alpha are the same bytes,
// and premultiplied is what painting is fastest on.
QImage AsPremultiplied(QImage image)
{
    // Only the format label changes; the bytes are not converted, which is correct because the
    // composite has no transparent pixels.
    if (image.format() == QImage::Format_ARGB32)
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}
// The stack as drawn with the alpha channel ignored: every layer opaque.
LayerStack WithoutAlpha(const LayerStack& stack)
{
    // A copy of the stack, so the shown stack keeps its images; each image with alpha is converted
    // to RGB32.
    LayerStack opaque = stack;
    for (int i = 0; i < opaque.layerCount(); ++i) {
        QImage& image = opaque.layer(i).image;
        if (image.hasAlphaChannel())
            image = image.convertToFormat(QImage::Format_RGB32);
    }
    return opaque;
}
} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The background colour fills the parts of the viewport beside the page.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, LayerStack::backgroundColor());
    colours.setColor(QPalette::Window, LayerStack::backgroundColor());
    setPalette(colours);
    viewport()->setPalette(colours);
    // paintEvent fills its own background, so the viewport does not fill it first.
    viewport()->setAutoFillBackground(false);
    // Tools get mouse moves without a button held, for example to change the cursor over a grip.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setSingleStep(kScrollStep);
    setFocusPolicy(Qt::StrongFocus);
}

PageView::~PageView() = default;

void PageView::setLayers(LayerStack stack)
{
    // In-place editing ends before the stack is replaced, and both selections are cleared because
    // they refer to the old stack.
    finishTextEditing();
    m_stack = std::move(stack);
    m_selectedObjects.clear();
    clearAreaSelection();
    if (m_tool)
        m_tool->reset();
    refresh();
    emit objectSelectionChanged();
}

void PageView::refresh()
{
    // endLayerChange compares this counter before and after notifying, to tell whether a listener
    // has already refreshed.
    ++m_refreshes;
    // Dropping m_below and m_changeFirst ends any partial-update mode that is in progress.
    m_below = QImage();
    m_changeFirst = -1;
    renderComposite();
    renderScaled();
    updateScrollBars();
    viewport()->update();
}

bool PageView::isEmpty() const
{
    if (!m_stack.isValidLayer(m_stack.currentLayer()))
        return true;
    const QImage& image = m_stack.layer(m_stack.currentLayer()).image;
    // Empty only when both sides are under 2 pixels: 1 x 1 is empty, while 1 x 100 is not.
    return image.width() < 2 && image.height() < 2;
}

void PageView::setResolution(int dpiX, int dpiY)
{
    if (m_dpiX == dpiX && m_dpiY == dpiY)
        return;
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    renderLook();
    renderScaled();
    updateScrollBars();
    viewport()->update();
}

double PageView::shownPixelAspect() const
{
    return PixelAspect(m_dpiX, m_dpiY);
}

double PageView::scaleX() const
{
    return m_zoom / 100.0;
}

double PageView::scaleY() const
{
    return m_zoom / 100.0 * shownPixelAspect();
}

void PageView::setZoom(double percent)
{
    const double limited = std::clamp(percent, kMinZoom, kMaxZoom);
    if (qFuzzyCompare(limited, m_zoom))
        return;
    // The page point at the middle of the viewport is taken with the old zoom, before the zoom
    // changes.
    const QPointF centre = mapToPage(viewport()->rect().center());
    m_zoom = limited;
    renderScaled();
    updateScrollBars();
    // Keep the point that was in the middle of the view in the middle.
    horizontalScrollBar()->setValue(
        qRound((centre.x() - m_compositeOffset.x()) * scaleX() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(
        qRound((centre.y() - m_compositeOffset.y()) * scaleY() - viewport()->height() / 2.0));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

double PageView::fitZoom() const
{
    // With no page to fit, the zoom is 100 %.
    if (m_composite.isNull() || m_composite.width() < 1 || m_composite.height() < 1)
        return 100.0;
    // maximumViewportSize is the room left with no scroll bars. With 800 x 600 of room and a 1600
    // x 1000 page at aspect 1, the width gives 50 and the height 60, so the zoom is 50 %.
    const QSize room = maximumViewportSize();
    const double byWidth = 100.0 * room.width() / m_composite.width();
    const double byHeight = 100.0 * room.height() / (m_composite.height() * shownPixelAspect());
    return std::min(byWidth, byHeight);
}

void PageView::setBestQuality(bool on)
{
    if (m_bestQuality == on)
        return;
    m_bestQuality = on;
    viewport()->update();
}

void PageView::setShowLayersBox(bool on)
{
    if (m_showLayersBox == on)
        return;
    m_showLayersBox = on;
    viewport()->update();
}

void PageView::setTool(std::unique_ptr<PageViewTool> tool)
{
    // A tool may be replaced from within its own mouse handling (a drawing
    // tool hands over to Select object once its object is drawn): the old
    // one lives until the next change of tool.
    m_retiredTool = std::move(m_tool);
    m_tool = std::move(tool);
    // The cursor is unset so the new tool starts from the default one.
    viewport()->unsetCursor();
    viewport()->update();
}

void PageView::setAlphaChannel(bool on)
{
    if (m_alphaChannel == on)
        return;
    m_alphaChannel = on;
    // The composite is built with or without alpha, so it has to be made again.
    refresh();
}

QPointF PageView::mapToPage(const QPoint& viewportPoint) const
{
    const QPoint origin = pageOrigin();
    // The inverse of mapFromPage: with the origin at x 100 and 200 % zoom, viewport x 300 maps to
    // page x 100 plus the composite offset.
    return {(viewportPoint.x() - origin.x()) / scaleX() + m_compositeOffset.x(),
            (viewportPoint.y() - origin.y()) / scaleY() + m_compositeOffset.y()};
}

QPointF PageView::mapFromPage(const QPointF& pagePoint) const
{
    const QPoint origin = pageOrigin();
    return {(pagePoint.x() - m_compositeOffset.x()) * scaleX() + origin.x(),
            (pagePoint.y() - m_compositeOffset.y()) * scaleY() + origin.y()};
}

QRectF PageView::mapRectFromPage(const QRectF& pageRect) const
{
    // Normalized so the rectangle stays valid even if a corner maps above or left of the other.
    return QRectF(mapFromPage(pageRect.topLeft()), mapFromPage(pageRect.bottomRight()))
        .normalized();
}

int PageView::layerAt(const QPointF& pagePoint) const
{
    // Searched from the top layer down, so the topmost hit wins; hidden, unselectable and mask
    // layers are skipped, and -1 means no layer.
    for (int i = m_stack.layerCount() - 1; i >= 0; --i) {
        const Layer& layer = m_stack.layer(i);
        if (!layer.visible || !layer.selectable || layer.mask)
            continue;
        if (QRectF(layer.rect()).contains(pagePoint))
            return i;
    }
    return -1;
}

QSize PageView::zoomedSize() const
{
    // Never below 1 pixel per side, however far out the view is zoomed.
    return {std::max(1, qRound(m_composite.width() * scaleX())),
            std::max(1, qRound(m_composite.height() * scaleY()))};
}

QPoint PageView::pageOrigin() const
{
    // A page smaller than the view is centred in it; a larger one scrolls.
    const QSize shown = zoomedSize();
    const QSize room = viewport()->size();
    // A page 400 wide in a viewport 1000 wide starts at x 300; a page wider than the viewport
    // starts at minus the scroll value.
    const int x = shown.width() < room.width() ? (room.width() - shown.width()) / 2
                                               : -horizontalScrollBar()->value();
    const int y = shown.height() < room.height() ? (room.height() - shown.height()) / 2
                                                 : -verticalScrollBar()->value();
    return {x, y};
}

void PageView::renderComposite()
{
    // The image is shared with the layer through QImage's implicit sharing.
    if (IsPlainPage(m_stack)) {
        // Shares the layer's pixels: no copy is made.
        m_composite = m_stack.layer(0).image;
        m_compositeOffset = QPoint();
    } else {
        m_composite =
            AsPremultiplied(m_alphaChannel ? m_stack.Flatten() : WithoutAlpha(m_stack).Flatten());
        // The offset is the canvas's top left, so layers at negative positions still fit inside
        // the composite.
        m_compositeOffset = m_stack.canvasRect().topLeft();
    }
    renderLook();
}

void PageView::setPageLook(PageLook look)
{
    m_look = std::move(look);
    refresh();
}

void PageView::renderLook()
{
    // The look is made from the stack and the resolution; with no look, or no composite, it is
    // empty.
    m_lookImage = m_look && !m_composite.isNull() ? m_look(m_stack, m_dpiX, m_dpiY) : QImage();
}

void PageView::renderScaled()
{
    m_scaled = QImage();
    const QImage& shown = shownImage();
    if (m_composite.isNull() || shown.isNull())
        return;
    const QSize zoomed = zoomedSize();
    // The copy is kept only when it has fewer pixels than the source, for example 2000 x 3000
    // shown at 50 %; at higher zooms paintEvent scales the image while drawing it.
    if (qint64(zoomed.width()) * zoomed.height() >= qint64(shown.width()) * shown.height())
        return;
    // Zoomed out, a page is always averaged: dropping pixels instead would
    // lose the thin strokes of faxed text, and a page shown whole must stay
    // legible. Best Quality matters when zoomed in (see paintEvent).
    m_scaled = shown.scaled(zoomed, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PageView::updateScrollBars()
{
    const QSize shown = m_composite.isNull() ? QSize(0, 0) : zoomedSize();
    const QSize room = viewport()->size();
    // Each range is how far the page overhangs the viewport; a page smaller than the viewport
    // gives 0.
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
}

// --- Moving and resizing layers --------------------------------------------------

void PageView::ensureOwnComposite()
{
    // A plain page is shown from the layer's own pixels, which a change must
    // not paint into.
    if (m_composite.isNull() || m_composite.constBits() == m_stack.layer(0).image.constBits() ||
        m_stack.canvasRect() != QRect(m_compositeOffset, m_composite.size())) {
        // Rebuilt when there is none, when it shares the layer's pixels, or when the canvas no
        // longer matches it, as after a layer moves past the old edge.
        m_composite =
            AsPremultiplied(m_alphaChannel ? m_stack.Flatten() : WithoutAlpha(m_stack).Flatten());
        m_compositeOffset = m_stack.canvasRect().topLeft();
    }
}

void PageView::beginLayerChange(int index)
{
    if (!m_stack.isValidLayer(index))
        return;
    // The layer a mask cuts is drawn from its mask too.
    const int first = index > 0 && m_stack.layer(index).mask ? index - 1 : index;
    const int last = m_stack.layerCount() - 1;
    ensureOwnComposite();
    // A magnifier at or above the layer shows pixels from anywhere under
    // it: only the whole page composited again is right then.
    m_changeWholePage = m_stack.hasMagnifier(first, last);
    m_changeFirst = first;
    if (m_changeWholePage)
        return;
    // m_below holds the background with every layer under the first changed one; updatePart
    // redraws from there upwards.
    m_below = QImage(m_composite.size(), QImage::Format_ARGB32_Premultiplied);
    m_below.fill(LayerStack::backgroundColor());
    const QRect canvas(m_compositeOffset, m_composite.size());
    m_stack.composeLayers(m_below, m_compositeOffset, canvas, 0, first - 1);
}

void PageView::beginObjectChange()
{
    if (m_stack.layerCount() == 0)
        return;
    ensureOwnComposite();
    // Every layer stays as it is; only the objects are drawn again, over
    // the layers composited once here.
    const QRect canvas(m_compositeOffset, m_composite.size());
    m_below = QImage(m_composite.size(), QImage::Format_ARGB32_Premultiplied);
    m_below.fill(LayerStack::backgroundColor());
    if (m_alphaChannel)
        m_stack.composeLayers(m_below, m_compositeOffset, canvas, 0, m_stack.layerCount() - 1);
    else
        WithoutAlpha(m_stack).composeLayers(m_below, m_compositeOffset, canvas, 0,
                                            m_stack.layerCount() - 1);
    m_changeWholePage = false;
    // Starting past the last layer leaves updatePart no layers to draw again, so only the objects
    // are painted over m_below.
    m_changeFirst = m_stack.layerCount();
}

void PageView::objectsChanged(const QRectF& damaged)
{
    // Outside an object change, the whole view is rebuilt.
    if (m_changeFirst < 0 || m_below.isNull()) {
        refresh();
        return;
    }
    // Aligned outward, so pixels cut by a fractional edge are included.
    updatePart(damaged.toAlignedRect());
}

void PageView::endObjectChange(bool edited)
{
    // Ends partial-update mode; objectsEdited is sent only when the drag changed something.
    m_below = QImage();
    m_changeFirst = -1;
    if (edited)
        emit objectsEdited();
}

void PageView::setLayerRect(int index, const QRect& rect)
{
    if (!m_stack.isValidLayer(index))
        return;
    Layer& layer = m_stack.layer(index);
    const QRect before = layer.rect();
    layer.position = rect.topLeft();
    layer.displaySize = rect.size();
    // Outside a change, or when a magnifier is involved, the whole view is rebuilt.
    if (m_changeFirst < 0 || m_changeWholePage) {
        refresh();
        return;
    }
    // The union covers both the old place, which must be uncovered, and the new one.
    updatePart(before.united(layer.rect()));
}

void PageView::updatePart(const QRect& area)
{
    // The margin covers what the tool draws outside the area, such as grips: 7 for the select tool
    // makes 8.
    const int margin = m_tool ? m_tool->overlayMargin() + 1 : 1;
    const QRect canvas(m_compositeOffset, m_composite.size());
    const QRect part = area.intersected(canvas);
    if (!part.isEmpty()) {
        const QRect inImage = part.translated(-m_compositeOffset);
        {
            QPainter painter(&m_composite);
            // Source mode copies m_below's pixels exactly, replacing the damaged ones instead of
            // blending over them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(inImage.topLeft(), m_below, inImage);
        }
        m_stack.composeLayers(m_composite, m_compositeOffset, part, m_changeFirst,
                              m_stack.layerCount() - 1);
        m_stack.paintObjects(m_composite, m_compositeOffset, part);
        if (m_look) {
            // The look depends on the whole page (a fax page is reduced as a
            // whole), so it is taken again from all of it.
            renderLook();
            renderScaled();
        } else {
            // Only the matching part of the reduced copy is made again.
            rescalePart(part);
        }
    }
    // The frame and grips are drawn around the layer's old and new places.
    viewport()->update(
        mapRectFromPage(area).toAlignedRect().adjusted(-margin, -margin, margin, margin));
}

void PageView::rescalePart(const QRect& area)
{
    if (m_scaled.isNull())
        return;
    // For example, a 2000-pixel-wide composite reduced to 1000 gives sx 0.5; image columns 101 to
    // 150 give target columns 50 to 75, averaged from source columns 100 to 151.
    const double sx = static_cast<double>(m_scaled.width()) / m_composite.width();
    const double sy = static_cast<double>(m_scaled.height()) / m_composite.height();
    const QRect inImage = area.translated(-m_compositeOffset);
    // Whole target pixels that cover the part, and the source pixels they
    // are averaged from.
    const int left = static_cast<int>(std::floor(inImage.left() * sx));
    const int top = static_cast<int>(std::floor(inImage.top() * sy));
    const int right =
        std::min(m_scaled.width(), static_cast<int>(std::ceil((inImage.right() + 1) * sx)));
    const int bottom =
        std::min(m_scaled.height(), static_cast<int>(std::ceil((inImage.bottom() + 1) * sy)));
    if (right <= left || bottom <= top)
        return;
    const QRect target(left, top, right - left, bottom - top);
    // The source reaches back from whole target pixels, so the edge target pixels average the same
    // neighbourhood as a full rescale would.
    const QRect source = QRect(QPoint(static_cast<int>(std::floor(left / sx)),
                                      static_cast<int>(std::floor(top / sy))),
                               QPoint(static_cast<int>(std::ceil(right / sx)) - 1,
                                      static_cast<int>(std::ceil(bottom / sy)) - 1))
                             .intersected(m_composite.rect());
    const QImage piece = m_composite.copy(source).scaled(target.size(), Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
    QPainter painter(&m_scaled);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), piece);
}

void PageView::endLayerChange(int index, LayerEvent closing)
{
    m_below = QImage();
    m_changeFirst = -1;
    // If a listener of layerNotify has already refreshed, no second refresh is made.
    const quint64 before = m_refreshes;
    notifyLayer(index, closing);
    if (m_refreshes == before)
        refresh();
}

void PageView::notifyLayer(int index, LayerEvent event)
{
    emit layerNotify(index, event);
}

// --- Painting and input ----------------------------------------------------------

void PageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The whole damaged area is filled first, which paints the background beside the page.
    painter.fillRect(event->rect(), LayerStack::backgroundColor());
    if (m_composite.isNull())
        return;
    painter.setClipRect(event->rect());
    const QRect target(pageOrigin(), zoomedSize());
    // The reduced copy is drawn pixel for pixel; otherwise the painter scales while drawing,
    // smoothing only with Best Quality on.
    if (!m_scaled.isNull()) {
        painter.drawImage(target.topLeft(), m_scaled);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_bestQuality);
        painter.drawImage(target, shownImage());
    }
    if (m_tool)
        m_tool->paintOverlay(*this, painter);
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Both scroll ranges depend on the viewport's size.
    updateScrollBars();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Each 120 units of wheel movement is one step: 240 multiplies the zoom by the factor squared,
    // while less than one step gives 0 and leaves the zoom as it is.
    const int steps = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        setZoom(m_zoom * std::pow(kWheelZoomFactor, steps));
    event->accept();
}

void PageView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_contextMenu) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    // Shown at the pointer's global position, and the event is accepted so it goes no further.
    m_contextMenu->popup(event->globalPos());
    event->accept();
}

void PageView::scrollContentsBy(int, int)
{
    // pageOrigin reads the scroll values, so a repaint is enough; no pixels are moved.
    viewport()->update();
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    // A click beside the in-place editor ends the editing.
    finishTextEditing();
    // The snapshot is taken before the tool acts, and only for the left button on a page that is
    // not empty.
    if (m_autoUndo && event->button() == Qt::LeftButton && !isEmpty())
        saveObjectSnapshot();
    // Tools get presses only while a page is shown; otherwise the scroll area handles them.
    if (m_tool && !m_composite.isNull())
        m_tool->mousePress(*this, event);
    else
        QAbstractScrollArea::mousePressEvent(event);
}

void PageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tool && !m_composite.isNull())
        m_tool->mouseMove(*this, event);
    else
        QAbstractScrollArea::mouseMoveEvent(event);
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tool && !m_composite.isNull())
        m_tool->mouseRelease(*this, event);
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}
