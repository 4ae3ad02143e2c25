// The layer operations, the geometry of moving and resizing layers, and
// rotation: each against its formula or rule on a few chosen values.
#include "editor/core/LayerGeometry.h"
#include "editor/core/LayerOperations.h"
#include "editor/core/LayerRotation.h"
#include "editor/core/LayerStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// One row of the formula table: two opaque pixels, and the colour the operation code must give
// when its layer is drawn over the under pixel.
struct OperationCase
{
    // Also the index into LayerOperations(), so the rows must stay in code order from 0 with none
    // skipped.
    int code;
    const char* name;
    QRgb under;
    QRgb over;
    QRgb expected; // with the layer fully opaque
};

// Values worked out by hand from each formula; the pairs are chosen so that
// the branches of the piecewise formulas are both met.
const OperationCase kOperationCases[] = {
    {0, "Normal", qRgb(10, 200, 30), qRgb(100, 50, 250), qRgb(100, 50, 250)},
    {1, "Add (Additive)", qRgb(200, 100, 0), qRgb(100, 50, 0), qRgb(255, 150, 0)},
    {2, "Sub (Difference)", qRgb(200, 50, 0), qRgb(50, 200, 0), qRgb(150, 150, 0)},
    {3, "Div", qRgb(100, 255, 0), qRgb(127, 0, 0), qRgb(200, 255, 0)},
    {4, "Mul", qRgb(255, 128, 0), qRgb(128, 128, 255), qRgb(128, 64, 0)},
    {5, "OR", qRgb(0x0F, 0xF0, 0), qRgb(0xF0, 0x0F, 0), qRgb(0xFF, 0xFF, 0)},
    {6, "AND", qRgb(0x3C, 0xFF, 0), qRgb(0x0F, 0x00, 0), qRgb(0x0C, 0x00, 0)},
    {7, "XOR", qRgb(0xFF, 0x0F, 0), qRgb(0x0F, 0x0F, 0), qRgb(0xF0, 0x00, 0)},
    {8, "MAX (Lighten)", qRgb(10, 200, 30), qRgb(100, 50, 30), qRgb(100, 200, 30)},
    {9, "MIN (Darken)", qRgb(10, 200, 30), qRgb(100, 50, 30), qRgb(10, 50, 30)},
    {10, "Average", qRgb(10, 200, 0), qRgb(100, 51, 0), qRgb(55, 125, 0)},
    {11, "Screen", qRgb(255, 0, 128), qRgb(0, 0, 128), qRgb(255, 0, 192)},
    {12, "Negation", qRgb(200, 100, 0), qRgb(200, 100, 0), qRgb(110, 200, 0)},
    {13, "Exclusion", qRgb(255, 128, 0), qRgb(255, 128, 0), qRgb(0, 128, 0)},
    {14, "Overlay", qRgb(100, 200, 0), qRgb(200, 100, 0), qRgb(156, 189, 0)},
    {15, "HardLight", qRgb(100, 200, 0), qRgb(200, 100, 0), qRgb(189, 156, 0)},
    {16, "SoftLight", qRgb(0, 255, 128), qRgb(200, 100, 128), qRgb(0, 255, 128)},
    {17, "XFader", qRgb(100, 200, 0), qRgb(255, 0, 0), qRgb(255, 200, 0)},
    {18, "ColorEdge", qRgb(100, 100, 0), qRgb(155, 255, 0), qRgb(255, 255, 0)},
    {19, "ColorBurn", qRgb(200, 100, 255), qRgb(100, 0, 255), qRgb(115, 0, 255)},
    {20, "InverseColorDodge", qRgb(155, 255, 0), qRgb(100, 100, 0), qRgb(255, 255, 0)},
    {21, "InverseColorBurn", qRgb(100, 0, 255), qRgb(200, 100, 255), qRgb(115, 0, 255)},
    {22, "SoftDodge", qRgb(100, 200, 0), qRgb(55, 200, 0), qRgb(64, 220, 0)},
    {23, "SoftBurn", qRgb(55, 200, 0), qRgb(100, 200, 0), qRgb(64, 220, 0)},
    {24, "Reflect", qRgb(100, 100, 0), qRgb(155, 255, 0), qRgb(100, 255, 0)},
    {25, "Glow", qRgb(155, 255, 0), qRgb(100, 100, 0), qRgb(100, 255, 0)},
    {26, "Freeze", qRgb(155, 100, 0), qRgb(100, 0, 0), qRgb(155, 0, 0)},
    {27, "Eat", qRgb(100, 0, 0), qRgb(155, 100, 0), qRgb(155, 0, 0)},
    {28, "Subtractive", qRgb(200, 100, 0), qRgb(100, 100, 0), qRgb(45, 0, 0)},
    {29, "Interpolation", qRgb(0, 255, 128), qRgb(0, 255, 128), qRgb(0, 255, 128)},
    {30, "Stamp", qRgb(100, 255, 0), qRgb(100, 200, 0), qRgb(44, 255, 0)},
    {31, "Red", qRgb(1, 2, 3), qRgb(10, 20, 30), qRgb(10, 2, 3)},
    {32, "Green", qRgb(1, 2, 3), qRgb(10, 20, 30), qRgb(1, 20, 3)},
    {33, "Blue", qRgb(1, 2, 3), qRgb(10, 20, 30), qRgb(1, 2, 30)},
    // Grey under a pure colour: the grey has no saturation to lend.
    {34, "Hue", qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(128, 128, 128)},
    {35, "Saturation", qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(128, 128, 128)},
    // Colour keeps the luminosity under it: red at mid grey's luminosity.
    {36, "Color", qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(255, 74, 74)},
    {37, "Luminosity", qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255)},
};

