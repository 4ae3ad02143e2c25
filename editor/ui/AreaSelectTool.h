#pragma once

#include "editor/core/AreaSelection.h"
#include "editor/ui/PageViewTool.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QPolygonF>
#include <QTimer>

#include <memory>

// "Select Rectangle", "Select Polygon" and "Select Ellipse": a drag marks a
// rectangle or an ellipse; a polygon takes a click per corner and closes with
// a double click (or a click on its first corner). The area belongs to the
// current layer and is kept by the view; it shows as a moving dashed
// outline, so that it stands out on any page.
class AreaSelectTool : public PageViewTool
{
public:
    AreaSelectTool(PageView& view, AreaSelection::Shape shape);
    ~AreaSelectTool() override;

    // The action that chooses the tool for a shape.
    static QString actionNameFor(AreaSelection::Shape shape);

    void mousePress(PageView& view, QMouseEvent* event) override;
    void mouseMove(PageView& view, QMouseEvent* event) override;
    void mouseRelease(PageView& view, QMouseEvent* event) override;
    bool mouseDoubleClick(PageView& view, QMouseEvent* event) override;
    void paintOverlay(const PageView& view, QPainter& painter) const override;
    void reset() override;
    int overlayMargin() const override { return 2; }
    QString actionName() const override { return actionNameFor(m_shape); }

    // How often the dashes move on, in milliseconds.
    static constexpr int kMarchInterval = 120;

private:
    // A page point in the current layer's own pixels.
    static QPointF LayerPoint(const PageView& view, const QPointF& pagePoint);
    void closePolygon(PageView& view);

    AreaSelection::Shape m_shape;
    bool m_dragging = false;
    QPointF m_start; // layer pixels
    QPointF m_end;
    QPolygonF m_corners; // a polygon being clicked
    QElapsedTimer m_clock;
    std::unique_ptr<QTimer> m_march;
};
