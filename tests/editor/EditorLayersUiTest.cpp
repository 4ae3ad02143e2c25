// Layers through the real widgets: the mouse in the page view, the layer list,
// the property tabs and the layer commands.
#include "tests/editor/EditorSupportUiTest.h"
#include "tests/editor/FileDialogAnswer.h"

#include "document/core/DocumentReaders.h"
#include "editor/core/LayerGeometry.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/LayerRotateDialog.h"
#include "editor/ui/LayerSelectTool.h"
#include "editor/ui/OpenPictureDialog.h"
#include "editor/ui/PageView.h"
#include "editor/ui/PageViewTool.h"
#include "editor/ui/ThumbnailList.h"
#include "page/core/PageList.h"
#include "send/ui/SendFaxCommand.h"
#include "tests/send/SmtpTestServer.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace editorui;

namespace {
// Every test page is 400 by 300 pixels, and the snap cases depend on it: a 100 by 50 picture
// pushed past the right edge ends at x = 400 - 100 = 300, and pushed past the bottom it ends at y
// = 300 - 50 = 250.
const QSize kPageSize(400, 300);
// The default layer picture size. A quarter turn swaps it to 50 by 100, which the rotate tests
// expect.
const QSize kPictureSize(100, 50);

// Builds a solid picture of one colour. Pixel (0, 0) of a layer built this way names the layer by
// its colour, so the Up and Down tests can read the order of the layers back.
QImage Filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

// Each helper drives the editor through its real actions and widgets, which it finds by object
// name. The helpers that place a layer also set the layer stack directly, so each test can check
// both what the user sees and what the stack holds.
class EditorLayersUiTest : public EditorWindowTest
{
protected:
    // Writes a one-page uncompressed TIFF of a white kPageSize page at the given resolution and
    // opens it. The fax-normal test passes 204 by 98 so that the page pixels are not square.
    TFaxEditForm& openPage(int dpiX = 100, int dpiY = 0)
    {
        const QString path = spoolPath(QStringLiteral("page.tif"));
        WriteTestTiff(path, {{Filled(kPageSize, Qt::white), COMPRESSION_NONE, dpiX, dpiY}});
        TFaxEditForm& editor = openEditor(path);
        // Half size, so the whole page is in sight whatever the screen.
        slider(QStringLiteral("TrackBar2"))->setValue(50);
        return editor;
    }

    // Saves a solid picture under the user folder, in the format that QImage picks from the file
    // suffix. EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in
    // functions that return void.
    QString writePicture(const QString& name, QSize size, QColor colour)
    {
        const QString path = userPath(name);
        EXPECT_TRUE(Filled(size, colour).save(path));
        return path;
    }

    void loadLayer(const QString& path)
    {
        // Swaps in a chooser that returns the given path, so acLayersLoad runs its own steps
        // without showing a file dialog. The lambda captures the path by value, so it stays valid
        // after this call returns.
        form->setPictureChooser([path](QWidget*) { return path; });
        form->action(QStringLiteral("acLayersLoad"))->trigger();
    }

    PageView& view() { return *form->ImageEnView1(); }
    LayerStack& layers() { return view().layers(); }
    // Turns a page coordinate into a viewport pixel, rounded, through the view's current zoom.
    // Tests use it so that their positions stay in page pixels.
    QPoint at(const QPointF& page) { return view().mapFromPage(page).toPoint(); }

    // Presses at one page point, moves in a few steps to another and lets go.
    void drag(QPoint from, QPoint to)
    {
        QWidget* surface = view().viewport();
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        constexpr int kSteps = 4;
        // Four intermediate moves give the view motion events between press and release, as a real
        // drag would. For example, from (10,10) to (50,30) the moves go to (20,15), (30,20),
        // (40,25) and (50,30).
        for (int i = 1; i <= kSteps; ++i)
            QTest::mouseMove(surface, from + (to - from) * i / kSteps);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    }

