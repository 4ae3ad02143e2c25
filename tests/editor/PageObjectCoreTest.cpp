// The drawn objects' one painting path: every kind, crisp on black-and-white
// pages, and shaped on paper on pages whose pixels are not square.
#include "editor/core/LayerStack.h"
#include "editor/core/PageObject.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Counts pixels with a grey level below 128 inside the area. The area is clipped to the image
// first, so a box reaching past the page edge is allowed.
int DarkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

// Pixels that are neither black nor white.
int GreyPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Any level strictly between 0 and 255 counts, so even one softened edge pixel is
            // caught.
            const int grey = qGray(image.pixel(x, y));
            count += grey != 0 && grey != 255 ? 1 : 0;
        }
    return count;
}

// A white page of the given resolution, black and white or grey.
Page WhitePage(QSize size, int dpiX, int dpiY, bool bilevel)
{
    // For a bilevel page the blank page is kept and its parameters are edited in place through the
    // reference. Otherwise a new 8-bit grey page is built from a copy of them.
    Page page = Page::blank(size);
    PageParameters& parameters = page.parameters();
    parameters.dpiX = dpiX;
    parameters.dpiY = dpiY;
    if (!bilevel) {
        QImage grey(size, QImage::Format_Grayscale8);
        grey.fill(Qt::white);
        parameters.bitsPerSample = 8;
        return Page(grey, parameters);
    }
    return page;
}

ObjectStyle BlackPen(int width = 3)
{
    // Only pen width and font size are set; every other field keeps ObjectStyle's defaults.
    ObjectStyle style;
    style.penWidth = width;
    style.fontSize = 10;
    return style;
}

} // namespace