// Colours match when red, green and blue are each within the tolerance and alpha is exactly equal.
// The default of 1 absorbs rounding, as in Average, where (200 + 51) / 2 = 125.5 is written as
// 125.
bool Near(QRgb a, QRgb b, int tolerance = 1)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

// Formats a pixel as # and eight hex digits, alpha first, for failure messages; the nine
// characters and the terminator fit in the 16-byte buffer.
std::string Hex(QRgb value)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%08x", value);
    return text;
}

TEST(LayerOperations, EveryCodeHasItsNameAndFormula)
{
    // There must be one row per operation, so adding an operation without its row fails here
    // before any formula is checked.
    ASSERT_EQ(std::size(kOperationCases), LayerOperations().size());
    for (const OperationCase& c : kOperationCases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(LayerOperations()[static_cast<size_t>(c.code)].name, c.name);
        // Both pixels are opaque, so the result is the bare formula: Add gives 200 + 100 clipped
        // to 255 in red and 100 + 50 = 150 in green.
        const QRgb got = ComposeLayerPixel(c.code, c.under, c.over);
        EXPECT_TRUE(Near(got, c.expected)) << Hex(got) << " instead of " << Hex(c.expected);
    }
}

TEST(LayerOperations, TheLayersOpacityMixesTheFormulaWithWhatLiesUnder)
{
    struct Case
    {
        const char* label;
        int code;
        QRgb under;
        QRgb over;
        QRgb expected;
    };
    // The layer's alpha weights the formula against the under pixel. Half Add computes 100 + 100 =
    // 200 and mixes it about half and half with the 100 under it, giving 150. A fully clear layer
    // leaves the under pixel as it was.
    const Case cases[] = {
        {"half Normal", 0, qRgb(0, 0, 0), qRgba(255, 255, 255, 128), qRgb(128, 128, 128)},
        {"half Add", 1, qRgb(100, 100, 100), qRgba(100, 100, 100, 128), qRgb(150, 150, 150)},
        {"clear Mul", 4, qRgb(200, 200, 200), qRgba(0, 0, 0, 0), qRgb(200, 200, 200)},
        // Nothing under the layer: its own colour shows, not the formula's.
        {"Mul on nothing", 4, qRgba(0, 0, 0, 0), qRgb(10, 20, 30), qRgb(10, 20, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QRgb got = ComposeLayerPixel(c.code, c.under, c.over);
        EXPECT_TRUE(Near(got, c.expected)) << Hex(got);
    }
}

TEST(LayerOperations, FlattenDrawsEveryOperationWithItsFormula)
{
    const QRgb under = qRgb(180, 90, 40);
    const QRgb over = qRgb(60, 200, 120);
    // Runs every code below Layer::kOperationCount, so flattening must pick the same formula as
    // ComposeLayerPixel for each one.
    for (int code = 0; code < Layer::kOperationCount; ++code) {
        SCOPED_TRACE(LayerOperations()[static_cast<size_t>(code)].name);
        LayerStack stack;
        // The page layer is 8 by 8 and the added layer 4 by 4 at (2, 2), covering columns and rows
        // 2 to 5, so (3, 3) lies under it and (0, 0) does not.
        stack.layer(0).image = QImage(8, 8, QImage::Format_ARGB32);
        stack.layer(0).image.fill(under);
        Layer layer;
        layer.image = QImage(4, 4, QImage::Format_ARGB32);
        layer.image.fill(over);
        layer.position = QPoint(2, 2);
        layer.operation = code;
        stack.addLayer(layer);

        const QImage flat = stack.Flatten();

        EXPECT_TRUE(Near(flat.pixel(3, 3), ComposeLayerPixel(code, under, over)));
        EXPECT_EQ(flat.pixel(0, 0), under) << "outside the layer the page is untouched";
    }
}

TEST(LayerGeometry, EachGripMovesItsOwnEdges)
{
    // A 200 by 100 rectangle, so the aspect kept in the last two cases is 2:1.
    const QRect start(100, 100, 200, 100);
    struct Case
    {
        const char* label;
        LayerGeometry::Edges edges;
        QPoint delta;
        bool keepAspect;
        QRect expected;
    };
    using namespace LayerGeometry;
    // Only the gripped edges follow the delta: the right side ignores the 999 in y, and the left
    // side moves x to 80 and widens by 20. A side dragged past its opposite edge leaves a width of
    // 1, not a negative one. Keeping the aspect, a corner dragged 100 right becomes 300 wide and
    // so 150 high. A bottom side dragged 50 down becomes 150 high and so 300 wide, with the extra
    // 100 split 50 to each side, moving x to 50.
    const Case cases[] = {
        {"right side", Right, {50, 999}, false, QRect(100, 100, 250, 100)},
        {"left side", Left, {-20, 0}, false, QRect(80, 100, 220, 100)},
        {"bottom side", Bottom, {0, 30}, false, QRect(100, 100, 200, 130)},
        {"top-left corner", Left | Top, {10, 10}, false, QRect(110, 110, 190, 90)},
        {"past the opposite edge", Right, {-500, 0}, false, QRect(100, 100, 1, 100)},
        {"corner keeping 2:1", Right | Bottom, {100, 0}, true, QRect(100, 100, 300, 150)},
        {"side keeping 2:1 about the middle", Bottom, {0, 50}, true, QRect(50, 100, 300, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Resized(start, c.edges, c.delta, c.keepAspect), c.expected);
    }
}

} // namespace

namespace {

TEST(LayerRotation, BlackAndWhiteTurnsCrispColourTurnsSmoothCornersStayClear)
{
    // A 40 by 20 white picture with one full-width row at y = 10, black here and dark red in the
    // colour copy.
    QImage bilevel(40, 20, QImage::Format_ARGB32);
    bilevel.fill(Qt::white);
    for (int x = 0; x < 40; ++x)
        bilevel.setPixel(x, 10, qRgb(0, 0, 0));
    // Copying first gives the colour picture the same size and format before it is repainted.
    QImage colour = bilevel.copy();
    colour.fill(Qt::white);
    for (int x = 0; x < 40; ++x)
        colour.setPixel(x, 10, qRgb(200, 0, 0));
    struct Case
    {
        const char* label;
        QImage picture;
        bool expectOnlyBlackWhiteOrClear;
    };
    const Case cases[] = {{"black and white", bilevel, true}, {"colour", colour, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Turned by 30 degrees, the picture needs a wider box, and the box's corners, which the
        // picture does not reach, must be transparent.
        const QImage turned = RotatedLayerImage(c.picture, 30.0);
        EXPECT_GT(turned.width(), c.picture.width());
        EXPECT_EQ(qAlpha(turned.pixel(0, 0)), 0) << "a corner the turn added";
        // Any pixel that is not transparent, opaque black or opaque white counts as a third
        // colour. The bilevel picture must have none; the colour one must have some from
        // smoothing.
        bool onlyTwoColours = true;
        for (int y = 0; y < turned.height(); ++y)
            for (int x = 0; x < turned.width(); ++x) {
                const QRgb pixel = turned.pixel(x, y);
                if (qAlpha(pixel) != 0 && pixel != 0xff000000u && pixel != 0xffffffffu)
                    onlyTwoColours = false;
            }
        EXPECT_EQ(onlyTwoColours, c.expectOnlyBlackWhiteOrClear);
    }
    // A quarter turn swaps width and height exactly, and the black row y = 10 lands in column 20 -
    // 1 - 10 = 9, which fixes the direction of the turn.
    EXPECT_EQ(RotatedLayerImage(bilevel, 90.0).size(), QSize(20, 40));
    EXPECT_EQ(RotatedLayerImage(bilevel, 90.0).pixel(9, 0), 0xff000000u);
}

} // namespace
