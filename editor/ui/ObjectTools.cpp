/*
 * Two mouse tools for page objects on a PageView. ObjectDrawTool turns a press, drag and release
 * into a new line, box, ellipse, text or memo, or collects clicked points into a polyline that a
 * double click ends. It previews the object through the object's own paint, so the preview matches
 * the result. ObjectSelectTool selects by click, shift-click or a rubber band, moves the
 * selection, and resizes a single sizeable object by its grips, wrapping each move or resize in
 * beginObjectChange and endObjectChange. Both tools keep their drag state in members that reset
 * clears, and each hands its result to the view only after resetting.
 */
#include "editor/ui/ObjectTools.h"

#include "editor/ui/PageView.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
using namespace LayerGeometry;

// A press and release closer than this (viewport pixels) is a click, not a
// drag: a text or memo then gets a box of kClickedTextBox.
constexpr double kClickDistance = 3.0;
const QSizeF kClickedTextBox(160, 28);
// Two polyline points closer than this (page pixels) are one.
constexpr double kSamePoint = 1.0;

// A square kGripSize viewport pixels wide, centred on the point.
QRectF GripRect(const QPointF& centre)
{
    const double half = ObjectSelectTool::kGripSize / 2.0;
    return {centre.x() - half, centre.y() - half, 2 * half, 2 * half};
}

// Sets the painter up to draw in page coordinates over the view.
void MapPageOntoViewport(const PageView& view, QPainter& painter)
{
    // The code treats the page-to-viewport mapping as an offset and a scale per axis: the image of
    // (0, 0) gives the offset, and the image of (1, 1) minus it gives the scale. For example, at
    // 200% zoom with the page at (40, 20), (1, 1) maps to (42, 22) and the scale is 2.
    const QPointF origin = view.mapFromPage(QPointF(0, 0));
    const QPointF unit = view.mapFromPage(QPointF(1, 1)) - origin;
    painter.translate(origin);
    painter.scale(unit.x(), unit.y());
}

QPointF PagePoint(const PageView& view, const QMouseEvent* event)
{
    return view.mapToPage(event->position().toPoint());
}

// The one selected object, or null when none or several are selected; grips exist only in the
// single case.
const PageObject* SingleSelected(const PageView& view)
{
    if (view.selectedObjects().size() != 1)
        return nullptr;
    return view.pageObject(view.selectedObjects().front());
}
} // namespace

// --- Drawing ----------------------------------------------------------------------

QString ObjectDrawTool::actionNameFor(PageObject::Kind kind)
{
    // Each kind maps to its own action name; the default after the switch covers a value outside
    // the enum.
    switch (kind) {
    case PageObject::Kind::Line:
        return QStringLiteral("acPutLine");
    case PageObject::Kind::Box:
        return QStringLiteral("acPutBox");
    case PageObject::Kind::Ellipse:
        return QStringLiteral("acPutEllipse");
    case PageObject::Kind::Text:
        return QStringLiteral("acPutText");
    case PageObject::Kind::Polyline:
        return QStringLiteral("acPutPolyline");
    case PageObject::Kind::Memo:
        return QStringLiteral("acPutMemo");
    }
    return {};
}

void ObjectDrawTool::mousePress(PageView& view, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = PagePoint(view, event);
    if (m_kind == PageObject::Kind::Polyline) {
        // Each click fixes a point; the double click ends the line.
        if (m_points.isEmpty() || QLineF(m_points.back(), point).length() > kSamePoint)
            m_points << point;
        // m_end is the loose end of the rubber segment from the last fixed point. A click within
        // kSamePoint of the last point adds nothing, so the press of a double click leaves no
        // duplicate.
        m_end = point;
        view.viewport()->update();
        return;
    }
    // Every other kind records the press and draws until the release.
    m_drawing = true;
    m_start = m_end = point;
}

