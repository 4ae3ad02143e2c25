#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

// An area the user has selected on a layer with Select Rectangle, Select
// Polygon or Select Ellipse, in the layer's own pixels.
class AreaSelection
{
public:
    enum class Shape { Rectangle, Ellipse, Polygon };

    AreaSelection() = default;
    static AreaSelection rectangle(const QRectF& rect);
    static AreaSelection ellipse(const QRectF& rect);
    static AreaSelection polygon(const QPolygonF& points);

    Shape shape() const { return m_shape; }
    // Nothing selected (or a shape too thin to hold a pixel).
    bool isEmpty() const;
    // The outline, in layer pixels.
    QPainterPath path() const;
    // The whole pixels the area touches, inside the image.
    QRect boundingRect(const QSize& imageSize) const;

    // The area's bounding box cut out of image, with the pixels outside the
    // shape (a polygon's or ellipse's corners) set to outside.
    QImage copyFrom(const QImage& image, const QColor& outside) const;
    // Paints the area in image with colour (a cut leaves the background).
    void fill(QImage& image, const QColor& colour) const;

private:
    Shape m_shape = Shape::Rectangle;
    QPolygonF m_points; // rectangle and ellipse: two corners
};
