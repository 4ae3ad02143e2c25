#pragma once

#include "editor/core/LayerGeometry.h"
#include "editor/ui/PageViewTool.h"

#include <QPointF>
#include <QRect>

// "Select Layers": a click makes the topmost selectable layer under the
// pointer current, a drag moves it, and the eight grips around the current
// layer resize it. A locked layer shows no grips and does not move. Frames
// are drawn around the current layer and, with "Show Layers Box", around
// every layer whose "Visible Box" is on.
class LayerSelectTool : public PageViewTool
{
public:
    // Side of a grip square, in viewport pixels.
    static constexpr int kGripSize = 7;

    void mousePress(PageView& view, QMouseEvent* event) override;
    void mouseMove(PageView& view, QMouseEvent* event) override;
    void mouseRelease(PageView& view, QMouseEvent* event) override;
    void paintOverlay(const PageView& view, QPainter& painter) const override;
    void reset() override;
    int overlayMargin() const override { return kGripSize; }
    QString actionName() const override { return QStringLiteral("acSelLayers"); }

    // The grip of the current layer under a viewport point, NoEdge when none
    // (also for a locked or hidden layer).
    static LayerGeometry::Edges gripAt(const PageView& view, const QPoint& viewportPoint);

private:
    enum class Drag { None, Moving, Resizing };

    void updateCursor(PageView& view, const QPoint& viewportPoint) const;

    Drag m_drag = Drag::None;
    int m_layer = -1;
    LayerGeometry::Edges m_edges = LayerGeometry::NoEdge;
    QPointF m_pressed; // page coordinates
    QRect m_start;     // the layer's rectangle when the drag began
    bool m_changed = false;
};