void ObjectDrawTool::mouseMove(PageView& view, QMouseEvent* event)
{
    // Moves before any press do nothing; once a polyline has a point, moves update its trailing
    // segment without a button held.
    if (!m_drawing && m_points.isEmpty())
        return;
    m_end = PagePoint(view, event);
    view.viewport()->update();
}

void ObjectDrawTool::mouseRelease(PageView& view, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_drawing)
        return;
    m_end = PagePoint(view, event);
    // The click test is made in viewport pixels, so it does not depend on zoom: two screen pixels
    // apart is a click at any zoom.
    const bool clicked =
        QLineF(view.mapFromPage(m_start), view.mapFromPage(m_end)).length() < kClickDistance;
    const bool text = m_kind == PageObject::Kind::Text || m_kind == PageObject::Kind::Memo;
    if (clicked && !text) {
        // Nothing drawn: a click alone makes no object.
        reset();
        view.viewport()->update();
        return;
    }
    if (clicked) {
        // The clicked box is kClickedTextBox in screen pixels, converted to page pixels; at 200%
        // zoom, 160 by 28 becomes 80 by 14.
        const QPointF unit = view.mapFromPage(QPointF(1, 1)) - view.mapFromPage(QPointF(0, 0));
        m_end = m_start +
                QPointF(kClickedTextBox.width() / unit.x(), kClickedTextBox.height() / unit.y());
    }
    // The object is sketched before reset because sketch reads m_start, m_end and m_points.
    std::unique_ptr<PageObject> object = sketch(view);
    reset();
    // The view reports the object, and the editor may choose another tool
    // at once: nothing of this tool is used after that.
    const int index = view.addDrawnObject(std::move(object));
    // Text and memo objects go straight into text editing at the index the view returned.
    if (text)
        view.editObjectText(index);
}

bool ObjectDrawTool::mouseDoubleClick(PageView& view, QMouseEvent* event)
{
    // Only the polyline uses the double click; the return value tells whether it was taken.
    if (m_kind != PageObject::Kind::Polyline)
        return false;
    const QPointF point = PagePoint(view, event);
    // The double click's point is added unless it repeats the last point, which the press just
    // before it has usually added already.
    if (m_points.isEmpty() || QLineF(m_points.back(), point).length() > kSamePoint)
        m_points << point;
    finishPolyline(view);
    return true;
}

void ObjectDrawTool::finishPolyline(PageView& view)
{
    // The points are copied out before reset clears them. Fewer than two make no line, as after a
    // double click straight on the first point.
    QVector<QPointF> points = m_points;
    reset();
    view.viewport()->update();
    if (points.size() < 2)
        return;
    view.addDrawnObject(
        std::make_unique<PageObject>(PageObject::Kind::Polyline, points, view.newObjectStyle()));
}

// Builds the object the current state describes without adding it anywhere. A polyline gets its
// fixed points plus m_end, and a line gets its two ends. Every other kind gets the normalized
// rectangle, so a drag up or left still has a positive size.
std::unique_ptr<PageObject> ObjectDrawTool::sketch(const PageView& view) const
{
    const ObjectStyle& style = view.newObjectStyle();
    if (m_kind == PageObject::Kind::Polyline) {
        QVector<QPointF> points = m_points;
        points << m_end;
        return std::make_unique<PageObject>(m_kind, points, style);
    }
    if (m_kind == PageObject::Kind::Line)
        return std::make_unique<PageObject>(m_kind, QVector<QPointF>{m_start, m_end}, style);
    return std::make_unique<PageObject>(m_kind, QRectF(m_start, m_end).normalized(), style);
}

void ObjectDrawTool::paintOverlay(const PageView& view, QPainter& painter) const
{
    if (!m_drawing && m_points.isEmpty())
        return;
    painter.save();
    MapPageOntoViewport(view, painter);
    // The object shows as it will be drawn, through the same painting.
    ObjectPaintContext context = view.layers().objectContext();
    context.crisp = false;
    // A fresh object is sketched for every paint and not kept.
    sketch(view)->paint(painter, context);
    painter.restore();
}

