#pragma once

#include "editor/core/LayerGeometry.h"
#include "editor/core/PageObject.h"
#include "editor/ui/PageViewTool.h"

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <vector>

// "Put Line", "Put Box", "Put Ellipse", "Put Text", "Put Polyline" and "Put
// Memo": a drag draws one object of the kind (a polyline takes a click per
// point and ends with a double click) in the view's new-object style; a
// text or memo then opens for typing in place. The view reports the new
// object, and the editor chooses the next tool.
class ObjectDrawTool : public PageViewTool
{
public:
    explicit ObjectDrawTool(PageObject::Kind kind) : m_kind(kind) {}

    // The action that chooses the tool for a kind, and back.
    static QString actionNameFor(PageObject::Kind kind);

    void mousePress(PageView& view, QMouseEvent* event) override;
    void mouseMove(PageView& view, QMouseEvent* event) override;
    void mouseRelease(PageView& view, QMouseEvent* event) override;
    bool mouseDoubleClick(PageView& view, QMouseEvent* event) override;
    void paintOverlay(const PageView& view, QPainter& painter) const override;
    void reset() override;
    QString actionName() const override { return actionNameFor(m_kind); }

private:
    // The object as far as it is drawn, for the overlay and the end.
    std::unique_ptr<PageObject> sketch(const PageView& view) const;
    void finishPolyline(PageView& view);

    PageObject::Kind m_kind;
    bool m_drawing = false;
    QPointF m_start; // page coordinates
    QPointF m_end;
    QVector<QPointF> m_points; // polyline clicks
};

// "Select object": a click selects the object under the pointer (Shift adds
// or removes it), a drag on empty page draws a rubber band that selects the
// objects inside it, a drag on a selected object moves every selected
// object, and the grips of a single selected object resize it. A double
// click on a text or memo edits it in place.
class ObjectSelectTool : public PageViewTool
{
public:
    static constexpr int kGripSize = 7;

    void mousePress(PageView& view, QMouseEvent* event) override;
    void mouseMove(PageView& view, QMouseEvent* event) override;
    void mouseRelease(PageView& view, QMouseEvent* event) override;
    bool mouseDoubleClick(PageView& view, QMouseEvent* event) override;
    void paintOverlay(const PageView& view, QPainter& painter) const override;
    void reset() override;
    int overlayMargin() const override { return kGripSize; }
    QString actionName() const override { return QStringLiteral("acSelObjects"); }

    // The grip of the single selected object under a viewport point.
    static LayerGeometry::Edges gripAt(const PageView& view, const QPoint& viewportPoint);

private:
    enum class Drag { None, Moving, Resizing, Band };

    Drag m_drag = Drag::None;
    LayerGeometry::Edges m_edges = LayerGeometry::NoEdge;
    QPointF m_pressed; // page coordinates
    QPointF m_now;
    bool m_adding = false;            // Shift held: the band adds to the selection
    bool m_edited = false;            // the drag has moved or resized something
    std::vector<QRectF> m_startRects; // the selected objects' rectangles at the press
};
