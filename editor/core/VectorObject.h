#pragma once

#include <QPointF>
#include <QRectF>

#include <memory>

class QPainter;

// How objects are drawn onto one page.
struct ObjectPaintContext
{
    // How much taller than wide a page pixel is on paper (dpiX / dpiY). Objects
    // are shaped on paper, not in pixels: a circle drawn on a 204 by 98 dpi page
    // covers twice as many pixels across as down, and comes out round on paper.
    double pixelAspect = 1.0;
    // The page's horizontal resolution: font sizes in points become pixels by it.
    int dpi = 200;
    // A black-and-white page: objects are drawn without antialiasing, so that
    // no grey fringes are left for the reduction to 1 bit to eat or speckle.
    bool crisp = false;
};

// Base of the drawn objects that lie over a page (lines, boxes, ellipses,
// texts, ...). Coordinates are page pixels, relative to the view's origin (the
// background layer's top-left corner when it sits at 0,0). Objects paint
// themselves, so the view, the flattening of a page and tests draw them alike.
class VectorObject
{
public:
    virtual ~VectorObject() = default;

    // The area the object's pixels can touch, pen and arrow heads included.
    virtual QRectF bounds() const = 0;
    virtual void paint(QPainter& painter, const ObjectPaintContext& context) const = 0;
    virtual std::unique_ptr<VectorObject> clone() const = 0;

protected:
    VectorObject() = default;
    VectorObject(const VectorObject&) = default;
    VectorObject& operator=(const VectorObject&) = default;
};
