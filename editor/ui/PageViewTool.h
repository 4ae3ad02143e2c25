#pragma once

#include <QString>

class PageView;
class QMouseEvent;
class QPainter;

// What the mouse does in the page view. The view hands its mouse events to
// the one tool in force (moving layers, selecting objects, area selections,
// drawing tools) and lets it paint over the page (frames, grips, rubber
// bands). Tools reach the page through the view and report through the
// view's notifications.
class PageViewTool
{
public:
    virtual ~PageViewTool() = default;

    virtual void mousePress(PageView& view, QMouseEvent* event) = 0;
    virtual void mouseMove(PageView& view, QMouseEvent* event) = 0;
    virtual void mouseRelease(PageView& view, QMouseEvent* event) = 0;
    // A double click; false when the tool leaves it to the view.
    virtual bool mouseDoubleClick(PageView& /*view*/, QMouseEvent* /*event*/) { return false; }
    // Paints over the page in viewport coordinates.
    virtual void paintOverlay(const PageView& view, QPainter& painter) const = 0;
    // The view's content was replaced (another page, a layer command): any
    // drag in progress is forgotten.
    virtual void reset() = 0;
    // How far beyond a layer's rectangle, in viewport pixels, the tool
    // paints (frames and grips), so that the view repaints that much.
    virtual int overlayMargin() const { return 0; }
    // The name of the editor action that chooses this tool, so that the
    // tool buttons can show which one is in force.
    virtual QString actionName() const = 0;

protected:
    PageViewTool() = default;
    PageViewTool(const PageViewTool&) = default;
    PageViewTool& operator=(const PageViewTool&) = default;
};
