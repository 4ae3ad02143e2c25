/*
 * Checks the page list and the layer stack without any window. PageList reports each insert,
 * remove, move, change and reset through its signals, and calls with out-of-range indexes are
 * refused. A LayerStack is built from a Page with fromPage, edited through layers and objects, and
 * then either flattened into one image with Flatten or written back into a Page with toPage. The
 * helpers in the anonymous namespace build small pages and solid layers, so each test sets up only
 * the case it checks.
 */
#include "editor/core/LayerStack.h"
#include "page/core/PageList.h"
#include "tests/support/TiffFiles.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A filled rectangle, standing in for the drawn objects.
class BoxObject : public VectorObject
{
public:
    // Keeps the rectangle and colour as given; bounds reports that same rectangle, so the box's
    // drawn area is exactly its bounds.
    BoxObject(QRectF rect, QColor colour) : m_rect(rect), m_colour(colour) {}
    QRectF bounds() const override { return m_rect; }
    void paint(QPainter& painter, const ObjectPaintContext&) const override
    {
        painter.fillRect(m_rect, m_colour);
    }
    // Returns a separate BoxObject with the same rectangle and colour; the transparency test
    // flattens a copied stack and still expects the box to be drawn.
    std::unique_ptr<VectorObject> clone() const override
    {
        return std::make_unique<BoxObject>(*this);
    }

private:
    QRectF m_rect;
    QColor m_colour;
};

// The page is 10 pixels high and the width acts as a label, so the list tests can read page order
// back through width().
Page pageOfWidth(int width)
{
    return Page::blank(QSize(width, 10));
}

// ARGB32 keeps an alpha channel, so the layer is opaque only if the colour is. Every other Layer
// field keeps its default, and each test sets the flags it needs.
Layer solidLayer(QPoint position, QSize size, QColor colour)
{
    Layer layer;
    layer.image = QImage(size, QImage::Format_ARGB32);
    layer.image.fill(colour);
    layer.position = position;
    return layer;
}

// DescribePixelFormat fills the parameters from the RGB32 image, so the Page's parameters match
// its pixels.
Page whitePage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    PageParameters parameters;
    DescribePixelFormat(image, parameters);
    return Page(image, parameters);
}

} // namespace

