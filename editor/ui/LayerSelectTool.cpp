/*
 * Mouse handling and drawing for the layer tool on a PageView. A press either starts a resize from
 * one of the current layer's grips, or makes the layer under the pointer current and starts a
 * move. Each later move turns the pointer's offset into a new layer rectangle, and the release
 * ends the change. The drag state lives in m_drag, m_layer, m_edges, m_pressed, m_start and
 * m_changed, and reset clears it. Until a press starts a drag, mouseMove only sets the cursor.
 * Each step is reported to the view as a LayerEvent, and beginLayerChange on press is closed by
 * endLayerChange only when the rectangle really changed.
 */
#include "editor/ui/LayerSelectTool.h"

#include "editor/ui/PageView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
using namespace LayerGeometry;

const QColor kFrameColour(Qt::black);
const QColor kCurrentFrameColour(Qt::red);
const QColor kGripColour(Qt::white);

QRectF GripRect(const QPointF& centre)
{
    const double half = LayerSelectTool::kGripSize / 2.0;
    return {centre.x() - half, centre.y() - half, 2 * half, 2 * half};
}

// Corners get the diagonal cursor that matches their slant and left or right gets the horizontal
// one; every other value, which for the eight grips means top or bottom, falls to the vertical
// cursor.
Qt::CursorShape CursorFor(Edges edges)
{
    switch (edges) {
    case Left | Top:
    case Right | Bottom:
        return Qt::SizeFDiagCursor;
    case Right | Top:
    case Left | Bottom:
        return Qt::SizeBDiagCursor;
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeVerCursor;
    }
}

// The layer the grips belong to, when it has any.
const Layer* GrippedLayer(const PageView& view)
{
    const LayerStack& stack = view.layers();
    if (!stack.isValidLayer(stack.currentLayer()))
        return nullptr;
    const Layer& layer = stack.layer(stack.currentLayer());
    // A locked or hidden layer, or one whose box is off, has no grips, so neither gripAt nor
    // paintOverlay offers them.
    if (layer.locked || !layer.visible || !layer.visibleBox)
        return nullptr;
    return &layer;
}
} // namespace

Edges LayerSelectTool::gripAt(const PageView& view, const QPoint& viewportPoint)
{
    const Layer* layer = GrippedLayer(view);
    if (!layer)
        return NoEdge;
    const QRectF frame = view.mapRectFromPage(layer->rect());
    for (const Edges grip : kGrips) {
        // The hit square is one pixel larger on every side than the drawn grip, so a point on the
        // grip's outline still counts; the first grip in kGrips order that contains the point
        // wins.
        if (GripRect(GripPoint(frame, grip)).adjusted(-1, -1, 1, 1).contains(viewportPoint))
            return grip;
    }
    return NoEdge;
}

void LayerSelectTool::mousePress(PageView& view, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    LayerStack& stack = view.layers();
    // The press point is kept in page coordinates, so later moves measure their offset in page
    // pixels whatever the zoom.
    m_pressed = view.mapToPage(event->position().toPoint());
    m_changed = false;
    const Edges grip = gripAt(view, event->position().toPoint());
    // A grip wins over the layer under the pointer, so the current layer can be resized even where
    // another layer lies on top of it.
    if (grip != NoEdge) {
        m_layer = stack.currentLayer();
        m_edges = grip;
        m_start = stack.layer(m_layer).rect();
        m_drag = Drag::Resizing;
        view.beginLayerChange(m_layer);
        view.notifyLayer(m_layer, PageView::LayerEvent::BeginResizing);
        return;
    }
    const int hit = view.layerAt(m_pressed);
    // A negative index means no layer is under the point; no drag starts and the current layer
    // stays as it was.
    if (hit < 0)
        return;
    stack.setCurrentLayer(hit);
    view.viewport()->update();
    view.notifyLayer(hit, PageView::LayerEvent::Selected);
    // The hit layer is made current and reported even when it is locked, but a locked layer starts
    // no move.
    if (!stack.isValidLayer(hit) || stack.layer(hit).locked)
        return;
    m_layer = hit;
    m_start = stack.layer(hit).rect();
    m_drag = Drag::Moving;
    view.beginLayerChange(m_layer);
    view.notifyLayer(m_layer, PageView::LayerEvent::BeginMoving);
}