    template <typename T = QWidget> T* child(const QString& name)
    {
        T* found = form->findChild<T*>(name);
        // A missing child fails the test with its object name printed, and nullptr is returned to
        // the caller.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QSlider* slider(const QString& name) { return child<QSlider>(name); }
    QCheckBox* box(const QString& name) { return child<QCheckBox>(name); }
    // A click on a check box's square, where it always toggles.
    void tick(const QString& name)
    {
        QCheckBox* target = box(name);
        // The point x = 8 at mid-height falls on the indicator square of a left-to-right check
        // box, so the click toggles the box itself.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
    }

    QStringList layerCaptions()
    {
        QStringList captions;
        // Reads the display text of column 0 for each row of the thumbnail list, top to bottom.
        // The tests compare these captions against "Layer 0", "Layer 1" and so on.
        const QAbstractItemModel* model = form->imvLayers()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            captions << model->index(row, 0).data().toString();
        return captions;
    }

    // Ctrl+click on thumbnails, as the user picks several.
    void pickThumbnails(const QList<int>& rows)
    {
        ThumbnailList& list = *form->imvLayers();
        for (const int row : rows) {
            const QRect entry = list.visualRect(list.model()->index(row, 0));
            // With Ctrl held, each click adds its row to the selection instead of replacing it.
            // This is how the merge test gets rows 1 and 3 selected together.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, entry.center());
        }
    }

    // A plain click on a thumbnail, as the user chooses a layer.
    void chooseThumbnail(int row)
    {
        ThumbnailList& list = *form->imvLayers();
        const QRect entry = list.visualRect(list.model()->index(row, 0));
        // A plain click replaces the selection. The Up and Down tests rely on it also making that
        // row's layer current.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, entry.center());
    }

    // A layer of its own picture, added with the real command.
    void addPictureLayer(QSize size, QColor colour, QPoint position)
    {
        // The counter is shared by every test in the process and never reset, so each picture gets
        // a fresh file name (layer1.png, layer2.png and so on) and no load can pick up an older
        // file.
        static int count = 0;
        loadLayer(writePicture(QStringLiteral("layer%1.png").arg(++count), size, colour));
        // The loaded layer becomes current, as the load test checks, so currentLayer() gives its
        // index. Its position is then set in the stack directly, not by dragging.
        layers().layer(layers().currentLayer()).position = position;
        // Redraws so that the composite and the view match the position set directly in the stack.
        view().refresh();
    }
};

TEST_F(EditorLayersUiTest, APageShowsOneThumbnailCalledLayerZero)
{
    openPage();

    // A freshly opened page has only the background layer, its thumbnail is selected, and the
    // layer-select tool is the active one.
    EXPECT_EQ(layerCaptions(), QStringList{QStringLiteral("Layer 0")});
    EXPECT_EQ(form->imvLayers()->selectedRows(), QList<int>{0});
    EXPECT_TRUE(form->action(QStringLiteral("acSelLayers"))->isChecked());
}

TEST_F(EditorLayersUiTest, LoadLayerPutsThePictureOverThePageAtHalfOpacity)
{
    openPage();

    loadLayer(writePicture(QStringLiteral("sign.png"), kPictureSize, Qt::blue));

    ASSERT_EQ(layers().layerCount(), 2);
    EXPECT_EQ(layers().currentLayer(), 1);
    const Layer& loaded = layers().layer(1);
    // A transparency of 127 out of 255 is about half.
    EXPECT_EQ(loaded.transparency, 127);
    EXPECT_EQ(loaded.rect(), QRect(QPoint(0, 0), kPictureSize));
    EXPECT_EQ(slider(QStringLiteral("TrackBar1"))->value(), 127);
    EXPECT_EQ(layerCaptions(), QStringList({QStringLiteral("Layer 0"), QStringLiteral("Layer 1")}));
    EXPECT_EQ(form->imvLayers()->selectedRows(), QList<int>{1});
    // Half blue over white.
    const QColor shown = view().composite().pixelColor(10, 10);
    // Half white over blue: blue stays at 255 because both colours have full blue. Red becomes
    // about 255 × (255 − 127) / 255 = 128.
    EXPECT_NEAR(shown.blue(), 255, 1);
    EXPECT_NEAR(shown.red(), 128, 2);
    // A good picture loads without any prompt.
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorLayersUiTest, APictureThatCannotBeALayerIsReportedByNameAndAddsNothing)
{
    openPage();
    struct Case
    {
        const char* label;
        const char* file;
        QByteArray content;
    };
    // A bitmap header claiming 30000 by 20000 pixels (600 million).
    QByteArray huge("BM");
    huge += QByteArray::fromHex("3e00000000000000"
                                "3e000000"
                                "28000000"
                                "30750000"
                                "204e0000"
                                "0100"
                                "0100"
                                "00000000"
                                "00000000"
                                "130b0000"
                                "130b0000"
                                "02000000"
                                "02000000"
                                "00000000"
                                "ffffff00");
    // A text file with a picture suffix, and a bitmap whose header claims more pixels than the
    // editor accepts. Each should produce exactly one error prompt naming the file and add no
    // layer.
    const Case cases[] = {
        {"not a picture", "notes.png", "these are words, not pixels"},
        {"over 400 million pixels", "huge.bmp", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = userPath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // Clears the prompts from the previous case, so the size check below counts only this
        // case.
        host.prompts.clear();

        loadLayer(path);

        // Only the background layer remains, in both the stack and the thumbnail list.
        EXPECT_EQ(layers().layerCount(), 1);
        EXPECT_EQ(layerCaptions().size(), 1);
        ASSERT_EQ(host.prompts.shown().size(), 1u);
        EXPECT_EQ(host.prompts.shown()[0].icon, Prompter::Icon::Error);
        EXPECT_TRUE(host.prompts.shown()[0].text.contains(QString::fromLatin1(c.file)))
            << host.prompts.shown()[0].text.toStdString();
    }
}

TEST_F(EditorLayersUiTest, ALayerDroppedPastAnEdgeSnapsBackOntoThePage)
{
    struct Case
    {
        const char* label;
        QSize size;
        QPoint start;
        QPointF push; // page pixels
        QPoint expected;
    };
    // Each push goes far past one edge, and the layer lands flush with that edge. For example,
    // past the right edge: 150 + 1000 = 1150, snapped back to 400 - 100 = 300. A layer wider than
    // the page is pinned at x = 0 even for a small push.
    const Case cases[] = {
        {"past the right edge", kPictureSize, {150, 100}, {1000, 0}, {300, 100}},
        {"past the left edge", kPictureSize, {150, 100}, {-1000, 0}, {0, 100}},
        {"past the bottom edge", kPictureSize, {150, 100}, {0, 1000}, {150, 250}},
        {"past the top edge", kPictureSize, {150, 100}, {0, -1000}, {150, 0}},
        {"wider than the page", {600, 50}, {0, 100}, {40, 0}, {0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case opens its own page and closes it at the end, so layers and positions never
        // carry over from one case to the next.
        openPage();
        addPictureLayer(c.size, Qt::red, c.start);
        // The grab point lies 20 page pixels inside the layer's top-left corner, so the press
        // lands on the layer body and not on a grip.
        const QPointF grab = QPointF(c.start) + QPointF(20, 20);

        drag(at(grab), at(grab + c.push));

        EXPECT_EQ(layers().layer(1).position, c.expected);
        // Snapping moves the layer only; its size is unchanged.
        EXPECT_EQ(layers().layer(1).size(), c.size);
        // After the drop, the status bar shows the layer rectangle.
        EXPECT_TRUE(child<QLabel>(QStringLiteral("sbMainPanel1"))
                        ->text()
                        .startsWith(QStringLiteral("Rectangle: (x=")));
        closeEditor();
    }
}

TEST_F(EditorLayersUiTest, GripsResizeAndTheRulesCutTheLayerAtThePage)
{
    using namespace LayerGeometry;
    struct Case
    {
        const char* label;
        bool aspectRatio;
        Edges grip;
        QPointF push;
        QRect expected;
    };
    // Bottom grip: 100 + 50 + 1000 is cut at the page bottom, giving height 300 - 100 = 200. Right
    // grip: width 100 + 40 = 140. Corner with the ratio kept: width 100 + 100 = 200, so height is
    // 200 / 2 = 100.
    const Case cases[] = {
        {"bottom grip past the bottom edge", false, Bottom, {0, 1000}, QRect(100, 100, 100, 200)},
        {"right grip", false, Right, {40, 0}, QRect(100, 100, 140, 50)},
        {"corner keeping the ratio", true, Right | Bottom, {100, 0}, QRect(100, 100, 200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        openPage();
        // The aspect-ratio action is set in every case, so a value from one case never carries
        // into the next.
        form->action(QStringLiteral("acViewAspectRatio"))->setChecked(c.aspectRatio);
        addPictureLayer(kPictureSize, Qt::red, {100, 100});
        const QPoint grip =
            GripPoint(view().mapRectFromPage(layers().layer(1).rect()), c.grip).toPoint();
        // Confirms that the point hits the intended grip before dragging, so a failure here points
        // at the hit test rather than the resize.
        ASSERT_EQ(LayerSelectTool::gripAt(view(), grip), c.grip);

        // Turns the page-pixel push into a widget-pixel offset at the current zoom, by subtracting
        // the widget position of the page origin.
        drag(grip, grip + (at(c.push) - at({0, 0})));

        EXPECT_EQ(layers().layer(1).rect(), c.expected);
        closeEditor();
    }
}

TEST_F(EditorLayersUiTest, ALockedLayerHasNoGripsAndStaysPut)
{
    openPage();
    addPictureLayer(kPictureSize, Qt::red, {100, 100});
    // CheckBox6 is the lock box, as the assert after it shows.
    tick(QStringLiteral("CheckBox6"));
    ASSERT_TRUE(layers().layer(1).locked);
    const QPoint corner = LayerGeometry::GripPoint(view().mapRectFromPage(layers().layer(1).rect()),
                                                   LayerGeometry::Right | LayerGeometry::Bottom)
                              .toPoint();

    // A locked layer offers no grip even at its corner.
    EXPECT_EQ(LayerSelectTool::gripAt(view(), corner), LayerGeometry::NoEdge);
    // This drag starts inside the layer, yet the rectangle stays where it was.
    drag(at({120, 120}), at({220, 200}));

    EXPECT_EQ(layers().layer(1).rect(), QRect(QPoint(100, 100), kPictureSize));
}

TEST_F(EditorLayersUiTest, AClickMakesTheTopmostSelectableLayerCurrent)
{
    openPage();
    addPictureLayer(kPictureSize, Qt::red, {100, 100});
    addPictureLayer(kPictureSize, Qt::blue, {120, 110});
    // Makes the background current and resyncs the list, so every click below has to change the
    // selection itself.
    layers().setCurrentLayer(0);
    form->UpdateLayerList();
    struct Case
    {
        const char* label;
        QPointF where;
        int expected;
    };
    // Red covers (100,100) to (200,150); blue covers (120,110) to (220,160). (130,120) lies in
    // both, so the higher one, layer 2, wins. (105,105) lies in red only. (10,250) lies in
    // neither, which leaves the background.
    const Case cases[] = {
        {"where both lie", {130, 120}, 2},
        {"on the lower one alone", {105, 105}, 1},
        {"on the page only", {10, 250}, 0},
    };
    // The cases run in order on the same page, so each click starts from the current layer left by
    // the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(c.where));
        EXPECT_EQ(layers().currentLayer(), c.expected);
        EXPECT_EQ(form->imvLayers()->selectedRows(), QList<int>{c.expected});
    }
    const Layer& lower = layers().layer(1);
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at({105, 105}));
    // The status text follows this exact format, including the space before the comma in " ,h=".
    EXPECT_EQ(child<QLabel>(QStringLiteral("sbMainPanel1"))->text(),
              QStringLiteral("Rectangle: (x=%1, y=%2, w=%3 ,h=%4)")
                  .arg(lower.position.x())
                  .arg(lower.position.y())
                  .arg(lower.size().width())
                  .arg(lower.size().height()));
}

TEST_F(EditorLayersUiTest, MergingLayersOneAndThreeOfFour)
{
    openPage();
    addPictureLayer(kPictureSize, Qt::red, {10, 10});
    addPictureLayer(kPictureSize, Qt::green, {50, 50});
    addPictureLayer(kPictureSize, Qt::blue, {200, 150});
    ASSERT_EQ(layerCaptions().size(), 4);
    form->imvLayers()->selectRow(1);
    // Row 1 is selected plainly and row 3 is added with Ctrl, giving a two-row selection with row
    // 2 skipped.
    pickThumbnails({3});
    ASSERT_EQ(form->imvLayers()->selectedRows(), QList<int>({1, 3}));

    // Emits the menu's aboutToShow signal, so the menu's enabling logic runs without the menu
    // being opened.
    form->findChild<QMenu*>(QStringLiteral("TBPopupMenu1"))->aboutToShow();
    ASSERT_TRUE(form->action(QStringLiteral("acLayerMerge"))->isEnabled());
    form->action(QStringLiteral("acLayerMerge"))->trigger();

    ASSERT_EQ(layers().layerCount(), 3);
    // Red spans (10,10) to (110,60) and blue spans (200,150) to (300,200). Their union is 290 by
    // 190 from (10,10).
    EXPECT_EQ(layers().layer(1).rect(), QRect(10, 10, 290, 190)) << "covers both";
    EXPECT_EQ(layers().layer(2).position, QPoint(50, 50)) << "the former layer 2";
    EXPECT_EQ(layers().currentLayer(), 1);
    EXPECT_TRUE(layers().changedMark());
    EXPECT_EQ(layerCaptions().size(), 3);
}

TEST_F(EditorLayersUiTest, MergeWithOneThumbnailChangesNothing)
{
    openPage();
    addPictureLayer(kPictureSize, Qt::red, {10, 10});
    form->findChild<QMenu*>(QStringLiteral("TBPopupMenu1"))->aboutToShow();
    // With a single thumbnail selected, the merge action is disabled.
    EXPECT_FALSE(form->action(QStringLiteral("acLayerMerge"))->isEnabled());

    // The action is forced on to show that the command itself also refuses to merge a single layer
    // and leaves the document unmarked.
    form->action(QStringLiteral("acLayerMerge"))->setEnabled(true);
    form->action(QStringLiteral("acLayerMerge"))->trigger();

    EXPECT_EQ(layers().layerCount(), 2);
    EXPECT_FALSE(layers().changedMark());
}

TEST_F(EditorLayersUiTest, UpAndDownMoveOnePlaceAndDoNothingAtTheEnds)
{
    struct Case
    {
        const char* label;
        const char* action;
        int current;
        QList<QColor> expectedOrder; // colours of layers 1 up
        int expectedCurrent;
    };
    // Up lowers a layer's index and Down raises it. Up on layer 0 and Down on layer 3, the top of
    // four, change nothing.
    const Case cases[] = {
        {"Up on layer 0", "acLayerUp", 0, {Qt::red, Qt::green, Qt::blue}, 0},
        {"Down on the topmost", "acLayerDown", 3, {Qt::red, Qt::green, Qt::blue}, 3},
        {"Up on layer 2", "acLayerUp", 2, {Qt::green, Qt::red, Qt::blue}, 1},
        {"Down on layer 1", "acLayerDown", 1, {Qt::green, Qt::red, Qt::blue}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        openPage();
        // All three layers sit at the origin, so pixel (0, 0) of each layer's own image tells the
        // layers apart after the move.
        addPictureLayer(kPictureSize, Qt::red, {0, 0});
        addPictureLayer(kPictureSize, Qt::green, {0, 0});
        addPictureLayer(kPictureSize, Qt::blue, {0, 0});
        chooseThumbnail(c.current);

        form->action(QString::fromLatin1(c.action))->trigger();

        for (int i = 0; i < c.expectedOrder.size(); ++i)
            EXPECT_EQ(layers().layer(i + 1).image.pixelColor(0, 0), c.expectedOrder[i]) << i;
        EXPECT_EQ(layers().currentLayer(), c.expectedCurrent);
        EXPECT_EQ(form->imvLayers()->selectedRows(), QList<int>{c.expectedCurrent});
        closeEditor();
    }
}

TEST_F(EditorLayersUiTest, InsertWithTheBackgroundCurrentMakesTheNewLayerTheBackground)
{
    openPage();
    ASSERT_EQ(layers().currentLayer(), 0);

    // With the background current, insert puts the new layer at index 0. The former background
    // becomes layer 1, keeps the page size, and is locked.
    form->action(QStringLiteral("acLayerIns"))->trigger();

    ASSERT_EQ(layers().layerCount(), 2);
    EXPECT_EQ(layers().currentLayer(), 0);
    EXPECT_FALSE(layers().layer(0).locked);
    EXPECT_TRUE(layers().layer(1).locked) << "the former background";
    EXPECT_EQ(layers().layer(1).image.size(), kPageSize);
    EXPECT_EQ(layerCaptions().size(), 2);
}

TEST_F(EditorLayersUiTest, TickingLayerMaskHidesTheLayer)
{
    openPage();
    addPictureLayer(kPictureSize, Qt::red, {0, 0});
    // CheckBox1 starts ticked while the new layer is visible.
    ASSERT_TRUE(box(QStringLiteral("CheckBox1"))->isChecked());

    // CheckBox10 is "Layer Mask". Turning a layer into a mask hides it and unticks the visible
    // box.
    tick(QStringLiteral("CheckBox10"));

    EXPECT_TRUE(layers().layer(1).mask);
    EXPECT_FALSE(layers().layer(1).visible);
    EXPECT_FALSE(box(QStringLiteral("CheckBox1"))->isChecked());

    tick(QStringLiteral("CheckBox10"));
    // Ticking again makes the layer visible again.
    EXPECT_TRUE(layers().layer(1).visible);
}

TEST_F(EditorLayersUiTest, TheMagnificationTrackBarHoldsTheFactorTimesTen)
{
    openPage();
    addPictureLayer(kPictureSize, Qt::red, {0, 0});
    // The slider stores the magnification factor times ten, so 20 means 2.0 and 35 means 3.5.
    EXPECT_EQ(slider(QStringLiteral("TrackBar3"))->value(), 20) << "a factor of 2.0";

    slider(QStringLiteral("TrackBar3"))->setValue(35);

    EXPECT_DOUBLE_EQ(layers().layer(1).magnification, 3.5);
}

TEST_F(EditorLayersUiTest, EveryLayerControlHasAnAccessibleName)
{
    openPage();
    // The check boxes, sliders and combo boxes on the layer property tabs.
    const QStringList names = {"CheckBox1", "CheckBox3",  "CheckBox4", "CheckBox5",
                               "CheckBox6", "CheckBox10", "TrackBar1", "ComboBox2",
                               "TrackBar3", "ComboBox1",  "ComboBox3"};
    for (const QString& name : names) {
        QWidget* control = child(name);
        ASSERT_NE(control, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << name.toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << name.toStdString();
    }
    // The operation combo box has one entry for each layer operation.
    EXPECT_EQ(child<QComboBox>(QStringLiteral("ComboBox2"))->count(), Layer::kOperationCount);
}

TEST_F(EditorLayersUiTest, AFaxNormalPageShowsAtItsTruePhysicalAspect)
{
    // 204 by 98 dots per inch gives pixels about twice as tall as they are wide.
    openPage(204, 98);

    const QRectF shown = view().mapRectFromPage(QRectF(QPointF(0, 0), QSizeF(kPageSize)));
    // (300 / 98) / (400 / 204) ≈ 3.061 / 1.961 ≈ 1.56, against a pixel ratio of 300 / 400 = 0.75.
    const double physical = (kPageSize.height() / 98.0) / (kPageSize.width() / 204.0);
    EXPECT_NEAR(shown.height() / shown.width(), physical, 0.01);
    EXPECT_EQ(layers().layer(0).image.size(), kPageSize) << "the pixels are not resampled";
    const QImage thumbnail =
        form->imvDoc()->model()->index(0, 0).data(Qt::DecorationRole).value<QImage>();
    // The thumbnail has whole-pixel sides, so its tolerance is looser than the view's.
    EXPECT_NEAR(double(thumbnail.height()) / thumbnail.width(), physical, 0.02);
}

TEST_F(EditorLayersUiTest, ASentFaxCarriesTheLayerAsTheViewShowsIt)
{
    // The server refuses the recipient, so the send fails and leaves the fax image in place to be
    // read.
    SmtpTestServer server({QStringLiteral("--reject-rcpt")});
    ASSERT_TRUE(server.isRunning());
    useSmtpServer(server.port());
    openPage();
    readyToSend(*form);
    form->cbFaxNumber()->setEditText(QStringLiteral("123456 (layer)"));
    addPictureLayer(kPictureSize, Qt::black, {200, 150});
    // 255 makes the layer fully opaque, so its black reads as 0 and not as a blend with white.
    slider(QStringLiteral("TrackBar1"))->setValue(255);
    // Answers the prompt that send raises about the unapplied layer. A second prompt, the failure
    // report, ends the wait below.
    host.prompts.queue(Prompter::Answer::Yes); // "Apply page change?"

    form->action(QStringLiteral("acSendFax"))->trigger();

    // The gateway refuses the fax, so the fax image stays for us to read.
    ASSERT_TRUE(WaitFor([this] { return host.prompts.shown().size() >= 2; }, 15000));
    Result<std::vector<Page>> sent = DocumentReaders::read(form->documentFile());
    ASSERT_TRUE(sent.ok()) << sent.status().text().toStdString();
    const QImage page = sent.value().front().image().convertToFormat(QImage::Format_RGB32);
    // The fax image may be written at another resolution than the page.
    auto pixel = [&page](int x, int y) {
        // Scales a page coordinate onto the fax image. For example, if the image is 800 wide, x =
        // 250 reads column 250 × 800 / 400 = 500.
        return qGray(page.pixel(x * page.width() / kPageSize.width(),
                                y * page.height() / kPageSize.height()));
    };
    // The layer covers (200,150) to (300,200), so (250,170) lies inside it and (50,50) lies on the
    // white page.
    EXPECT_EQ(pixel(250, 170), 0) << "inside the layer";
    EXPECT_EQ(pixel(50, 50), 255) << "outside it";
}

TEST_F(EditorLayersUiTest, RotateLayerTurnsThePictureAboutItsCentre)
{
    openPage();
    addPictureLayer(kPictureSize, Qt::red, {100, 100});
    // The rotation chooser is replaced by one that always answers 90 degrees, so the command runs
    // without its dialog.
    form->setRotationChooser([](QWidget*, const QImage&) { return std::optional<double>(90.0); });

    form->action(QStringLiteral("acLayerRotate"))->trigger();

    // The centre (150,125) is kept while 100 by 50 becomes 50 by 100, giving x = 150 - 25 = 125
    // and y = 125 - 50 = 75.
    EXPECT_EQ(layers().layer(1).rect(), QRect(125, 75, 50, 100));
    EXPECT_TRUE(layers().changedMark());
}

TEST_F(EditorLayersUiTest, TheRotateDialogPreviewsAtOnceUnlessUnlocked)
{
    LayerRotateDialog dialog(Filled(kPictureSize, Qt::red));
    auto* lock = dialog.findChild<QCheckBox*>(QStringLiteral("cbLockPreview"));
    ASSERT_NE(lock, nullptr);
    // The preview lock starts ticked.
    EXPECT_TRUE(lock->isChecked());

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btRotate90")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dialog.angle(), 90.0);
    // While locked, the preview follows at once: a quarter turn of 100 by 50 is 50 by 100.
    EXPECT_EQ(dialog.preview().size(), QSize(50, 100));

    lock->setChecked(false);
    dialog.setAngle(180.0);
    // Once unlocked, a new angle leaves the old preview in place until Preview is clicked. 180
    // degrees then gives back 100 by 50.
    EXPECT_EQ(dialog.preview().size(), QSize(50, 100)) << "waits for Preview";
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btPreview")), Qt::LeftButton);
    EXPECT_EQ(dialog.preview().size(), kPictureSize);
}

TEST_F(EditorLayersUiTest, TheOpenPictureDialogPreviewsTheChosenFile)
{
    const QString picture = writePicture(QStringLiteral("preview.png"), kPictureSize, Qt::green);
    OpenPictureDialog dialog;

    // Previewing a readable picture fills the picture label and reports its size. A missing file
    // empties the picture.
    dialog.showPreview(picture);

    EXPECT_FALSE(dialog.previewPicture()->pixmap().isNull());
    EXPECT_EQ(dialog.previewDetails()->text(), QStringLiteral("100 x 50 pixels"));
    dialog.showPreview(userPath(QStringLiteral("missing.png")));
    EXPECT_TRUE(dialog.previewPicture()->pixmap().isNull());
}

// Load Layer through the real dialog: the preview shows the picture the user
// names, and accepting it adds the picture as a layer.
TEST_F(EditorLayersUiTest, TheLoadLayerDialogItselfPreviewsAndAddsThePicture)
{
    openPage();
    const QString picture = writePicture(QStringLiteral("stamp.png"), kPictureSize, Qt::green);
    QString previewText;
    // The user clicks the file in the dialog's list once the list shows it;
    // the preview follows the click.
    const FileDialogAnswer answer(picture, [&](QFileDialog& dialog) {
        auto* preview = qobject_cast<OpenPictureDialog*>(&dialog);
        // The dialog shows its files as a list or as details, as set.
        QAbstractItemView* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!list || !list->isVisible())
            list = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        auto* files = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
        if (!preview || !files)
            return false;
        // Points the dialog at the picture's folder only when it is elsewhere, so an unchanged
        // directory is not set again.
        if (dialog.directory() != QFileInfo(picture).absoluteDir())
            dialog.setDirectory(QFileInfo(picture).absolutePath());
        const QRect item = list->visualRect(files->index(picture));
        // QFileSystemModel fills its rows in the background, so the entry can still have no
        // rectangle when this runs.
        if (item.isEmpty())
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        // The preview text is read straight after the click and checked once the dialog has
        // closed.
        previewText = preview->previewDetails()->text();
        return true;
    });

    form->action(QStringLiteral("acLayersLoad"))->trigger();

    EXPECT_TRUE(answer.accepted());
    EXPECT_EQ(previewText, QStringLiteral("100 x 50 pixels"));
    ASSERT_EQ(layers().layerCount(), 2);
    EXPECT_EQ(layers().layer(1).image.size(), kPictureSize);
}

// For looking at by eye: QUILLON_SCREENSHOT_DIR=/some/folder saves the window
// with a layer in the middle of a drag, its frame and grips, and the list.
TEST_F(EditorLayersUiTest, ScreenshotOfALayerBeingDragged)
{
    const QString folder = qEnvironmentVariable("QUILLON_SCREENSHOT_DIR");
    // Without the variable the test skips, so normal runs save nothing.
    if (folder.isEmpty())
        GTEST_SKIP() << "set QUILLON_SCREENSHOT_DIR to save the screenshot";
    openPage();
    form->action(QStringLiteral("acViewShowLayersBox"))->setChecked(true);
    addPictureLayer(kPictureSize, Qt::blue, {20, 20});
    addPictureLayer(kPictureSize, Qt::red, {100, 100});
    const QPoint from = at({130, 120});
    // A press and a single move with no release leave the layer caught mid-drag.
    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view().viewport(), from + QPoint(40, 30));
    // Lets the pending repaint run, so that the grab shows the moved layer and its grips.
    QCoreApplication::processEvents();

    EXPECT_TRUE(form->grab().save(folder + QStringLiteral("/layers-drag.png")));
    // Releases after the grab, so the mouse is not left held down when the test ends.
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, from + QPoint(40, 30));
}

TEST_F(EditorLayersUiTest, UpAndDownCarryALayersMaskWithIt)
{
    struct Case
    {
        const char* label;
        QList<QColor> order; // layers 1 up before the move; the mask is white
        int maskOf;          // the layer whose mask lies right above it
        int current;
        const char* action;
        QList<QColor> expectedOrder;
        int expectedCurrent;
        int expectedMask;
    };
    // Case one: red, white and blue at layers 1 to 3, with white as red's mask. Down on red moves
    // red and its mask above blue, giving blue, red, white, with the mask at 3. Case two: Up on
    // red carries white with it below blue.
    const Case cases[] = {
        {"Down past the layer above the mask",
         {Qt::red, Qt::white, Qt::blue},
         1,
         1,
         "acLayerDown",
         {Qt::blue, Qt::red, Qt::white},
         2,
         3},
        {"Up past the layer below",
         {Qt::blue, Qt::red, Qt::white},
         2,
         2,
         "acLayerUp",
         {Qt::red, Qt::white, Qt::blue},
         1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        openPage();
        for (const QColor& colour : c.order)
            addPictureLayer(kPictureSize, colour, {0, 0});
        // Ticking "Layer Mask" on the layer above makes it the mask.
        chooseThumbnail(c.maskOf + 1);
        tick(QStringLiteral("CheckBox10"));
        ASSERT_TRUE(layers().layer(c.maskOf + 1).mask);
        chooseThumbnail(c.current);

        form->action(QString::fromLatin1(c.action))->trigger();

        for (int i = 0; i < c.expectedOrder.size(); ++i)
            EXPECT_EQ(layers().layer(i + 1).image.pixelColor(0, 0), c.expectedOrder[i]) << i;
        EXPECT_EQ(layers().currentLayer(), c.expectedCurrent);
        // Exactly one layer carries the mask flag after the move, and it is the expected one.
        for (int i = 1; i < layers().layerCount(); ++i)
            EXPECT_EQ(layers().layer(i).mask, i == c.expectedMask) << i;
        EXPECT_EQ(form->imvLayers()->selectedRows(), QList<int>{c.expectedCurrent});
        closeEditor();
    }
}

TEST_F(EditorLayersUiTest, EventsOtherThanMovedAndResizedOnlyShowTheRectangle)
{
    // Every layer event except Moved and Resized.
    const PageView::LayerEvent events[] = {
        PageView::LayerEvent::Rotating,    PageView::LayerEvent::Rotated,
        PageView::LayerEvent::Moving,      PageView::LayerEvent::Resizing,
        PageView::LayerEvent::BeginMoving, PageView::LayerEvent::BeginResizing};
    openPage();
    addPictureLayer(kPictureSize, Qt::red, {0, 0});
    // Half off the page: only Moved and Resized would bring it back.
    layers().layer(1).position = QPoint(350, -20);
    QLabel* status = child<QLabel>(QStringLiteral("sbMainPanel1"));
    for (const PageView::LayerEvent event : events) {
        SCOPED_TRACE(static_cast<int>(event));
        // Cleared for each event, so each one must write the status text itself.
        status->clear();

        view().notifyLayer(1, event);

        EXPECT_EQ(status->text(), QStringLiteral("Rectangle: (x=350, y=-20, w=100 ,h=50)"));
        // None of these events pulls the layer back onto the page.
        EXPECT_EQ(layers().layer(1).position, QPoint(350, -20));
    }
}

TEST_F(EditorLayersUiTest, ComingBackToTheWindowPutsTheViewIntoLayerMode)
{
    openPage();
    // Switching to the box tool takes the view out of layer mode.
    form->action(QStringLiteral("acPutBox"))->trigger();
    ASSERT_FALSE(form->inLayerMode());
    QWidget other;
    other.show();
    other.activateWindow();
    // Window activation goes through the window system and arrives later, so the test waits for
    // it.
    ASSERT_TRUE(WaitFor([&other] { return other.isActiveWindow(); }));

    form->activateWindow();
    ASSERT_TRUE(WaitFor([this] { return form->isActiveWindow(); }));

    // Returning to the editor window restores the layer-select tool and unchecks the box tool.
    EXPECT_EQ(view().tool()->actionName(), QStringLiteral("acSelLayers"));
    EXPECT_TRUE(form->action(QStringLiteral("acSelLayers"))->isChecked());
    EXPECT_FALSE(form->action(QStringLiteral("acPutBox"))->isChecked());
}