// m_start, m_end and m_kind stay; clearing the flag and the points is enough to stop mouseMove and
// paintOverlay.
void ObjectDrawTool::reset()
{
    m_drawing = false;
    m_points.clear();
}

// --- Selecting --------------------------------------------------------------------

Edges ObjectSelectTool::gripAt(const PageView& view, const QPoint& viewportPoint)
{
    const PageObject* object = SingleSelected(view);
    if (!object || !object->style().sizeable)
        return NoEdge;
    const QRectF frame = view.mapRectFromPage(object->rect());
    for (const Edges grip : kGrips) {
        // Hit squares are one pixel larger on each side than the drawn grips; the first grip in
        // kGrips order that contains the point wins.
        if (GripRect(GripPoint(frame, grip)).adjusted(-1, -1, 1, 1).contains(viewportPoint))
            return grip;
    }
    return NoEdge;
}

void ObjectSelectTool::mousePress(PageView& view, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = m_now = PagePoint(view, event);
    // Shift at press time decides whether a click toggles and whether a band adds to the
    // selection.
    m_adding = event->modifiers() & Qt::ShiftModifier;
    const Edges grip = gripAt(view, event->position().toPoint());
    if (grip != NoEdge) {
        m_drag = Drag::Resizing;
        m_edges = grip;
        // A grip exists only for a single selection, so the front index is that object.
        m_startRects = {view.pageObject(view.selectedObjects().front())->rect()};
        view.beginObjectChange();
        return;
    }
    const int hit = view.objectAt(m_pressed);
    // The selection is a copy, so the toggle below edits it and hands it back through
    // setSelectedObjects.
    std::vector<int> selection = view.selectedObjects();
    const auto found = std::find(selection.begin(), selection.end(), hit);
    // A press on empty page starts a band; without Shift the old selection is cleared first.
    if (hit < 0) {
        if (!m_adding)
            view.clearObjectSelection();
        m_drag = Drag::Band;
        return;
    }
    if (m_adding) {
        // Shift-click adds the object, or takes it out again.
        if (found == selection.end())
            selection.push_back(hit);
        else
            selection.erase(found);
        view.setSelectedObjects(selection);
        // A shift-click never starts a move.
        return;
    }
    // Pressing an object that is already selected keeps the whole selection, so several objects
    // drag together; pressing any other object selects it alone.
    if (found == selection.end())
        view.setSelectedObjects({hit});
    m_drag = Drag::Moving;
    m_startRects.clear();
    // m_startRects is filled in selection order, which mouseMove uses to pair each index with its
    // start rectangle.
    for (const int index : view.selectedObjects())
        m_startRects.push_back(view.pageObject(index)->rect());
    view.beginObjectChange();
}