// Signals are counted by QSignalSpy. Each entry in a spy is the list of arguments for one
// emission.
TEST(PageListTest, ChangesAreAnnouncedWithTheirIndexes)
{
    PageList list;
    QSignalSpy inserted(&list, &PageList::pagesInserted);
    QSignalSpy removed(&list, &PageList::pageRemoved);
    QSignalSpy moved(&list, &PageList::pagesMoved);
    QSignalSpy changed(&list, &PageList::pageChanged);
    QSignalSpy reset(&list, &PageList::pagesReset);

    list.append(pageOfWidth(1));
    // The two pages arrive as one insertion, announced as {1, 2}: first index 1 and two pages. The
    // single insert at index 0 after it is announced as {0, 1}, which shows the arguments are
    // (first index, count).
    list.append(std::vector<Page>{pageOfWidth(2), pageOfWidth(3)});
    list.insert(0, pageOfWidth(4));
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_EQ(inserted.at(1), (QVariantList{1, 2}));
    EXPECT_EQ(inserted.at(2), (QVariantList{0, 1}));
    EXPECT_EQ(list.count(), 4);

    // The widths before the move are 4 1 2 3. Moving index 0 to index 3 gives 1 2 3 4, which the
    // loop then checks by width.
    EXPECT_TRUE(list.move(0, 3)); // 1 2 3 4
    EXPECT_EQ(moved.at(0), (QVariantList{0, 3}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.page(i).width(), i + 1);

    EXPECT_TRUE(list.remove(1)); // 1 3 4
    EXPECT_EQ(removed.at(0), QVariantList{1});
    // Index 2 now holds width 4. Its new image is RGB32, and the page's parameters are worked out
    // again from it, so three samples per pixel are expected.
    EXPECT_TRUE(list.replaceImage(2, QImage(7, 7, QImage::Format_RGB32)));
    EXPECT_EQ(changed.at(0), QVariantList{2});
    EXPECT_EQ(list.page(2).parameters().samplesPerPixel, 3);

    // Indexes outside the list change nothing and announce nothing.
    EXPECT_FALSE(list.remove(3));
    // After the remove only three pages are left, so index 3 is past the end.
    EXPECT_FALSE(list.move(0, 3));
    EXPECT_FALSE(list.replace(-1, pageOfWidth(9)));
    // The spy counts are unchanged from before, so the failed calls emitted nothing.
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(changed.size(), 1);

    // Clearing is announced as a single reset, not as one removal per page.
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(reset.size(), 1);
}

TEST(PageListTest, CaptionsCountFromOne)
{
    // The zero-based index plus one follows the given word after a space: index 2 with "Seite"
    // gives "Seite 3".
    EXPECT_EQ(PageCaption(0, QStringLiteral("Page")), QStringLiteral("Page 1"));
    EXPECT_EQ(PageCaption(2, QStringLiteral("Seite")), QStringLiteral("Seite 3"));
}

TEST(LayerStackTest, LoadedPageIsOneLockedLayerWithoutChanges)
{
    // The page gets default parameters; only its pixels matter for the layer checks.
    const Page page(tifffiles::bilevelPattern(50, 40), {});
    const LayerStack stack = LayerStack::fromPage(page);
    ASSERT_EQ(stack.layerCount(), 1);
    // The loaded bilevel image becomes ARGB32 in the layer, so later layers can blend over it.
    EXPECT_EQ(stack.layer(0).image.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(stack.layer(0).locked);
    EXPECT_FALSE(stack.layer(0).visibleBox);
    EXPECT_FALSE(stack.hasChanges());
}

TEST(LayerStackTest, ChangedMeansLayersObjectsOrTheMark)
{
    const Page page(tifffiles::bilevelPattern(50, 40), {});
    // Each case names an edit and whether hasChanges must report it afterwards.
    struct Case
    {
        const char* name;
        void (*edit)(LayerStack&);
        bool changed;
    };
    // Painting over the background alone does not count as a change. Another layer, an object, or
    // the explicit mark does.
    const Case cases[] = {
        {"nothing", [](LayerStack&) {}, false},
        {"background pixels only", [](LayerStack& s) { s.layer(0).image.fill(Qt::red); }, false},
        {"extra layer", [](LayerStack& s) { s.addLayer(solidLayer({}, QSize(5, 5), Qt::red)); },
         true},
        {"object",
         [](LayerStack& s) {
             s.addObject(std::make_unique<BoxObject>(QRectF(1, 1, 2, 2), Qt::red));
         },
         true},
        {"mark", [](LayerStack& s) { s.setChangedMark(true); }, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh stack, so the edits never build on one another.
        LayerStack stack = LayerStack::fromPage(page);
        c.edit(stack);
        EXPECT_EQ(stack.hasChanges(), c.changed) << c.name;
    }
}

TEST(LayerStackTest, FlattenCoversEveryLayerAndFillsTheRestGrey)
{
    // The layers cover, in page coordinates: background 0..100 × 0..50, red -10..10 × -5..5, blue
    // 90..120 × 40..70, cropped green from 95,45 and hidden black at 40,20.
    LayerStack stack = LayerStack::fromPage(whitePage(100, 50));
    stack.addLayer(solidLayer(QPoint(-10, -5), QSize(20, 10), Qt::red));
    stack.addLayer(solidLayer(QPoint(90, 40), QSize(30, 30), Qt::blue));
    Layer cropped = solidLayer(QPoint(95, 45), QSize(100, 100), Qt::green);
    cropped.cropped = true;
    stack.addLayer(cropped);
    Layer hidden = solidLayer(QPoint(40, 20), QSize(20, 20), Qt::black);
    hidden.visible = false;
    stack.addLayer(hidden);

    const QImage flat = stack.Flatten();

    // From x -10 to 120 and y -5 to 70; the cropped layer adds nothing, the
    // hidden one is not drawn.
    ASSERT_EQ(flat.size(), QSize(130, 75));
    // Flat 0,0 is page -10,-5, which is the red layer's top-left corner.
    EXPECT_EQ(flat.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(flat.pixel(10 + 50, 5 + 25), QColor(Qt::white).rgb());
    EXPECT_EQ(flat.pixel(10 + 110, 5 + 65), QColor(Qt::blue).rgb());
    // Flat 0,74 is page -10,69. No layer covers that point, so the fill colour shows.
    EXPECT_EQ(flat.pixel(0, 74), LayerStack::backgroundColor().rgb());
    // The cropped layer shows inside the background only.
    EXPECT_EQ(flat.pixel(10 + 97, 5 + 47), QColor(Qt::green).rgb());
    // Page 97,60 lies below the background, where the cropped green is clipped away, and the blue
    // layer under it shows instead.
    EXPECT_EQ(flat.pixel(10 + 97, 5 + 60), QColor(Qt::blue).rgb());
}

TEST(LayerStackTest, TransparencyAndObjectsAreDrawn)
{
    LayerStack stack = LayerStack::fromPage(whitePage(40, 40));
    Layer half = solidLayer(QPoint(0, 0), QSize(20, 40), Qt::black);
    // Transparency 127 on black over white should give roughly mid-grey, hence the tolerance of 2
    // around 128.
    half.transparency = 127;
    stack.addLayer(half);
    stack.addObject(std::make_unique<BoxObject>(QRectF(30, 30, 5, 5), Qt::blue));

    const LayerStack copy = stack; // copies carry their own objects
    const QImage flat = copy.Flatten();

    // Inside the half-transparent left half (x < 20).
    EXPECT_NEAR(qGray(flat.pixel(5, 5)), 128, 2);
    EXPECT_EQ(flat.pixel(32, 32), QColor(Qt::blue).rgb());
    // Page 25,5 lies right of the 20-pixel-wide black layer and away from the box at 30..35, so it
    // shows the page.
    EXPECT_EQ(flat.pixel(25, 5), QColor(Qt::white).rgb());
}

TEST(LayerStackTest, MaskCutsTheLayerBelowIt)
{
    LayerStack stack = LayerStack::fromPage(whitePage(40, 40));
    stack.addLayer(solidLayer(QPoint(0, 0), QSize(20, 20), Qt::red));
    // The mask is 10 pixels wide. Columns 5 to 9 are set to black and columns 0 to 4 stay white.
    Layer mask = solidLayer(QPoint(0, 0), QSize(10, 20), Qt::white);
    mask.image.fill(Qt::white);
    for (int y = 0; y < 20; ++y) {
        for (int x = 5; x < 10; ++x)
            mask.image.setPixel(x, y, qRgb(0, 0, 0));
    }
    mask.mask = true;
    // The mask itself is hidden. Only its effect on the red layer below is checked.
    mask.visible = false;
    stack.addLayer(mask);

    const QImage flat = stack.Flatten();

    EXPECT_EQ(flat.pixel(2, 2), QColor(Qt::red).rgb());    // under white
    EXPECT_EQ(flat.pixel(7, 2), QColor(Qt::white).rgb());  // under black
    // Page 15,2 is red in the layer but past the mask's 10 columns, and the expected white shows
    // the red layer is cut there too.
    EXPECT_EQ(flat.pixel(15, 2), QColor(Qt::white).rgb()); // outside the mask
}

TEST(LayerStackTest, MagnifierEnlargesWhatLiesUnderIt)
{
    Page page = whitePage(40, 40);
    // A 2 × 2 black dot is drawn at 10..11, 10..11 on the white page.
    QImage image = page.image();
    for (int y = 10; y < 12; ++y) {
        for (int x = 10; x < 12; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    }
    page.setImage(image);
    // Both magnifier sources are run over the same page, and each must give the same enlarged
    // result.
    for (const int source : {Layer::MagnifyBackground, Layer::MagnifyCanvas}) {
        LayerStack stack = LayerStack::fromPage(page);
        // The green fill is never expected in the result: the magnifier shows what lies under it,
        // not its own pixels.
        Layer magnifier = solidLayer(QPoint(0, 0), QSize(40, 40), Qt::green);
        magnifier.magnify = true;
        magnifier.magnifySource = source;
        stack.addLayer(magnifier);

        const QImage flat = stack.Flatten();

        // The middle 20 by 20 pixels fill the layer: the dot at 10,10 now
        // covers 0,0 to 3,3.
        EXPECT_LT(qGray(flat.pixel(1, 1)), 64) << source;
        // With a factor of 2, flat 8,8 comes from source 14,14, which is outside the dot and so
        // stays white.
        EXPECT_EQ(flat.pixel(8, 8), QColor(Qt::white).rgb()) << source;
    }
}

TEST(LayerStackTest, OperationsCombineWithWhatIsBelow)
{
    LayerStack stack = LayerStack::fromPage(whitePage(10, 10));
    // Over white, taking the minimum leaves 200,50,200 across the whole page.
    Layer darken = solidLayer(QPoint(0, 0), QSize(10, 10), QColor(200, 50, 200));
    darken.operation = 9; // "MIN (Darken)"
    stack.addLayer(darken);
    // Over the left half, taking the maximum with 100,100,100 raises only green: 200,50,200
    // becomes 200,100,200.
    Layer lighten = solidLayer(QPoint(0, 0), QSize(5, 10), QColor(100, 100, 100));
    lighten.operation = 8; // "MAX (Lighten)"
    stack.addLayer(lighten);

    const QImage flat = stack.Flatten();

    EXPECT_EQ(flat.pixel(7, 5), qRgb(200, 50, 200));
    EXPECT_EQ(flat.pixel(2, 5), qRgb(200, 100, 200));
}

TEST(LayerStackTest, CommittedPageKeepsItsPixelFormat)
{
    struct Case
    {
        const char* name;
        QImage image;
    };
    // One case for each pixel format a page can hold.
    const Case cases[] = {{"bilevel", tifffiles::bilevelPattern(120, 90)},
                          {"grey", tifffiles::greyPattern(60, 40)},
                          {"palette", tifffiles::palettePattern(60, 40)},
                          {"colour", tifffiles::colourPattern(60, 40)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageParameters parameters;
        // The resolution values are set only to show that the round trip carries them through
        // unchanged to the parameters comparison.
        parameters.dpiX = 204;
        parameters.dpiY = 98;
        DescribePixelFormat(c.image, parameters);
        const Page page(c.image, parameters);

        // Unchanged, the round trip gives the same pixels back.
        const Page same = LayerStack::fromPage(page).toPage(page.parameters());
        EXPECT_EQ(same.image().format(), c.image.format());
        EXPECT_TRUE(tifffiles::samePixels(same.image(), c.image));
        EXPECT_EQ(same.parameters(), parameters);

        // With a black box layer the box is in the page, still in its format.
        LayerStack stack = LayerStack::fromPage(page);
        // The box covers page 10..17 on both axes, so 12,12 must be black after conversion back
        // into the page's own format.
        stack.addLayer(solidLayer(QPoint(10, 10), QSize(8, 8), Qt::black));
        const Page edited = stack.toPage(page.parameters());
        EXPECT_EQ(edited.image().format(), c.image.format());
        EXPECT_EQ(edited.image().size(), c.image.size());
        EXPECT_EQ(qGray(edited.image().pixel(12, 12)), 0);
        // A palette page must keep its original colour table after the edit.
        if (c.image.format() == QImage::Format_Indexed8) {
            EXPECT_EQ(edited.image().colorTable(), c.image.colorTable());
        }
    }
}

TEST(LayerStackTest, BilevelPageStaysBilevelInMemory)
{
    // Format_Mono stores one bit per pixel, and each 2480-pixel row pads to 312 bytes. That gives
    // 312 × 3508 = 1,094,496 bytes, which is under the limit, while eight bits per pixel would
    // need about eight times as much.
    const Page page = Page::blank(QSize(2480, 3508));
    EXPECT_EQ(page.image().format(), QImage::Format_Mono);
    EXPECT_LT(page.imageBytes(), 1'100'000);
}

TEST(LayerStackTest, ConvertingToParametersWithoutAPage)
{
    const QImage colour = tifffiles::colourPattern(30, 20);
    // Default parameters convert to one-bit mono.
    PageParameters bilevel;
    EXPECT_EQ(ConvertToPixelFormat(colour, bilevel).format(), QImage::Format_Mono);
    PageParameters grey;
    grey.bitsPerSample = 8;
    grey.photometric = PageParameters::kPhotometricMinIsBlack;
    // Eight bits with min-is-black photometry gives grey. Adding three samples per pixel gives
    // RGB32.
    EXPECT_EQ(ConvertToPixelFormat(colour, grey).format(), QImage::Format_Grayscale8);
    PageParameters rgb;
    rgb.bitsPerSample = 8;
    rgb.samplesPerPixel = 3;
    EXPECT_EQ(ConvertToPixelFormat(colour, rgb).format(), QImage::Format_RGB32);
}

TEST(LayerStackTest, MergingLayersOneAndThreeOfFour)
{
    LayerStack stack = LayerStack::fromPage(whitePage(40, 40));
    // Before the merge the layers are 0 background, 1 red at 5..15, 2 green at 30..35 and 3 blue
    // at 20..30 × 0..10, which is locked.
    stack.addLayer(solidLayer(QPoint(5, 5), QSize(10, 10), Qt::red));
    stack.addLayer(solidLayer(QPoint(30, 30), QSize(5, 5), Qt::green));
    Layer blue = solidLayer(QPoint(20, 0), QSize(10, 10), Qt::blue);
    blue.locked = true;
    stack.addLayer(blue);

    // Layers 1 and 3 are merged into index 1, and green moves to index 2.
    ASSERT_TRUE(stack.mergeLayers(1, 3));

    ASSERT_EQ(stack.layerCount(), 3);
    EXPECT_EQ(stack.currentLayer(), 1);
    const Layer& merged = stack.layer(1);
    // The union of red 5..15 × 5..15 and blue 20..30 × 0..10 is x 5..30 and y 0..15, giving
    // QRect(5, 0, 25, 15).
    EXPECT_EQ(merged.rect(), QRect(5, 0, 25, 15));
    // The merged layer is unlocked even though one of its sources was locked.
    EXPECT_FALSE(merged.locked);
    // Merged pixel 1,6 is page 6,6, which is red. Merged pixel 20,5 is page 25,5, which is blue.
    // Merged pixel 13,12 is page 18,12, which neither layer covered, so it is transparent.
    EXPECT_EQ(merged.image.pixel(1, 6), QColor(Qt::red).rgb());
    EXPECT_EQ(merged.image.pixel(20, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(qAlpha(merged.image.pixel(13, 12)), 0);
    EXPECT_EQ(stack.layer(2).image.pixel(0, 0), QColor(Qt::green).rgb());

    // Into the background: the background keeps its own area.
    ASSERT_TRUE(stack.mergeLayers(0, 1));
    // Merging into layer 0 keeps the background's 40 × 40 page rectangle instead of growing it to
    // the union.
    EXPECT_EQ(stack.layer(0).rect(), QRect(0, 0, 40, 40));
    EXPECT_EQ(stack.layer(0).image.pixel(6, 6), QColor(Qt::red).rgb());
    // Only two layers remain at this point, and merging a layer with itself is refused.
    EXPECT_FALSE(stack.mergeLayers(1, 1));
}

TEST(LayerStackTest, LayerOrderAndRemoval)
{
    LayerStack stack = LayerStack::fromPage(whitePage(10, 10));
    stack.addLayer(solidLayer({}, QSize(1, 1), Qt::red));
    stack.addLayer(solidLayer({}, QSize(2, 2), Qt::green));
    // Adding a layer makes it the current one.
    EXPECT_EQ(stack.currentLayer(), 2);
    // The current layer follows the moved layer to index 1, and the green 2 × 2 layer now sits
    // there.
    EXPECT_TRUE(stack.moveLayer(2, 1));
    EXPECT_EQ(stack.currentLayer(), 1);
    EXPECT_EQ(stack.layer(1).image.width(), 2);
    // Index 3 is past the end of the three-layer stack.
    EXPECT_FALSE(stack.moveLayer(0, 3));
    // Inserting at 0 puts the new layer below the background.
    EXPECT_TRUE(stack.insertLayer(0, solidLayer({}, QSize(3, 3), Qt::blue)));
    EXPECT_EQ(stack.layer(0).image.width(), 3);
    EXPECT_TRUE(stack.removeLayer(0));
    // Only the bottom layer is left after this.
    stack.removeUpperLayers();
    EXPECT_EQ(stack.layerCount(), 1);
    // The last remaining layer cannot be removed.
    EXPECT_FALSE(stack.removeLayer(0));
}