void LayerSelectTool::mouseMove(PageView& view, QMouseEvent* event)
{
    if (m_drag == Drag::None) {
        updateCursor(view, event->position().toPoint());
        return;
    }
    // If the layer has gone during the drag, the drag is dropped without any further event.
    if (!view.layers().isValidLayer(m_layer)) {
        reset();
        return;
    }
    const QPointF now = view.mapToPage(event->position().toPoint());
    // The offset is rounded to whole page pixels because layer rectangles are integer QRects; for
    // example, a move from (10.2, 5.0) to (14.7, 5.4) gives a delta of (5, 0).
    const QPoint delta(static_cast<int>(std::lround(now.x() - m_pressed.x())),
                       static_cast<int>(std::lround(now.y() - m_pressed.y())));
    // Shift keeps the aspect ratio for this move even when the view's own setting is off; only a
    // resize uses it.
    const bool keepAspect = view.keepAspectRatio() || (event->modifiers() & Qt::ShiftModifier);
    const QRect rect = m_drag == Drag::Moving ? m_start.translated(delta)
                                              : Resized(m_start, m_edges, delta, keepAspect);
    // An unchanged rectangle sends nothing, so jitter under a page pixel neither marks the drag as
    // changed nor emits Moving or Resizing.
    if (rect == view.layers().layer(m_layer).rect())
        return;
    m_changed = true;
    view.setLayerRect(m_layer, rect);
    view.notifyLayer(m_layer, m_drag == Drag::Moving ? PageView::LayerEvent::Moving
                                                     : PageView::LayerEvent::Resizing);
}

void LayerSelectTool::mouseRelease(PageView& view, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    // The drag state is copied out before reset, so the tool is idle again before the view hears
    // that the change ended.
    const Drag drag = m_drag;
    const int layer = m_layer;
    const bool changed = m_changed;
    reset();
    if (!view.layers().isValidLayer(layer))
        return;
    if (!changed) {
        // A click: nothing moved, nothing to put back on the page.
        view.refresh();
        return;
    }
    // The change begun on press ends here, with Moved or Resized chosen by the kind of drag.
    view.endLayerChange(layer, drag == Drag::Moving ? PageView::LayerEvent::Moved
                                                    : PageView::LayerEvent::Resized);
}

void LayerSelectTool::reset()
{
    m_drag = Drag::None;
    m_layer = -1;
    m_edges = NoEdge;
    m_changed = false;
}

void LayerSelectTool::updateCursor(PageView& view, const QPoint& viewportPoint) const
{
    const Edges grip = gripAt(view, viewportPoint);
    if (grip != NoEdge) {
        view.viewport()->setCursor(CursorFor(grip));
        return;
    }
    const int hit = view.layerAt(view.mapToPage(viewportPoint));
    // Over a layer that can be dragged the cursor shows a move; over a locked layer or an empty
    // page it returns to the viewport's default.
    if (hit >= 0 && !view.layers().layer(hit).locked)
        view.viewport()->setCursor(Qt::SizeAllCursor);
    else
        view.viewport()->unsetCursor();
}

void LayerSelectTool::paintOverlay(const PageView& view, QPainter& painter) const
{
    const LayerStack& stack = view.layers();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (view.showLayersBox()) {
        painter.setPen(QPen(kFrameColour, 1, Qt::DashLine));
        for (int i = 0; i < stack.layerCount(); ++i) {
            const Layer& layer = stack.layer(i);
            // The current layer is skipped here because it gets its own red frame below; layers of
            // empty size get no frame at all.
            if (i != stack.currentLayer() && layer.visibleBox && !layer.size().isEmpty())
                painter.drawRect(view.mapRectFromPage(layer.rect()));
        }
    }
    if (stack.isValidLayer(stack.currentLayer())) {
        const Layer& current = stack.layer(stack.currentLayer());
        if (current.visibleBox && !current.size().isEmpty()) {
            const QRectF frame = view.mapRectFromPage(current.rect());
            painter.setPen(QPen(kCurrentFrameColour, 1));
            painter.drawRect(frame);
            // Grips are drawn only when GrippedLayer agrees, so a locked or hidden current layer
            // keeps its red frame but shows no grips.
            if (GrippedLayer(view)) {
                painter.setPen(QPen(kFrameColour, 1));
                painter.setBrush(kGripColour);
                for (const Edges grip : kGrips)
                    painter.drawRect(GripRect(GripPoint(frame, grip)));
            }
        }
    }
    // Restoring undoes the pen, brush and antialiasing set above, leaving the painter as the view
    // passed it in.
    painter.restore();
}
