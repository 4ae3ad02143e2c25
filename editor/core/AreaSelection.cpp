/*
 * Keeps a selected shape as points in layer pixels and turns it into a painter path, from which
 * boundingRect, copyFrom and fill all work. Rectangles and ellipses store two normalized corners,
 * polygons their vertices.
 */
#include "editor/core/AreaSelection.h"

#include <QPainter>

AreaSelection AreaSelection::rectangle(const QRectF& rect)
{
    AreaSelection area;
    area.m_shape = Shape::Rectangle;
    // Normalizing puts top-left first, so path() rebuilds the box from the first two points
    // whichever way the drag went.
    area.m_points = {rect.normalized().topLeft(), rect.normalized().bottomRight()};
    return area;
}

AreaSelection AreaSelection::ellipse(const QRectF& rect)
{
    AreaSelection area = rectangle(rect);
    area.m_shape = Shape::Ellipse;
    return area;
}

AreaSelection AreaSelection::polygon(const QPolygonF& points)
{
    AreaSelection area;
    area.m_shape = Shape::Polygon;
    area.m_points = points;
    return area;
}

bool AreaSelection::isEmpty() const
{
    // A default selection has no points, so its zero-sized box makes it empty as well.
    if (m_shape == Shape::Polygon && m_points.size() < 3)
        return true;
    const QRectF box = m_points.boundingRect();
    return box.width() < 1 || box.height() < 1;
}

QPainterPath AreaSelection::path() const
{
    QPainterPath outline;
    if (m_points.size() < 2)
        return outline;
    const QRectF box(m_points[0], m_points[1]);
    switch (m_shape) {
    case Shape::Rectangle:
        outline.addRect(box);
        break;
    case Shape::Ellipse:
        outline.addEllipse(box);
        break;
    case Shape::Polygon:
        outline.addPolygon(m_points);
        outline.closeSubpath();
        break;
    }
    return outline;
}

QRect AreaSelection::boundingRect(const QSize& imageSize) const
{
    if (isEmpty())
        return {};
    // toAlignedRect rounds outwards: a box from (0.5, 0.5) to (3.2, 2) becomes 0,0 4 by 2, then is
    // clipped to the image.
    return path().boundingRect().toAlignedRect().intersected(QRect(QPoint(0, 0), imageSize));
}

QImage AreaSelection::copyFrom(const QImage& image, const QColor& outside) const
{
    const QRect box = boundingRect(image.size());
    if (box.isEmpty())
        return {};
    QImage piece = image.copy(box).convertToFormat(QImage::Format_ARGB32);
    if (m_shape == Shape::Rectangle)
        return piece;
    // Everything of the box the shape leaves out takes the outside colour.
    QPainterPath outsideShape;
    outsideShape.addRect(QRectF(piece.rect()));
    // Shifted by the box's corner so the path lines up with the piece, whose origin is that
    // corner.
    outsideShape = outsideShape.subtracted(path().translated(-box.topLeft()));
    QPainter painter(&piece);
    // Source mode writes the colour, alpha included, instead of blending it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(outsideShape, outside);
    return piece;
}

void AreaSelection::fill(QImage& image, const QColor& colour) const
{
    if (isEmpty())
        return;
    // Any other format is replaced by an ARGB32 copy before painting.
    if (image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(path(), colour);
}
