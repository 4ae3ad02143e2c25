/*
 * Computes where resize grips sit, the rectangle a grip drag gives, and how a dropped layer is
 * pulled back onto the page. Resized turns the start rectangle into exclusive right and bottom
 * edges, moves each axis with MoveEdges, and with keepAspect resets the other axis with SetLength
 * from whichever dimension leads. KeepMovedInside changes only the position; KeepResizedInside
 * first moves the left and top edges in, then shortens displaySize.
 */
#include "editor/core/LayerGeometry.h"

#include <algorithm>
#include <cmath>

namespace LayerGeometry {

namespace {
// A layer never shrinks below one pixel: a display size of 0 would mean the
// image's own size again.
constexpr int kMinimumSide = 1;
} // namespace

// With both flags of an axis set, Left wins over Right and Top over Bottom; with neither, the
// centre is used, so Top alone gives the middle of the top side.
QPointF GripPoint(const QRectF& rect, Edges edges)
{
    const double x = (edges & Left)    ? rect.left()
                     : (edges & Right) ? rect.right()
                                       : rect.center().x();
    const double y = (edges & Top)      ? rect.top()
                     : (edges & Bottom) ? rect.bottom()
                                        : rect.center().y();
    return {x, y};
}

namespace {

// One axis of a resize: the low and high coordinates (exclusive high) after
// the low or high edge moved by delta.
void MoveEdges(int& low, int& high, bool movesLow, bool movesHigh, int delta)
{
    // Example: low 10, high 20, delta +15 gives low = min(25, 19) = 19, leaving one pixel.
    if (movesLow)
        low = std::min(low + delta, high - kMinimumSide);
    // The already moved low bounds high, so moving both edges still leaves at least one pixel.
    if (movesHigh)
        high = std::max(high + delta, low + kMinimumSide);
}

// Sets one side of a rectangle to length, keeping the fixed edge: the one
// opposite a moving edge, or the middle when neither edge of that axis moves.
void SetLength(int& low, int& high, bool movesLow, bool movesHigh, int length)
{
    length = std::max(kMinimumSide, length);
    if (movesLow && !movesHigh) {
        low = high - length;
    } else if (movesHigh && !movesLow) {
        high = low + length;
    } else {
        // Example: low 0, high 11, length 4 gives middle 5, low 3 and high 7.
        const int middle = (low + high) / 2;
        low = middle - length / 2;
        high = low + length;
    }
}
} // namespace

QRect Resized(const QRect& start, Edges edges, QPoint delta, bool keepAspect)
{
    int left = start.left();
    int top = start.top();
    // QRect's right() and bottom() are inclusive, so the exclusive edges are built from width and
    // height and right - left is the width.
    int right = start.left() + start.width();
    int bottom = start.top() + start.height();
    MoveEdges(left, right, edges & Left, edges & Right, delta.x());
    MoveEdges(top, bottom, edges & Top, edges & Bottom, delta.y());
    // A zero start side would make the ratio or the relative changes divide by zero, so no aspect
    // is kept then.
    if (keepAspect && start.width() > 0 && start.height() > 0) {
        const double ratio = static_cast<double>(start.width()) / start.height();
        const bool horizontal = edges & (Left | Right);
        const bool vertical = edges & (Top | Bottom);
        // Example: start 100x50 dragged by a corner to 150x55 gives widthChange 0.5 and
        // heightChange 0.1, so width leads and the height becomes lround(150 / 2) = 75.
        const double widthChange =
            std::abs((right - left) / static_cast<double>(start.width()) - 1.0);
        const double heightChange =
            std::abs((bottom - top) / static_cast<double>(start.height()) - 1.0);
        // A Top or Bottom side grip lets height lead; with NoEdge height also leads and the width
        // is recomputed about its middle.
        const bool widthLeads = horizontal && (!vertical || widthChange >= heightChange);
        if (widthLeads) {
            SetLength(top, bottom, edges & Top, edges & Bottom,
                      static_cast<int>(std::lround((right - left) / ratio)));
        } else {
            SetLength(left, right, edges & Left, edges & Right,
                      static_cast<int>(std::lround((bottom - top) * ratio)));
        }
    }
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void KeepMovedInside(Layer& layer, const QRect& background)
{
    const QSize size = layer.size();
    const int backgroundRight = background.x() + background.width();
    const int backgroundBottom = background.y() + background.height();
    if (layer.position.x() + size.width() > backgroundRight)
        layer.position.setX(backgroundRight - size.width());
    if (layer.position.x() < background.x())
        layer.position.setX(background.x());
    if (layer.position.y() + size.height() > backgroundBottom)
        layer.position.setY(backgroundBottom - size.height());
    if (layer.position.y() < background.y())
        layer.position.setY(background.y());
}

void KeepResizedInside(Layer& layer, const QRect& background)
{
    const int backgroundRight = background.x() + background.width();
    const int backgroundBottom = background.y() + background.height();
    if (layer.position.x() < background.x())
        layer.position.setX(background.x());
    // layer.size() is read after the left edge moved, so the width left is what remains from the
    // new position; example: page 0 to 100, layer at 80 and 50 wide becomes 20 wide.
    if (layer.position.x() + layer.size().width() > backgroundRight)
        layer.displaySize.setWidth(std::max(kMinimumSide, backgroundRight - layer.position.x()));
    if (layer.position.y() < background.y())
        layer.position.setY(background.y());
    if (layer.position.y() + layer.size().height() > backgroundBottom)
        layer.displaySize.setHeight(std::max(kMinimumSide, backgroundBottom - layer.position.y()));
}

} // namespace LayerGeometry
