/*
 * Turns mouse events into an area on the current layer and draws it. Each event point is first
 * moved into the current layer's own pixels by LayerPoint. A rectangle or ellipse is then kept as
 * m_start and m_end during a drag, and a polygon as m_corners plus a trailing m_end. Once
 * finished, the shape is handed to the view with setAreaSelection, or the view's area is cleared.
 * paintOverlay maps the shape back to the viewport and draws it twice, solid white and then black
 * dashes whose phase follows m_clock. The m_march timer repaints the viewport while the view holds
 * an area, which makes the dashes move.
 */
#include "editor/ui/AreaSelectTool.h"

#include "editor/ui/PageView.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

namespace {
// A click closer than this (viewport pixels) to the first corner of a
// polygon closes it.
constexpr double kCloseDistance = 5.0;
constexpr int kDashLength = 4;
} // namespace

// The timer's connection uses the viewport as its context, so it is dropped when the viewport
// goes. The timer is owned by the tool and stops with it.
AreaSelectTool::AreaSelectTool(PageView& view, AreaSelection::Shape shape)
    : m_shape(shape), m_march(std::make_unique<QTimer>())
{
    // The dash offset in paintOverlay is worked out from the time elapsed on this clock, not from
    // the number of timer ticks.
    m_clock.start();
    m_march->setInterval(kMarchInterval);
    QObject::connect(m_march.get(), &QTimer::timeout, view.viewport(), [&view] {
        if (!view.areaSelection().isEmpty())
            view.viewport()->update();
    });
    m_march->start();
}

AreaSelectTool::~AreaSelectTool() = default;

// The names returned here are those of the selection entries in EditorActionTable, so a tool and
// the action that chooses it find each other by this string.
QString AreaSelectTool::actionNameFor(AreaSelection::Shape shape)
{
    switch (shape) {
    case AreaSelection::Shape::Rectangle:
        return QStringLiteral("acSelRectangle");
    case AreaSelection::Shape::Ellipse:
        return QStringLiteral("acSelEllipse");
    case AreaSelection::Shape::Polygon:
        return QStringLiteral("acSelPolygon");
    }
    // A shape that is not listed above gets an empty name.
    return {};
}

// Subtracts the layer's position, then scales by picture size over shown size. Example: a layer at
// (10,20) shown at 200x100 whose picture is 400x200 turns page point (110,70) into (200,100). A
// zero shown extent keeps a scale of 1, and with no valid current layer the page point is returned
// unchanged.
QPointF AreaSelectTool::LayerPoint(const PageView& view, const QPointF& pagePoint)
{
    const LayerStack& stack = view.layers();
    if (!stack.isValidLayer(stack.currentLayer()))
        return pagePoint;
    const Layer& layer = stack.layer(stack.currentLayer());
    const QSize shown = layer.size();
    // A layer drawn at another size than its picture has its area in the
    // picture's own pixels.
    const double sx = shown.width() > 0 ? double(layer.image.width()) / shown.width() : 1.0;
    const double sy = shown.height() > 0 ? double(layer.image.height()) / shown.height() : 1.0;
    return {(pagePoint.x() - layer.position.x()) * sx, (pagePoint.y() - layer.position.y()) * sy};
}

// Only the left button starts or extends a selection. A polygon's first click also clears the area
// selected before it.
void AreaSelectTool::mousePress(PageView& view, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = LayerPoint(view, view.mapToPage(event->position().toPoint()));
    if (m_shape == AreaSelection::Shape::Polygon) {
        if (m_corners.isEmpty())
            view.clearAreaSelection();
        // Closing takes at least three corners, so a click near the first corner of a line or a
        // single point adds a corner instead.
        const bool onFirst =
            m_corners.size() >= 3 &&
            QLineF(view.mapFromPage(m_corners.front()), event->position()).length() <
                kCloseDistance;
        if (onFirst) {
            closePolygon(view);
            return;
        }
        // The presses of a double click land on the same corner.
        if (m_corners.isEmpty() || QLineF(m_corners.back(), point).length() > 1.0)
            m_corners << point;
        // m_end is the loose end that paintOverlay joins to the last corner while the polygon is
        // still open.
        m_end = point;
        view.viewport()->update();
        return;
    }
    // Press, move and release make up the whole drag, and start and end coincide until the mouse
    // moves.
    view.clearAreaSelection();
    m_dragging = true;
    m_start = m_end = point;
}

// Moves are followed only during a drag or while a polygon is open; no button state is checked.
void AreaSelectTool::mouseMove(PageView& view, QMouseEvent* event)
{
    if (!m_dragging && m_corners.isEmpty())
        return;
    m_end = LayerPoint(view, view.mapToPage(event->position().toPoint()));
    view.viewport()->update();
}

