#pragma once

#include "editor/core/Layer.h"

#include <QPoint>
#include <QRect>

// The geometry of moving and resizing layers with the mouse, apart from any
// widget: which edges a grip drags, the rectangle a drag gives, and the rules
// that keep a moved or resized layer on the page.
namespace LayerGeometry {

// The edges a resize grip moves. A corner grip moves two edges, a side grip
// one; one piece of code serves all eight.
enum Edge { NoEdge = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };
using Edges = int;

// The eight grips in drawing order, clockwise from the top-left corner.
constexpr Edges kGrips[] = {Left | Top,     Top,    Right | Top,   Right,
                            Right | Bottom, Bottom, Left | Bottom, Left};

// The grip's point on a rectangle (corners and middles of the sides).
QPointF GripPoint(const QRectF& rect, Edges edges);

// The rectangle of a resize: the edges named move by `delta`, never past the
// opposite edge (at least one pixel stays). With keepAspect the rectangle
// keeps the width-to-height ratio of `start`: a corner follows the larger
// relative change, a side grip changes the other dimension about its middle.
QRect Resized(const QRect& start, Edges edges, QPoint delta, bool keepAspect);

// What the editor does when a layer above the background was dropped after a
// move: a layer past the right or bottom edge comes back to it, then one past
// the left or top edge, so a layer larger than the page ends on its left and
// top edges.
void KeepMovedInside(Layer& layer, const QRect& background);
// ... and after a resize: the left and top edges come back onto the page and
// the display size is cut to end at the page's right and bottom edges.
void KeepResizedInside(Layer& layer, const QRect& background);

} // namespace LayerGeometry