TEST(PageObjectCoreTest, EveryKindPaintsWhereItLiesAndNowhereElse)
{
    struct Case
    {
        const char* label;
        std::function<std::unique_ptr<PageObject>()> make;
        QRect inked; // must hold ink
    };
    const ObjectStyle style = BlackPen();
    // Each inked box holds ink the object must draw: the box's left side at x = 20, the ellipse's
    // leftmost point at (20, 50), the line's midpoint (70, 50) and the polyline's vertical leg at
    // x = 120. Text fills its own rectangle. The 25 by 30 corner at (175, 90) lies beyond every
    // shape, whose rectangles end at x = 170 and y = 80.
    const Case cases[] = {
        {"box",
         [&] {
             return std::make_unique<PageObject>(PageObject::Kind::Box, QRectF(20, 20, 100, 60),
                                                 style);
         },
         {18, 18, 6, 60}},
        {"ellipse",
         [&] {
             return std::make_unique<PageObject>(PageObject::Kind::Ellipse, QRectF(20, 20, 100, 60),
                                                 style);
         },
         {15, 45, 10, 10}},
        {"line",
         [&] {
             return std::make_unique<PageObject>(PageObject::Kind::Line,
                                                 QVector<QPointF>{{20, 20}, {120, 80}}, style);
         },
         {65, 45, 10, 10}},
        {"polyline",
         [&] {
             return std::make_unique<PageObject>(PageObject::Kind::Polyline,
                                                 QVector<QPointF>{{20, 20}, {120, 20}, {120, 80}},
                                                 style);
         },
         {115, 45, 10, 10}},
        {"text",
         [&] {
             auto text = std::make_unique<PageObject>(PageObject::Kind::Text,
                                                      QRectF(20, 20, 150, 60), style);
             text->setText(QStringLiteral("URGENT"));
             return text;
         },
         {20, 20, 150, 60}},
        {"memo",
         [&] {
             auto memo = std::make_unique<PageObject>(PageObject::Kind::Memo,
                                                      QRectF(20, 20, 150, 60), style);
             memo->setText(QStringLiteral("two\nlines"));
             return memo;
         },
         {20, 20, 150, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh stack for each case, so no object from an earlier case can add ink.
        LayerStack stack = LayerStack::fromPage(WhitePage({200, 120}, 200, 200, false));
        stack.addObject(c.make());

        const QImage flat = stack.Flatten();

        // More than 5 dark pixels rather than an exact count, since pen and font rendering vary.
        EXPECT_GT(DarkPixels(flat, c.inked), 5);
        EXPECT_EQ(DarkPixels(flat, QRect(175, 90, 25, 30)), 0) << "the corner is left alone";
    }
}

TEST(PageObjectCoreTest, OnABlackAndWhitePageObjectsAreDrawnWithoutGrey)
{
    // A 10-point text and a slanted line on a fine fax page.
    LayerStack stack = LayerStack::fromPage(WhitePage({600, 300}, 204, 196, true));
    // The stack must choose crisp drawing for a bilevel page; without it the grey count below
    // would check nothing.
    ASSERT_TRUE(stack.objectContext().crisp);
    auto text =
        std::make_unique<PageObject>(PageObject::Kind::Text, QRectF(10, 10, 500, 80), BlackPen(1));
    text->setText(QStringLiteral("URGENT: please call back"));
    stack.addObject(std::move(text));
    stack.addObject(std::make_unique<PageObject>(
        PageObject::Kind::Line, QVector<QPointF>{{10, 150}, {500, 250}}, BlackPen(2)));

    const QImage flat = stack.Flatten();

    // Not one grey pixel, and the text area still well inked, so crisp drawing cannot pass by
    // drawing nothing.
    EXPECT_EQ(GreyPixels(flat), 0);
    EXPECT_GT(DarkPixels(flat, QRect(10, 10, 500, 80)), 200);
}

TEST(PageObjectCoreTest, OnAFaxNormalPageACircleCoversTwiceAsManyPixelsAcrossAsDown)
{
    // 204 by 98 dpi: a page pixel is about twice as tall as wide on paper.
    LayerStack stack = LayerStack::fromPage(WhitePage({400, 200}, 204, 98, true));
    // A circle 1 inch across on paper: 204 pixels wide, 98 high.
    ObjectStyle style = BlackPen(2);
    // Filled solid, so the middle row and column count the whole width and height, not just two
    // crossings of the outline.
    style.brushStyle = ObjectStyle::BrushStyle::Solid;
    style.brushColor = Qt::black;
    stack.addObject(
        std::make_unique<PageObject>(PageObject::Kind::Ellipse, QRectF(50, 50, 204, 98), style));
    // A text keeps its proportions too: it is as many pixels high as on a
    // 204 by 196 page, halved.
    auto squashed =
        std::make_unique<PageObject>(PageObject::Kind::Text, QRectF(0, 0, 400, 40), BlackPen());
    squashed->setText(QStringLiteral("HH"));
    stack.addObject(std::move(squashed));

    const QImage flat = stack.Flatten();

    // Filled: the middle row is about 204 pixels of ink, the middle column 98.
    EXPECT_NEAR(DarkPixels(flat, QRect(0, 99, 400, 1)), 206, 6);
    // The circle's centre is (152, 99). Its middle row spans about 204 pixels plus the 2-pixel
    // pen, 206. Its middle column, searched from y = 45 to 154, spans about 98 plus the pen, 100.
    // The margin of 6 allows for edge rounding.
    EXPECT_NEAR(DarkPixels(flat, QRect(152, 45, 1, 110)), 100, 6);

    LayerStack fine = LayerStack::fromPage(WhitePage({400, 200}, 204, 196, true));
    auto upright =
        std::make_unique<PageObject>(PageObject::Kind::Text, QRectF(0, 0, 400, 80), BlackPen());
    upright->setText(QStringLiteral("HH"));
    fine.addObject(std::move(upright));
    // Counts rows with ink in the first 60 columns, a measure of how tall the first letters of the
    // text are.
    auto inkRows = [](const QImage& image, int rows) {
        int inked = 0;
        for (int y = 0; y < rows; ++y)
            inked += DarkPixels(image, QRect(0, y, 60, 1)) > 0 ? 1 : 0;
        return inked;
    };
    const int normalRows = inkRows(flat, 40);
    const int fineRows = inkRows(fine.Flatten(), 80);
    // At 98 dpi down, the same text must take half the rows it takes at 196, say 20 against 40,
    // give or take 3.
    EXPECT_NEAR(normalRows * 2.0, fineRows, 3.0);
}

TEST(PageObjectCoreTest, MovingAndStretchingKeepsTheShape)
{
    // The points (0, 0), (10, 20) and (20, 0) span a 20 by 20 box.
    PageObject polyline(PageObject::Kind::Polyline, QVector<QPointF>{{0, 0}, {10, 20}, {20, 0}},
                        ObjectStyle());
    // Setting a 40 by 10 rectangle scales x by 2 and y by one half, so (10, 20) goes to (100 + 20,
    // 100 + 10).
    polyline.setRect(QRectF(100, 100, 40, 10));
    EXPECT_EQ(polyline.points()[1], QPointF(120, 110));
    polyline.moveBy({5, 5});
    EXPECT_EQ(polyline.rect(), QRectF(105, 105, 40, 10));
    // After the move that vertex is at (125, 115), on the line. The point (125, 105) lies about 9
    // pixels from either arm, far beyond the tolerance of 1.
    EXPECT_TRUE(polyline.contains({125, 115}, 1.0));
    EXPECT_FALSE(polyline.contains({125, 105}, 1.0)) << "between the arms";
}