// A polygon never sets m_dragging, so its releases end here and it is finished only by
// closePolygon.
void AreaSelectTool::mouseRelease(PageView& view, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_end = LayerPoint(view, view.mapToPage(event->position().toPoint()));
    m_dragging = false;
    // normalized lets a drag run in any direction: from (50,40) to (10,10) gives the box at
    // (10,10) of size 40x30.
    const QRectF box = QRectF(m_start, m_end).normalized();
    const AreaSelection area = m_shape == AreaSelection::Shape::Ellipse
                                   ? AreaSelection::ellipse(box)
                                   : AreaSelection::rectangle(box);
    // A click without a drag leaves no area.
    if (area.isEmpty())
        view.clearAreaSelection();
    else
        view.setAreaSelection(area);
}

// Returns true for every shape.
bool AreaSelectTool::mouseDoubleClick(PageView& view, QMouseEvent* event)
{
    if (m_shape != AreaSelection::Shape::Polygon)
        return true;
    const QPointF point = LayerPoint(view, view.mapToPage(event->position().toPoint()));
    // By now the presses of the double click have added this corner already, and the 1-pixel test
    // keeps it from being added twice.
    if (m_corners.isEmpty() || QLineF(m_corners.back(), point).length() > 1.0)
        m_corners << point;
    closePolygon(view);
    return true;
}

// The corners are cleared before the area is handed on, so the next press starts a new polygon and
// clears the old area.
void AreaSelectTool::closePolygon(PageView& view)
{
    const AreaSelection area = AreaSelection::polygon(m_corners);
    m_corners.clear();
    if (area.isEmpty())
        view.clearAreaSelection();
    else
        view.setAreaSelection(area);
}

// A drag in progress is drawn first, then an open polygon, and only otherwise the area the view
// keeps.
void AreaSelectTool::paintOverlay(const PageView& view, QPainter& painter) const
{
    QPainterPath outline;
    if (m_dragging) {
        const QRectF box = QRectF(m_start, m_end).normalized();
        outline = (m_shape == AreaSelection::Shape::Ellipse ? AreaSelection::ellipse(box)
                                                            : AreaSelection::rectangle(box))
                      .path();
    } else if (!m_corners.isEmpty()) {
        // The path is open, so the outline runs on to the mouse and is not drawn back to the first
        // corner.
        QPolygonF open = m_corners;
        open << m_end;
        outline.addPolygon(open);
    } else {
        outline = view.areaSelection().path();
    }
    if (outline.isEmpty())
        return;
    // From the layer's pixels to the viewport.
    const LayerStack& stack = view.layers();
    // With no valid current layer the transform stays the identity.
    QTransform toView;
    if (stack.isValidLayer(stack.currentLayer())) {
        const Layer& layer = stack.layer(stack.currentLayer());
        const QSize shown = layer.size();
        // This is the inverse of LayerPoint's scale, shown size over picture size.
        const double sx = layer.image.width() > 0 ? double(shown.width()) / layer.image.width() : 1;
        const double sy =
            layer.image.height() > 0 ? double(shown.height()) / layer.image.height() : 1;
        const QPointF origin = view.mapFromPage(layer.position);
        // The size of one page pixel in the viewport, found by mapping two points, so the view's
        // zoom is carried into the scale.
        const QPointF unit = view.mapFromPage(QPointF(layer.position) + QPointF(1, 1)) - origin;
        toView.translate(origin.x(), origin.y());
        toView.scale(unit.x() * sx, unit.y() * sy);
    }
    const QPainterPath shown = toView.map(outline);
    painter.save();
    // Without antialiasing the 1-pixel lines stay sharp and the dashes keep their exact length.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // White under black dashes that move on with the clock: the outline
    // shows on light and dark pages alike.
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPath(shown);
    QPen dashes(Qt::black, 1, Qt::CustomDashLine);
    dashes.setDashPattern({double(kDashLength), double(kDashLength)});
    // The offset grows by one every kMarchInterval ms and wraps at one dash plus one gap, 8
    // pixels. After 600 ms it is 600/120 = 5, and 5 % 8 = 5.
    dashes.setDashOffset(double((m_clock.elapsed() / kMarchInterval) % (2 * kDashLength)));
    painter.setPen(dashes);
    painter.drawPath(shown);
    painter.restore();
}

// Only the drag or polygon in progress is dropped; the area the view keeps is left as it is.
void AreaSelectTool::reset()
{
    m_dragging = false;
    m_corners.clear();
}