void ObjectSelectTool::mouseMove(PageView& view, QMouseEvent* event)
{
    if (m_drag == Drag::None) {
        const Edges grip = gripAt(view, event->position().toPoint());
        if (grip != NoEdge)
            view.viewport()->setCursor(
                grip == (Left | Top) || grip == (Right | Bottom)   ? Qt::SizeFDiagCursor
                : grip == (Right | Top) || grip == (Left | Bottom) ? Qt::SizeBDiagCursor
                : grip == Left || grip == Right                    ? Qt::SizeHorCursor
                                                                   : Qt::SizeVerCursor);
        else
            view.viewport()->unsetCursor();
        return;
    }
    m_now = PagePoint(view, event);
    // Every move is applied to the start rectangles rather than added up step by step, so the
    // offset never drifts.
    const QPointF delta = m_now - m_pressed;
    const std::vector<int>& selection = view.selectedObjects();
    if (m_drag == Drag::Band) {
        view.viewport()->update();
        return;
    }
    // Only where the objects were and where they are now is drawn again.
    QRectF damaged;
    const auto change = [&damaged](PageObject& object, const QRectF& rect) {
        damaged = damaged.united(object.bounds());
        object.setRect(rect);
        damaged = damaged.united(object.bounds());
    };
    if (m_drag == Drag::Moving) {
        for (size_t i = 0; i < selection.size() && i < m_startRects.size(); ++i) {
            PageObject* object = view.pageObject(selection[i]);
            // Objects whose style is not moveable stay put while the rest of the selection moves.
            if (object && object->style().moveable)
                change(*object, m_startRects[i].translated(delta));
        }
    } else if (m_drag == Drag::Resizing && !selection.empty()) {
        if (PageObject* object = view.pageObject(selection.front())) {
            const bool keepAspect = event->modifiers() & Qt::ShiftModifier;
            // Resized works in whole pixels, so the page offset is rounded; a delta of (3.6, -1.2)
            // becomes (4, -1).
            const QPoint step(qRound(delta.x()), qRound(delta.y()));
            change(*object, Resized(m_startRects.front().toRect(), m_edges, step, keepAspect));
        }
    }
    // When nothing changed, for instance because every selected object is fixed, m_edited stays
    // false and no repaint is asked for.
    if (!damaged.isEmpty()) {
        m_edited = true;
        view.objectsChanged(damaged);
    }
}

void ObjectSelectTool::mouseRelease(PageView& view, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    const Drag drag = m_drag;
    m_now = PagePoint(view, event);
    // The band is normalized so that a band dragged up or left still covers an area.
    const QRectF band = QRectF(m_pressed, m_now).normalized();
    const bool adding = m_adding;
    const bool edited = m_edited;
    reset();
    if (drag == Drag::Moving || drag == Drag::Resizing)
        view.endObjectChange(edited);
    if (drag == Drag::Band) {
        // With Shift the band adds to the current selection. Only visible objects whose rectangle
        // lies wholly inside the band are taken, and none is added twice.
        std::vector<int> selection = adding ? view.selectedObjects() : std::vector<int>{};
        for (int i = 0; i < view.layers().objectCount(); ++i) {
            const PageObject* object = view.pageObject(i);
            if (object && object->style().visible && band.contains(object->rect()) &&
                std::find(selection.begin(), selection.end(), i) == selection.end())
                selection.push_back(i);
        }
        view.setSelectedObjects(selection);
        // The band goes.
        view.viewport()->update();
    }
}

bool ObjectSelectTool::mouseDoubleClick(PageView& view, QMouseEvent* event)
{
    const int hit = view.objectAt(PagePoint(view, event));
    const PageObject* object = view.pageObject(hit);
    // Only a double click on a text object opens it for editing; anything else returns false.
    if (!object || !object->isText())
        return false;
    // reset drops the drag that the double click's press started, before editing begins.
    reset();
    view.editObjectText(hit);
    return true;
}

void ObjectSelectTool::paintOverlay(const PageView& view, QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Every selected object is framed, however many are selected.
    for (const int index : view.selectedObjects()) {
        if (const PageObject* object = view.pageObject(index)) {
            // White under red dashes shows on any page.
            const QRectF frame = view.mapRectFromPage(object->rect());
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(frame);
            painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
            painter.drawRect(frame);
        }
    }
    if (const PageObject* object = SingleSelected(view); object && object->style().sizeable) {
        const QRectF frame = view.mapRectFromPage(object->rect());
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        for (const Edges grip : kGrips)
            painter.drawRect(GripRect(GripPoint(frame, grip)));
    }
    // The band runs from the press point to the latest pointer position, both mapped to viewport
    // coordinates.
    if (m_drag == Drag::Band) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(QRectF(view.mapFromPage(m_pressed), view.mapFromPage(m_now)).normalized());
    }
    painter.restore();
}

// m_adding, m_pressed and m_now survive reset; mouseRelease saves what it needs before calling it.
void ObjectSelectTool::reset()
{
    m_drag = Drag::None;
    m_edited = false;
    m_edges = NoEdge;
    m_startRects.clear();
}
