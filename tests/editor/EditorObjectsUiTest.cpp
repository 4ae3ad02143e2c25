// Drawn objects through the real widgets: the drawing tools, Select object,
// and the objects in the fax image.
#include "tests/editor/EditorSupportUiTest.h"

#include "document/core/DocumentReaders.h"
#include "editor/ui/ColorSwatch.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/ObjectFontDialog.h"
#include "editor/ui/PageView.h"
#include "editor/ui/PageViewTool.h"
#include "editor/ui/ThumbnailList.h"
#include "send/ui/SendFaxCommand.h"
#include "tests/send/SmtpTestServer.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace editorui;

namespace {
// Drives the fax editor window through its real widgets to check drawn page objects: the drawing
// tools, selecting and editing with Select object, the style controls with their font and colour
// dialogs, repainting, layer thumbnails, and what reaches the fax image a send leaves behind. Each
// test opens an 800 by 600 white page through openPage, turns page coordinates into viewport
// pixels with at, and feeds mouse and key events through drag, click and QTest. Modal dialogs are
// answered by AnswerDialog's polling timer from inside their own loops. sentPage sends to a
// refusing test gateway and decodes the stored fax image for pixel checks.
const QSize kPageSize(800, 600);

// The black pixels of a decoded page inside a rectangle.
int BlackPixels(const QImage& page, const QRect& area)
{
    // Greyscale first, so colour and mono pages are judged by one threshold: a pixel counts as
    // black when its grey value is below 128.
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    int count = 0;
    // Clipping to the image keeps pixel() inside bounds; an area wholly off the page gives an
    // empty loop and a count of 0. A 1 by 1 area, as used for the box sides, gives exactly 0 or 1.
    const QRect inside = area.intersected(grey.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(grey.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

// The smallest rectangle around the black pixels of a page.
QRect BlackExtent(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    // Starts as a null rectangle; uniting a null rectangle with a 1 by 1 pixel yields that pixel,
    // so the first black pixel seeds the extent. A page with no black pixel returns the null
    // rectangle, which isEmpty reports as empty.
    QRect extent;
    for (int y = 0; y < grey.height(); ++y) {
        // Reads raw bytes of the Grayscale8 scan line, one byte per pixel, rather than calling
        // pixel() for each point of the whole page.
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] < 128)
                extent = extent.united(QRect(x, y, 1, 1));
    }
    return extent;
}
} // namespace

// Fixture that opens one blank page in the editor and drives the page view with synthetic mouse
// events in page coordinates; it also keeps the parameters of the last page read back by sentPage.
class EditorObjectsUiTest : public EditorWindowTest
{
protected:
    // Writes a single white 800 by 600 CCITT group 4 TIFF with the given resolutions into the
    // spool folder and opens it. Callers pass 204 and 98 to get a page whose horizontal resolution
    // is about twice its vertical one.
    TFaxEditForm& openPage(int dpiX = 200, int dpiY = 0)
    {
        const QString path = spoolPath(QStringLiteral("page.tif"));
        WriteTestTiff(path, {{WhiteMono(kPageSize), COMPRESSION_CCITTFAX4, dpiX, dpiY}});
        TFaxEditForm& editor = openEditor(path);
        // Whole page in sight at a known scale.
        form->findChild<QWidget*>(QStringLiteral("TrackBar2"))->setProperty("value", 50);
        return editor;
    }

    PageView& view() { return *form->ImageEnView1(); }
    LayerStack& layers() { return view().layers(); }
    // Page point to viewport pixel at the current zoom and scroll; toPoint rounds, which is why
    // the position checks below allow about 3 page units of slack.
    QPoint at(const QPointF& page) { return view().mapFromPage(page).toPoint(); }
    // Empty string when the view has no tool; otherwise the name of the action that chose the
    // tool, so tests compare it with action names such as acSelObjects.
    QString toolInForce() { return view().tool() ? view().tool()->actionName() : QString(); }
    const PageObject* object(int index) { return view().pageObject(index); }

    // Press, four moves, release, all on the viewport. Each move is built by hand so that it
    // reports the left button as held, which a tool needs to treat the motion as a drag. From
    // (0,0) to (100,40) the moves land at (25,10), (50,20), (75,30) and (100,40).
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        QWidget* surface = view().viewport();
        QTest::mousePress(surface, Qt::LeftButton, keys, from);
        constexpr int kSteps = 4;
        for (int i = 1; i <= kSteps; ++i) {
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * i / kSteps,
                             surface->mapToGlobal(from + (to - from) * i / kSteps), Qt::NoButton,
                             Qt::LeftButton, keys);
            QCoreApplication::sendEvent(surface, &move);
        }
        QTest::mouseRelease(surface, Qt::LeftButton, keys, to);
    }
    void click(QPoint point, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(view().viewport(), Qt::LeftButton, keys, point);
    }

    // Chooses a drawing tool and drags it across page rectangle `rect`.
    void drawWith(const char* tool, const QRectF& rect)
    {
        // Triggering the action is what installs the tool; the drag then runs from the rectangle's
        // top-left to its bottom-right corner, so the drawn object's rectangle should match the
        // page rectangle within rounding.
        form->action(QString::fromLatin1(tool))->trigger();
        drag(at(rect.topLeft()), at(rect.bottomRight()));
    }

    // Sends the fax to a gateway that refuses it, and reads back the fax
    // image the send left behind.
    QImage sentPage()
    {
        // The server is started so that it refuses the recipient; the send therefore fails, but
        // the fax document file it wrote stays behind to be read.
        SmtpTestServer server({QStringLiteral("--reject-rcpt")});
        EXPECT_TRUE(server.isRunning());
        useSmtpServer(server.port());
        readyToSend(*form);
        form->cbFaxNumber()->setEditText(QStringLiteral("123456 (objects)"));
        // The send first asks whether to apply the page change; queueing Yes lets the edited
        // objects go into the page before sending.
        host.prompts.queue(Prompter::Answer::Yes); // "Apply page change?"
        const size_t before = host.prompts.shown().size();
        form->action(QStringLiteral("acSendFax"))->trigger();
        // Waits up to 15 seconds until at least two further prompts have been shown, the queued
        // question and at least one after it, which marks the end of the failed send.
        EXPECT_TRUE(WaitFor([&] { return host.prompts.shown().size() >= before + 2; }, 15000));
        Result<std::vector<Page>> sent = DocumentReaders::read(form->documentFile());
        EXPECT_TRUE(sent.ok()) << sent.status().text().toStdString();
        // On a read failure or an empty document the test has already recorded a failure; a null
        // image is returned so callers can stop with their own isNull assertion.
        if (!sent.ok() || sent.value().empty())
            return {};
        // Kept for tests that need the stored page's resolution, such as the round circle check.
        sentParameters = sent.value().front().parameters();
        return sent.value().front().image();
    }
    // Filled only by sentPage; holds the parameters of the first page of the document read back.
    PageParameters sentParameters;
};

// For each drawing tool, a 200 by 80 drag must add exactly one object of the matching kind and
// then hand control back to Select object, with only that action checked.
TEST_F(EditorObjectsUiTest, EveryDrawingToolDrawsOneObjectAndReturnsToSelectObject)
{
    struct Case
    {
        const char* tool;
        PageObject::Kind kind;
    };
    const Case cases[] = {{"acPutBox", PageObject::Kind::Box},
                          {"acPutEllipse", PageObject::Kind::Ellipse},
                          {"acPutLine", PageObject::Kind::Line},
                          {"acPutText", PageObject::Kind::Text},
                          {"acPutMemo", PageObject::Kind::Memo}};
    openPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const int before = layers().objectCount();

        drawWith(c.tool, QRectF(100, 100, 200, 80));
        // Text and memo tools leave an in-place editor open; ending it here lets every case finish
        // the object the same way before the count is checked.
        view().finishTextEditing();

        ASSERT_EQ(layers().objectCount(), before + 1);
        // The new object is appended, so its index is the count before drawing.
        EXPECT_EQ(object(before)->kind(), c.kind);
        EXPECT_NEAR(object(before)->rect().width(), 200, 3);
        EXPECT_NEAR(object(before)->rect().height(), 80, 3);
        EXPECT_EQ(toolInForce(), QStringLiteral("acSelObjects"));
        EXPECT_TRUE(form->action(QStringLiteral("acSelObjects"))->isChecked());
        EXPECT_FALSE(form->action(QString::fromLatin1(c.tool))->isChecked());
    }
}

TEST_F(EditorObjectsUiTest, APolylineTakesAPointPerClickAndEndsWithADoubleClick)
{
    openPage();
    form->action(QStringLiteral("acPutPolyline"))->trigger();
    // Page points in click order; the third one is given by the double click that also ends the
    // line.
    const QPointF points[] = {{100, 100}, {300, 120}, {200, 300}};
    click(at(points[0]));
    click(at(points[1]));
    ASSERT_EQ(layers().objectCount(), 0) << "still drawing";
    // The double click both adds its point and closes the polyline, which is why the polyline has
    // three points and not four.
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, at(points[2]));

    ASSERT_EQ(layers().objectCount(), 1);
    ASSERT_EQ(object(0)->points().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(QLineF(object(0)->points()[i], points[i]).length(), 3.0) << i;
    EXPECT_EQ(toolInForce(), QStringLiteral("acSelObjects"));
}

TEST_F(EditorObjectsUiTest, TextIsTypedInPlace)
{
    openPage();
    drawWith("acPutText", QRectF(100, 100, 300, 60));
    // The text tool opens a QLineEdit over the new object; a different editor type would make the
    // typing below meaningless, so the test stops there.
    auto* editor = qobject_cast<QLineEdit*>(view().textEditor());
    ASSERT_NE(editor, nullptr);

    QTest::keyClicks(editor, QStringLiteral("URGENT"));
    QTest::keyClick(editor, Qt::Key_Return);

    // Return ends editing; the editor goes away, possibly after the event loop runs, hence the
    // wait instead of a direct check.
    ASSERT_TRUE(WaitFor([this] { return view().textEditor() == nullptr; }));
    EXPECT_EQ(object(0)->text(), QStringLiteral("URGENT"));
    // The composite is the page image, so the rectangle is in page pixels; more than 100 black
    // pixels shows the letters were drawn, not merely stored.
    EXPECT_GT(BlackPixels(view().composite(), QRect(100, 100, 300, 60)), 100);
}

TEST_F(EditorObjectsUiTest, SelectObjectPicksByClickShiftClickAndRubberBand)
{
    openPage();
    // Three objects in known places: boxes at x 50 to 150 and 300 to 400 on the top row, and an
    // ellipse at y 300 to 400 below the first box.
    drawWith("acPutBox", QRectF(50, 50, 100, 100));
    drawWith("acPutBox", QRectF(300, 50, 100, 100));
    drawWith("acPutEllipse", QRectF(50, 300, 100, 100));
    ASSERT_EQ(toolInForce(), QStringLiteral("acSelObjects"));
    using Selection = std::vector<int>;

    // (100,100) is the middle of the first box; a plain click replaces the selection with that
    // object.
    click(at({100, 100}));
    EXPECT_EQ(view().selectedObjects(), Selection{0}) << "a click";
    click(at({350, 100}), Qt::ShiftModifier);
    EXPECT_EQ(view().selectedObjects(), (Selection{0, 1})) << "shift-click adds";
    click(at({100, 100}), Qt::ShiftModifier);
    EXPECT_EQ(view().selectedObjects(), Selection{1}) << "shift-click takes out";
    // (600,500) lies outside all three objects, so a plain click there clears the whole selection.
    click(at({600, 500}));
    EXPECT_TRUE(view().selectedObjects().empty()) << "a click beside everything";
    // The band from (20,20) to (450,200) wholly contains both boxes but none of the ellipse, which
    // starts at y 300.
    drag(at({20, 20}), at({450, 200}));
    EXPECT_EQ(view().selectedObjects(), (Selection{0, 1})) << "the band holds the two boxes";
}

TEST_F(EditorObjectsUiTest, SelectedObjectsMoveByDragAndResizeByGrips)
{
    openPage();
    drawWith("acPutBox", QRectF(100, 100, 100, 100));
    // The newly drawn box is clicked so the following drag starts on a selected object and moves
    // it rather than drawing a band.
    click(at({150, 150}));

    // Moving by (100,50) from the centre takes the top-left corner from (100,100) to (200,150).
    drag(at({150, 150}), at({250, 200}));
    EXPECT_LT(QLineF(object(0)->rect().topLeft(), QPointF(200, 150)).length(), 3.0);

    // The bottom-right grip.
    drag(view().mapFromPage(object(0)->rect().bottomRight()).toPoint(), at({400, 350}));
    EXPECT_NEAR(object(0)->rect().right(), 400, 3);
    EXPECT_NEAR(object(0)->rect().bottom(), 350, 3);
    EXPECT_NEAR(object(0)->rect().left(), 200, 3);
}

TEST_F(EditorObjectsUiTest, LayerModeLeavesObjectsAlone)
{
    openPage();
    drawWith("acPutBox", QRectF(100, 100, 100, 100));
    const QRectF drawn = object(0)->rect();
    const QColor pen = object(0)->style().penColor;
    // Layer mode drops the object selection; neither the drag nor the style change below may then
    // reach the box.
    form->action(QStringLiteral("acSelLayers"))->trigger();
    EXPECT_TRUE(view().selectedObjects().empty());

    drag(at({150, 150}), at({300, 300}));
    form->findChild<ColorSwatch*>(QStringLiteral("Panel3"))->setColor(Qt::red);
    // Applies the style controls; with nothing selected it can only change the defaults for new
    // objects, which the pen colour check confirms.
    form->ComboBox4Change();

    EXPECT_EQ(object(0)->rect(), drawn);
    EXPECT_EQ(object(0)->style().penColor, pen);
    EXPECT_TRUE(view().selectedObjects().empty());
}

TEST_F(EditorObjectsUiTest, ADrawnBoxAndTextReachTheFaxImage)
{
    openPage();
    // A black frame without filling.
    form->action(QStringLiteral("acPutBox"))->trigger();
    form->findChild<ColorSwatch*>(QStringLiteral("Panel3"))->setColor(Qt::black);
    QComboBox* brush = form->findChild<QComboBox*>(QStringLiteral("ComboBox5"));
    brush->setCurrentIndex(brush->findText(QStringLiteral("Clear")));
    drag(at({100, 100}), at({300, 200}));
    drawWith("acPutText", QRectF(100, 300, 400, 80));
    auto* editor = qobject_cast<QLineEdit*>(view().textEditor());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("URGENT"));
    QTest::keyClick(editor, Qt::Key_Return);

    const QImage page = sentPage();
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.size(), kPageSize);
    // The box's frame is black, inside and outside it white.
    EXPECT_EQ(BlackPixels(page, QRect(100, 150, 1, 1)), 1) << "left side of the box";
    EXPECT_EQ(BlackPixels(page, QRect(200, 100, 1, 1)), 1) << "top side of the box";
    EXPECT_EQ(BlackPixels(page, QRect(120, 120, 160, 60)), 0) << "inside the box";
    EXPECT_GT(BlackPixels(page, QRect(100, 300, 400, 80)), 300) << "the text";
    // Columns 550 to 799 hold no object, so any black there would mean a drawing landed in the
    // wrong place in the sent image.
    EXPECT_EQ(BlackPixels(page, QRect(550, 0, 250, 600)), 0) << "right of everything";
}

TEST_F(EditorObjectsUiTest, ACircleOnAFaxNormalPageStaysRoundOnPaper)
{
    // 204 by 98 dots per inch, so one inch of paper is about 204 pixels across but only 98 down.
    openPage(204, 98);
    // A square drag on screen, where the page shows at its true aspect.
    const QPoint from = at({200, 100});
    form->action(QStringLiteral("acPutEllipse"))->trigger();
    // 150 by 150 viewport pixels; the view shows the page at its true aspect, so this square on
    // screen must become a circle on paper.
    drag(from, from + QPoint(150, 150));

    const QImage page = sentPage();
    ASSERT_FALSE(page.isNull());
    const QRect extent = BlackExtent(page);
    ASSERT_FALSE(extent.isEmpty());
    // Converts the ellipse's pixel extent into inches per axis. A one-inch circle would span about
    // 204 pixels across and 98 down, giving a height to width ratio near 1 while the pixel width
    // is more than 1.8 times the pixel height.
    const double widthOnPaper = extent.width() / double(sentParameters.dpiX);
    const double heightOnPaper = extent.height() / double(sentParameters.dpiY);
    EXPECT_NEAR(heightOnPaper / widthOnPaper, 1.0, 0.05);
    EXPECT_GT(extent.width(), 1.8 * extent.height()) << "twice as many pixels across as down";
}

TEST_F(EditorObjectsUiTest, ADoubleClickInTheViewChoosesSelectObject)
{
    openPage();
    // A fresh page starts in layer mode, so the double click is what must change the tool.
    ASSERT_TRUE(form->inLayerMode());

    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, at({400, 300}));

    EXPECT_EQ(toolInForce(), QStringLiteral("acSelObjects"));
    EXPECT_TRUE(form->action(QStringLiteral("acSelObjects"))->isChecked());
    EXPECT_FALSE(form->action(QStringLiteral("acSelLayers"))->isChecked());
}

TEST_F(EditorObjectsUiTest, AspectRatioIsClearedForAreaToolsAndComesBackAfter)
{
    struct Step
    {
        const char* tool;
        bool aspectChecked;
    };
    // The area selection tools clear the aspect-ratio action; the object drawing tool and layer
    // mode turn it back on, each step starting from the state the previous one left.
    const Step steps[] = {{"acSelRectangle", false},
                          {"acPutBox", true},
                          {"acSelPolygon", false},
                          {"acSelLayers", true}};
    openPage();
    QAction* aspect = form->action(QStringLiteral("acViewAspectRatio"));
    ASSERT_TRUE(aspect->isChecked());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tool);
        form->action(QString::fromLatin1(step.tool))->trigger();
        EXPECT_EQ(aspect->isChecked(), step.aspectChecked);
        EXPECT_EQ(toolInForce(), QString::fromLatin1(step.tool));
    }
}

TEST_F(EditorObjectsUiTest, AStyleChangeGoesToTheDefaultsAndEverySelectedObject)
{
    struct Case
    {
        const char* label;
        int selected; // how many of the three boxes are selected
    };
    const Case cases[] = {{"none selected", 0}, {"one selected", 1}, {"three selected", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The window before kept its width in the settings.
        host.settings.PenWidth = 1;
        openPage();
        // Boxes at x 50, 200 and 350, each 100 wide, so none overlaps the next.
        for (int i = 0; i < 3; ++i)
            drawWith("acPutBox", QRectF(50 + 150 * i, 50, 100, 100));
        std::vector<int> chosen;
        for (int i = 0; i < c.selected; ++i)
            chosen.push_back(i);
        // Selects the first c.selected boxes by index, from none to all three.
        view().setSelectedObjects(chosen);

        // Changing the width spin box applies at once: the selected boxes and the defaults take 7,
        // unselected boxes keep 1.
        form->findChild<QSpinBox*>(QStringLiteral("Edit2"))->setValue(7);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(object(i)->style().penWidth, i < c.selected ? 7 : 1) << i;
        EXPECT_EQ(view().newObjectStyle().penWidth, 7);
        // Closing at the end of each case lets the next openPage start a new editor.
        closeEditor();
    }
}

TEST_F(EditorObjectsUiTest, SelectingAnObjectShowsItsStyleInTheControls)
{
    openPage();
    form->action(QStringLiteral("acPutBox"))->trigger();
    QComboBox* brush = form->findChild<QComboBox*>(QStringLiteral("ComboBox5"));
    // Chosen while the box tool is active, so the box about to be drawn takes the Horizontal
    // brush.
    brush->setCurrentIndex(brush->findText(QStringLiteral("Horizontal")));
    drag(at({50, 50}), at({250, 150}));
    // The box drawn is selected; the next objects are to be solid.
    view().clearObjectSelection();
    brush->setCurrentIndex(brush->findText(QStringLiteral("Solid")));
    ASSERT_EQ(object(0)->style().brushStyle, ObjectStyle::BrushStyle::Horizontal);

    click(at({150, 100}));
    ASSERT_EQ(view().selectedObjects(), std::vector<int>{0});

    // Selecting the box must load its own style into the controls, so the brush combo shows
    // Horizontal again.
    EXPECT_EQ(brush->currentText(), QStringLiteral("Horizontal"));
    // A following change of the pen colour keeps the brush style.
    form->findChild<ColorSwatch*>(QStringLiteral("Panel3"))->setColor(Qt::red);
    // The apply handler writes the whole style from the controls; because the selection loaded
    // Horizontal into the brush combo, only the pen colour changes.
    form->ComboBox4Change();
    EXPECT_EQ(object(0)->style().brushStyle, ObjectStyle::BrushStyle::Horizontal);
    EXPECT_EQ(object(0)->style().penColor, QColor(Qt::red));
}

TEST_F(EditorObjectsUiTest, ScreenshotOfObjects)
{
    // Writes nothing unless a folder is named, so normal runs skip this test.
    const QString folder = qEnvironmentVariable("QUILLON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set QUILLON_SCREENSHOT_DIR to save the screenshot";
    openPage();
    // Each object in a style of its own, set through the style controls
    // once its tool is chosen.
    struct Drawn
    {
        const char* tool;
        QRectF rect;
        const char* brush;
        int penStyle;
        int penWidth;
    };
    // The last row is a text object, so its editor is still open when the loop ends; the typing
    // below goes into it.
    const Drawn drawn[] = {{"acPutBox", {50, 50, 200, 120}, "DiagCross", 0, 3},
                           {"acPutEllipse", {300, 50, 150, 150}, "Horizontal", 1, 2},
                           {"acPutLine", {500, 60, 200, 100}, "Clear", 0, 4},
                           {"acPutText", {50, 250, 400, 70}, "Clear", 0, 1}};
    for (const Drawn& d : drawn) {
        form->action(QString::fromLatin1(d.tool))->trigger();
        form->findChild<ColorSwatch*>(QStringLiteral("Panel3"))->setColor(Qt::black);
        form->findChild<ColorSwatch*>(QStringLiteral("Panel4"))->setColor(Qt::black);
        QComboBox* brush = form->findChild<QComboBox*>(QStringLiteral("ComboBox5"));
        brush->setCurrentIndex(brush->findText(QString::fromLatin1(d.brush)));
        form->findChild<QComboBox*>(QStringLiteral("ComboBox4"))->setCurrentIndex(d.penStyle);
        form->findChild<QSpinBox*>(QStringLiteral("Edit2"))->setValue(d.penWidth);
        // Pushes the values just set into the defaults before the drag that draws with them.
        form->ComboBox4Change();
        drag(at(d.rect.topLeft()), at(d.rect.bottomRight()));
    }
    QTest::keyClicks(view().textEditor(), QStringLiteral("URGENT"));
    QTest::keyClick(view().textEditor(), Qt::Key_Return);
    form->action(QStringLiteral("acPutPolyline"))->trigger();
    click(at({500, 300}));
    click(at({600, 400}));
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, at({700, 300}));
    // The band from (20,20) to (470,220) takes in the box and the ellipse; the line starts at x
    // 500 and the text at y 250, so both stay out.
    drag(at({20, 20}), at({470, 220}));
    // Box, ellipse, line, text and polyline.
    ASSERT_EQ(layers().objectCount(), 5);

    EXPECT_TRUE(view().composite().save(folder + QStringLiteral("/objects-page.png")));
    EXPECT_TRUE(form->grab().save(folder + QStringLiteral("/objects.png")));
}

// --- The style controls, the font and colour dialogs -------------------------------

namespace {
// Runs `open`, answering the first dialog of type Dialog that it shows with
// `answer` once the dialog runs its own loop (an answer given earlier would
// be lost). False when no such dialog came.
template <typename Dialog>
bool AnswerDialog(const std::function<void()>& open, const std::function<void(Dialog&)>& answer)
{
    // Set only by the timer slot, and only once, so a dialog that stays visible for several ticks
    // is answered a single time.
    bool answered = false;
    // The timer only fires while an event loop runs; open() blocks in the dialog's own loop, and
    // the ticks come from there. The timer is destroyed with this frame, which stops it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The dialog is found as the active modal widget and must be visible, so a dialog of
        // another type or one still being set up is passed over until a later tick.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (answered || !dialog || !dialog->isVisible())
            return;
        answered = true;
        answer(*dialog);
    });
    poll.start();
    open();
    // False when open() returned without a dialog of the asked type ever becoming visible while it
    // ran.
    return answered;
}

template <typename T> T* Child(QWidget* parent, const char* name)
{
    // Looks the child up by object name anywhere below parent; a missing child records a failure
    // but still returns null, so callers that go on will fail as well.
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}
} // namespace

class EditorObjectStyleUiTest : public EditorObjectsUiTest
{
public:
    // Public because the case lambdas call it through an EditorObjectStyleUiTest reference, and a
    // protected member could not be reached that way from the test class derived from this
    // fixture.
    template <typename T> T* control(const char* name) { return Child<T>(form, name); }

protected:
    // The three boxes of a page, all selected.
    void drawThreeBoxesAndSelectThem()
    {
        // Boxes span x 50 to 450 and y 50 to 150; the band from (20,20) to (520,200) contains all
        // three.
        for (int i = 0; i < 3; ++i)
            drawWith("acPutBox", QRectF(50 + 150 * i, 50, 100, 100));
        drag(at({20, 20}), at({520, 200}));
        // ASSERT in a void helper only returns from the helper; the calling test keeps running
        // after a failure here.
        ASSERT_EQ(view().selectedObjects(), (std::vector<int>{0, 1, 2}));
    }
    // "Select Font", answered in the dialog's own controls.
    bool chooseFont(const std::function<void(ObjectFontDialog&)>& answer)
    {
        return AnswerDialog<ObjectFontDialog>(
            [this] { form->action(QStringLiteral("acFontSel"))->trigger(); },
            [&answer](ObjectFontDialog& dialog) {
                answer(dialog);
                // Accept is queued so it runs after the timer slot returns, inside the dialog's
                // loop, which then ends and lets the trigger return.
                QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
            });
    }
    // A click on a colour swatch, answered in the colour dialog; an invalid
    // colour cancels it.
    bool clickSwatch(const char* swatch, const QColor& chosen)
    {
        // Resolved before the dialog opens; clicking the swatch is what opens the colour dialog.
        auto* field = control<ColorSwatch>(swatch);
        return AnswerDialog<QColorDialog>(
            [field] { QTest::mouseClick(field, Qt::LeftButton); },
            [chosen](QColorDialog& dialog) {
                // A valid colour is set and accepted; an invalid QColor rejects, which lets the
                // tests check what a cancelled dialog does.
                if (chosen.isValid()) {
                    dialog.setCurrentColor(chosen);
                    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
                } else {
                    QMetaObject::invokeMethod(&dialog, "reject", Qt::QueuedConnection);
                }
            });
    }
};

TEST_F(EditorObjectStyleUiTest, EveryStyleControlWritesTheWholeStyleToEverySelectedObject)
{
    // Each change goes to the defaults and all three boxes, carrying every
    // other control's value with it (the line ends included, which apply
    // only with the next change of another control).
    struct Case
    {
        const char* label;
        // Acts on the fixture's controls; applied then checks one style, used both for each box
        // and for the defaults.
        std::function<void(EditorObjectStyleUiTest&)> change;
        std::function<bool(const ObjectStyle&)> applied;
    };
    const Case cases[] = {
        {"pen style",
         [](EditorObjectStyleUiTest& t) { t.control<QComboBox>("ComboBox4")->setCurrentIndex(2); },
         [](const ObjectStyle& s) { return s.penStyle == ObjectStyle::PenStyle::Dot; }},
        {"text angle",
         [](EditorObjectStyleUiTest& t) {
             // Three Up presses on the angle spin box show 3 whole degrees, stored as 30 tenths.
             QSpinBox* angle = t.control<QSpinBox>("Edit6");
             angle->setFocus();
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(angle, Qt::Key_Up);
         },
         [](const ObjectStyle& s) { return s.textAngle == 30; }},
        {"alignment",
         [](EditorObjectStyleUiTest& t) { t.control<QComboBox>("ComboBox7")->setCurrentIndex(2); },
         [](const ObjectStyle& s) { return s.alignment == ObjectStyle::Alignment::Center; }},
        {"moveable", [](EditorObjectStyleUiTest& t) { t.control<QCheckBox>("CheckBox2")->click(); },
         [](const ObjectStyle& s) { return !s.moveable; }},
        {"sizeable", [](EditorObjectStyleUiTest& t) { t.control<QCheckBox>("CheckBox7")->click(); },
         [](const ObjectStyle& s) { return !s.sizeable; }},
        {"transparency",
         [](EditorObjectStyleUiTest& t) { t.control<QSlider>("TrackBar1")->setValue(100); },
         [](const ObjectStyle& s) { return s.transparency == 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        openPage();
        drawThreeBoxesAndSelectThem();
        // Line ends alone change nothing yet.
        control<QComboBox>("ComboBox15")->setCurrentIndex(1);
        control<QComboBox>("ComboBox16")->setCurrentIndex(2);
        EXPECT_EQ(object(0)->style().endShape, ObjectStyle::LineEnd::None);

        // Any one other control then writes the full style, so the line ends arrive along with it.
        c.change(*this);

        for (int i = 0; i < 3; ++i) {
            const ObjectStyle& style = object(i)->style();
            EXPECT_TRUE(c.applied(style)) << i;
            EXPECT_EQ(style.beginShape, ObjectStyle::LineEnd::INArrow) << i;
            EXPECT_EQ(style.endShape, ObjectStyle::LineEnd::OUTArrow) << i;
        }
        // The defaults take the same whole style, line end included.
        EXPECT_TRUE(c.applied(view().newObjectStyle()));
        EXPECT_EQ(view().newObjectStyle().endShape, ObjectStyle::LineEnd::OUTArrow);
        closeEditor();
    }
}

TEST_F(EditorObjectStyleUiTest, UncheckingSelectableStylesEveryTargetAndLeavesNoneSelected)
{
    openPage();
    drawThreeBoxesAndSelectThem();

    // Unchecking Selectable is applied to the three selected boxes, and they are dropped from the
    // selection.
    control<QCheckBox>("CheckBox8")->click();

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(object(i)->style().selectable) << i;
    EXPECT_TRUE(view().selectedObjects().empty());
    // (100,100) is inside the first box; being unselectable, it is no longer picked.
    click(at({100, 100}));
    EXPECT_TRUE(view().selectedObjects().empty()) << "a click no longer picks it";
}

TEST_F(EditorObjectStyleUiTest, SelectingAnObjectShowsItsWholeDegreesAndFlags)
{
    struct Case
    {
        int tenths;
        int shown;
    };
    // Stored angles are tenths of a degree; the spin box shows whole degrees cut toward zero, so
    // 125 shows 12, -125 shows -12 and 3600 shows 360.
    const Case cases[] = {{125, 12}, {-125, -12}, {3600, 360}, {0, 0}};
    openPage();
    drawWith("acPutText", QRectF(100, 100, 300, 60));
    view().finishTextEditing();
    view().clearObjectSelection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tenths);
        PageObject* text = view().pageObject(0);
        // Written straight into the object's style, bypassing the controls, so the click below
        // must read them back from the object.
        text->style().textAngle = c.tenths;
        text->style().alignment = ObjectStyle::Alignment::RightJustify;
        text->style().beginShape = ObjectStyle::LineEnd::OUTArrow;
        text->style().moveable = false;

        // (250,130) is the middle of the text at (100,100,300,60).
        click(at({250, 130}));
        ASSERT_EQ(view().selectedObjects(), std::vector<int>{0});

        EXPECT_EQ(control<QSpinBox>("Edit6")->value(), c.shown);
        EXPECT_EQ(control<QComboBox>("ComboBox7")->currentText(), QStringLiteral("RightJustify"));
        EXPECT_EQ(control<QComboBox>("ComboBox15")->currentText(), QStringLiteral("OUTArrow"));
        EXPECT_FALSE(control<QCheckBox>("CheckBox2")->isChecked());
        EXPECT_EQ(text->style().textAngle, c.tenths) << "showing changes nothing";
        // (700,500) hits nothing and clears the selection, so the next case selects the object
        // afresh and reloads the controls.
        click(at({700, 500}));
    }
}

TEST_F(EditorObjectStyleUiTest, ARedFontTextShowsRedUntilTheStyleTurnsItToThePenColour)
{
    openPage();
    // The pen swatch becomes blue through its dialog before the font colour is set.
    ASSERT_TRUE(clickSwatch("Panel3", Qt::blue));
    ASSERT_EQ(control<ColorSwatch>("Panel3")->color(), QColor(Qt::blue));
    ASSERT_TRUE(chooseFont([](ObjectFontDialog& dialog) {
        QComboBox* colour = Child<QComboBox>(&dialog, "cbColor");
        colour->setCurrentIndex(colour->findText(QStringLiteral("Red")));
    }));

    drawWith("acPutText", QRectF(100, 100, 300, 60));
    QTest::keyClicks(view().textEditor(), QStringLiteral("URGENT"));
    QTest::keyClick(view().textEditor(), Qt::Key_Return);
    // A new text takes the font dialog's colour, red, rather than the blue pen swatch.
    EXPECT_EQ(object(0)->style().penColor, QColor(Qt::red));

    click(at({250, 130}));
    ASSERT_EQ(view().selectedObjects(), std::vector<int>{0});
    // Changing the alignment applies the whole style from the controls, and the pen colour taken
    // from the swatch replaces the red.
    control<QComboBox>("ComboBox7")->setCurrentIndex(1);
    EXPECT_EQ(object(0)->style().penColor, QColor(Qt::blue));
}

TEST_F(EditorObjectStyleUiTest, TheFontDialogsChoicesReachTextObjects)
{
    openPage();
    drawWith("acPutText", QRectF(100, 100, 400, 80));
    QTest::keyClicks(view().textEditor(), QStringLiteral("URGENT"));
    QTest::keyClick(view().textEditor(), Qt::Key_Return);
    // (300,140) is the middle of the text at (100,100,400,80).
    click(at({300, 140}));
    ASSERT_EQ(view().selectedObjects(), std::vector<int>{0});

    ASSERT_TRUE(chooseFont([](ObjectFontDialog& dialog) {
        Child<QCheckBox>(&dialog, "cbUnderline")->click();
        Child<QCheckBox>(&dialog, "cbStrikeOut")->click();
        Child<QCheckBox>(&dialog, "cbBold")->click();
        QComboBox* size = Child<QComboBox>(&dialog, "cbFontSize");
        size->lineEdit()->selectAll();
        // The font size combo is editable; its text is replaced by typing 20 into its line edit.
        QTest::keyClicks(size->lineEdit(), QStringLiteral("20"));
        QComboBox* colour = Child<QComboBox>(&dialog, "cbColor");
        colour->setCurrentIndex(colour->findText(QStringLiteral("Green")));
    }));

    // The selected text takes the font; its colour ends as the pen's.
    const ObjectStyle& selected = object(0)->style();
    EXPECT_TRUE(selected.underline);
    EXPECT_TRUE(selected.strikeOut);
    EXPECT_TRUE(selected.bold);
    EXPECT_EQ(selected.fontSize, 20);
    // For the selected text the font is applied but the colour comes from the pen swatch, not from
    // the Green chosen in the dialog.
    EXPECT_EQ(selected.penColor, control<ColorSwatch>("Panel3")->color());
    // A new text shows in the font's colour.
    drawWith("acPutText", QRectF(100, 300, 400, 80));
    view().finishTextEditing();
    const ObjectStyle& drawn = object(1)->style();
    EXPECT_TRUE(drawn.underline);
    EXPECT_TRUE(drawn.strikeOut);
    // The newly drawn text uses the font dialog's colour; Green in the dialog is QColor(0, 128,
    // 0).
    EXPECT_EQ(drawn.penColor, QColor(0, 0x80, 0));

    // A cancelled dialog applies nothing.
    control<QComboBox>("ComboBox4")->blockSignals(true);
    control<QComboBox>("ComboBox4")->setCurrentIndex(1);
    control<QComboBox>("ComboBox4")->blockSignals(false);
    ASSERT_TRUE(AnswerDialog<ObjectFontDialog>(
        [this] { form->action(QStringLiteral("acFontSel"))->trigger(); },
        [](ObjectFontDialog& dialog) {
            Child<QCheckBox>(&dialog, "cbItalic")->click();
            QMetaObject::invokeMethod(&dialog, "reject", Qt::QueuedConnection);
        }));
    // The cancelled dialog neither turns on italic nor applies the pending pen style, so the
    // second text keeps Solid.
    EXPECT_FALSE(object(1)->style().italic);
    EXPECT_EQ(object(1)->style().penStyle, ObjectStyle::PenStyle::Solid);
}

TEST_F(EditorObjectStyleUiTest, StretchMakesTheSelectedTextFillItsBox)
{
    openPage();
    // Black letters on a clear box.
    form->action(QStringLiteral("acSelObjects"))->trigger();
    control<ColorSwatch>("Panel3")->setColor(Qt::black);
    // Index 1 of the brush combo is Clear, so only the letters are black inside the text's box.
    control<QComboBox>("ComboBox5")->setCurrentIndex(1); // Clear
    const QRectF box(100, 100, 500, 200);
    drawWith("acPutText", box);
    QTest::keyClicks(view().textEditor(), QStringLiteral("HEH"));
    QTest::keyClick(view().textEditor(), Qt::Key_Return);
    // Height of the black letters measured in page pixels within the text's box, before
    // stretching.
    const int before = BlackExtent(view().composite().copy(box.toRect())).height();
    click(at(box.center()));

    // Stretch stores font size 0 in the selected text and in the defaults, and the letters then
    // grow to fill the box.
    form->action(QStringLiteral("acFontStretch"))->trigger();

    EXPECT_EQ(object(0)->style().fontSize, 0);
    EXPECT_EQ(view().newObjectStyle().fontSize, 0);
    const int after = BlackExtent(view().composite().copy(box.toRect())).height();
    EXPECT_GT(after, 2 * before) << "from " << before << " to " << after;
    // The box is 200 high, so the letters must now exceed 100 pixels.
    EXPECT_GT(after, box.height() / 2);
}

TEST_F(EditorObjectStyleUiTest, TheColourSwatchesApplyAfterTheDialogAlsoWhenCancelled)
{
    struct Case
    {
        const char* swatch;
        // An invalid colour makes clickSwatch cancel the dialog.
        QColor answer; // invalid: cancel
        QColor expected;
        // Pointer to the style member the swatch controls, read from the box with .* below.
        QColor ObjectStyle::*property;
    };
    const Case cases[] = {
        {"Panel3", QColor(Qt::darkGreen), QColor(Qt::darkGreen), &ObjectStyle::penColor},
        {"Panel4", QColor(Qt::yellow), QColor(Qt::yellow), &ObjectStyle::brushColor},
        // The swatch shows magenta but was never applied: a cancel applies it.
        {"Panel3", QColor(), QColor(Qt::magenta), &ObjectStyle::penColor},
    };
    openPage();
    // One box, selected by the click below, serves every case, so each case sees what the previous
    // one applied.
    drawWith("acPutBox", QRectF(100, 100, 200, 200));
    click(at({200, 200}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swatch);
        if (!c.answer.isValid())
            control<ColorSwatch>(c.swatch)->setColor(Qt::magenta);
        ASSERT_TRUE(clickSwatch(c.swatch, c.answer));
        EXPECT_EQ(control<ColorSwatch>(c.swatch)->color(), c.expected);
        EXPECT_EQ(object(0)->style().*c.property, c.expected);
    }
}

TEST_F(EditorObjectStyleUiTest, LockedFlagsKeepAnObjectInPlaceAndSize)
{
    openPage();
    drawWith("acPutBox", QRectF(100, 100, 100, 100));
    click(at({150, 150}));
    // Both checkboxes act on the selected box at once, as the style controls apply on change.
    control<QCheckBox>("CheckBox2")->click(); // Moveable off
    control<QCheckBox>("CheckBox7")->click(); // Sizeable off
    const QRectF drawn = object(0)->rect();

    drag(at({150, 150}), at({300, 300}));
    // The first drag would move the box and the second would pull its bottom-right grip; with both
    // flags off the rectangle stays the same.
    drag(view().mapFromPage(drawn.bottomRight()).toPoint(), at({400, 400}));

    EXPECT_EQ(object(0)->rect(), drawn);
}

TEST_F(EditorObjectStyleUiTest, TheDrawingStyleComesFromTheSettingsAndGoesBack)
{
    // Settings read when the editor opens: pen style 1 is Dash and brush style 6 is Horizontal, as
    // the checks on the defaults below show.
    host.settings.PenWidth = 4;
    host.settings.PenStyle = 1;
    host.settings.BrushStyle = 6;
    host.settings.FontSize = 16;
    openPage();
    EXPECT_EQ(control<QSpinBox>("Edit2")->value(), 4);
    EXPECT_EQ(control<QComboBox>("ComboBox7")->currentText(), QStringLiteral("LeftJustify"));
    for (const char* flag : {"CheckBox8", "CheckBox2", "CheckBox7"})
        EXPECT_TRUE(control<QCheckBox>(flag)->isChecked()) << flag;
    const ObjectStyle& defaults = view().newObjectStyle();
    EXPECT_EQ(defaults.penWidth, 4);
    EXPECT_EQ(defaults.penStyle, ObjectStyle::PenStyle::Dash);
    EXPECT_EQ(defaults.brushStyle, ObjectStyle::BrushStyle::Horizontal);
    EXPECT_EQ(defaults.fontSize, 16);

    // Select object is chosen so that the changes below apply to the defaults with no object
    // selected.
    form->action(QStringLiteral("acSelObjects"))->trigger();
    control<QSpinBox>("Edit2")->setValue(9);
    form->action(QStringLiteral("acFontStretch"))->trigger();
    // Closing writes the current drawing style back into the settings, including the width of 9
    // and the stretch's font size 0.
    closeEditor();
    EXPECT_EQ(host.settings.PenWidth, 9);
    EXPECT_EQ(host.settings.FontSize, 0);
}

TEST_F(EditorObjectStyleUiTest, ThePenWidthTakesAnyTypedNumberButStepsFromOne)
{
    openPage();
    form->action(QStringLiteral("acSelObjects"))->trigger();
    QSpinBox* width = control<QSpinBox>("Edit2");
    width->setFocus();
    width->selectAll();
    // A typed 0 is taken as the pen width, below the lowest value the arrows produce.
    QTest::keyClicks(width, QStringLiteral("0"));
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(view().newObjectStyle().penWidth, 0) << "typed, it stands";
    // From 0 the Down arrow leaves the value alone; two Up presses then go to 1 and on to 2.
    QTest::keyClick(width, Qt::Key_Down);
    EXPECT_EQ(width->value(), 0) << "the arrows do not go below 1";
    QTest::keyClick(width, Qt::Key_Up);
    QTest::keyClick(width, Qt::Key_Up);
    EXPECT_EQ(view().newObjectStyle().penWidth, 2);
}

// --- Repainting and thumbnails ---------------------------------------------------

namespace {
// Collects the areas the view's surface paints.
class PaintRecorder : public QObject
{
public:
    // Rectangles of every paint event the viewport receives while the filter is installed, in the
    // order they came.
    std::vector<QRect> areas;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        // Records and passes the event on, so painting itself is unchanged.
        return QObject::eventFilter(watched, event);
    }
};

QImage Opaque(const QImage& image)
{
    // Drops alpha and format differences so two renderings compare by colour alone.
    return image.convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST_F(EditorObjectStyleUiTest, MovingAnObjectRepaintsOnlyWhereItWasAndIs)
{
    struct Case
    {
        const char* label;
        int zoom;
    };
    const Case cases[] = {{"zoomed out", 50}, {"at 100 %", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        openPage();
        // Zoom 50 and 100 both run, so the repaint area is checked at two scales.
        control<QSlider>("TrackBar2")->setValue(c.zoom);
        // Objects under and over the one that moves, with arrows and hatches.
        control<QComboBox>("ComboBox5")->setCurrentIndex(5); // DiagCross
        drawWith("acPutEllipse", QRectF(80, 80, 300, 200));
        drawWith("acPutLine", QRectF(60, 300, 400, 20));
        // (70,90) lies outside the ellipse's rectangle and the line, so the click clears the
        // selection; the arrow and width set next then go only to the defaults used by the box.
        click(at({70, 90}));
        control<QComboBox>("ComboBox16")->setCurrentIndex(2);
        control<QSpinBox>("Edit2")->setValue(6);
        drawWith("acPutBox", QRectF(150, 150, 100, 80));
        drawWith("acPutText", QRectF(100, 400, 300, 50));
        QTest::keyClicks(view().textEditor(), QStringLiteral("OVER"));
        QTest::keyClick(view().textEditor(), Qt::Key_Return);
        // (200,190) is the box's centre; the box is object 2, between the ellipse and line below
        // and the text over it.
        click(at({200, 190}));
        ASSERT_EQ(view().selectedObjects(), std::vector<int>{2});
        // Flushes paints still pending from drawing, so the recorder sees only what the move
        // causes.
        QCoreApplication::processEvents();

        PaintRecorder recorder;
        view().viewport()->installEventFilter(&recorder);
        // Moves the box by (60,160), taking its top-left corner from (150,150) to (210,310).
        drag(at({200, 190}), at({260, 350}));
        QCoreApplication::processEvents();
        view().viewport()->removeEventFilter(&recorder);

        ASSERT_FALSE(recorder.areas.empty());
        const QRect whole = view().viewport()->rect();
        // Each painted area must stay below a quarter of the viewport, showing the move repaints
        // only the old and new places rather than the whole view.
        for (const QRect& area : recorder.areas)
            EXPECT_LT(area.width() * area.height(), whole.width() * whole.height() / 4)
                << "painted " << area.width() << " x " << area.height();
        // Nothing is left behind: the view shows what a fresh drawing shows.
        EXPECT_LT(QLineF(object(2)->rect().topLeft(), QPointF(210, 310)).length(), 3.0);
        // A full flatten of the layers must equal what the view shows, so no trace of the box is
        // left at its old place.
        EXPECT_EQ(Opaque(view().composite()), Opaque(layers().Flatten()));
        closeEditor();
    }
}

TEST_F(EditorObjectStyleUiTest, ThePagesLayerThumbnailShowsTheObjects)
{
    openPage();
    control<ColorSwatch>("Panel4")->setColor(Qt::black);
    control<QComboBox>("ComboBox5")->setCurrentIndex(0); // Solid
    // Fills the top-left quarter of the 800 by 600 page with a solid black box.
    drawWith("acPutBox", QRectF(0, 0, 400, 300));        // the page's top-left quarter

    const auto thumbnail = [this] {
        QAbstractItemModel* model = form->imvLayers()->model();
        // Row 0 of the layer list is the page's layer; its decoration is the thumbnail image.
        return model->index(0, 0).data(Qt::DecorationRole).value<QImage>();
    };
    QImage shown = thumbnail();
    ASSERT_FALSE(shown.isNull());
    const QRect quarter(0, 0, shown.width() / 2, shown.height() / 2);
    // With 2 pixels trimmed from the edges, more than half the top-left quarter of the thumbnail
    // must be black, and the bottom-right quarter all white.
    EXPECT_GT(BlackPixels(shown, quarter.adjusted(2, 2, -2, -2)),
              quarter.width() * quarter.height() / 2);
    EXPECT_EQ(BlackPixels(shown, quarter.translated(quarter.width(), quarter.height())), 0);

    // Moved, it moves in the thumbnail too.
    click(at({200, 150}));
    // The box moves by (400,300) into the bottom-right quarter; fewer black pixels than one row of
    // the quarter may stay behind in the top-left.
    drag(at({200, 150}), at({600, 450}));
    shown = thumbnail();
    EXPECT_LT(BlackPixels(shown, quarter.adjusted(2, 2, -2, -2)), quarter.width());
}

TEST_F(EditorObjectStyleUiTest, ScreenshotOfEveryStyle)
{
    const QString folder = qEnvironmentVariable("QUILLON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set QUILLON_SCREENSHOT_DIR to save the screenshots";
    openPage();
    LayerStack& stack = layers();
    // Objects here are added straight to the layer stack with a built style, bypassing the tools
    // and the style controls.
    ObjectStyle style;
    style.fontFamily = QStringLiteral("DejaVu Sans");
    // A row of boxes, one per brush style.
    for (int i = 0; i <= static_cast<int>(ObjectStyle::BrushStyle::DiagCross); ++i) {
        style.brushStyle = static_cast<ObjectStyle::BrushStyle>(i);
        style.brushColor = QColor(0, 0, 160);
        stack.addObject(std::make_unique<PageObject>(PageObject::Kind::Box,
                                                     QRectF(20 + 95 * i, 20, 80, 60), style));
    }
    // A row of lines, one per pen style, with each kind of line end.
    style.brushStyle = ObjectStyle::BrushStyle::Clear;
    for (int i = 0; i <= static_cast<int>(ObjectStyle::PenStyle::InsideFrame); ++i) {
        style.penStyle = static_cast<ObjectStyle::PenStyle>(i);
        // Widths cycle 1, 2, 3 and the line ends cycle over the first three LineEnd values, the
        // end one step ahead of the begin.
        style.penWidth = 1 + i % 3;
        style.beginShape = static_cast<ObjectStyle::LineEnd>(i % 3);
        style.endShape = static_cast<ObjectStyle::LineEnd>((i + 1) % 3);
        stack.addObject(std::make_unique<PageObject>(
            PageObject::Kind::Line, QVector<QPointF>{{30.0 + 105 * i, 110}, {110.0 + 105 * i, 200}},
            style));
    }
    style = ObjectStyle();
    style.fontFamily = QStringLiteral("DejaVu Sans");
    // Texts: alignments, a turned one, underline and strike-out, a memo.
    const char* const alignments[] = {"LeftJustify", "RightJustify", "Center", "Justify"};
    for (int i = 0; i < 4; ++i) {
        // Alignment values 0 to 3, each text labelled by the name at the same index of alignments.
        style.alignment = static_cast<ObjectStyle::Alignment>(i);
        auto text = std::make_unique<PageObject>(PageObject::Kind::Text,
                                                 QRectF(20, 230 + 40 * i, 300, 34), style);
        text->setText(QString::fromLatin1(alignments[i]));
        stack.addObject(std::move(text));
    }
    style.alignment = ObjectStyle::Alignment::LeftJustify;
    // 125 tenths turns the text by 12.5 degrees, matching its label.
    style.textAngle = 125;
    style.underline = true;
    style.strikeOut = true;
    style.penColor = Qt::red;
    auto turned =
        std::make_unique<PageObject>(PageObject::Kind::Text, QRectF(360, 250, 200, 40), style);
    turned->setText(QStringLiteral("URGENT 12.5"));
    stack.addObject(std::move(turned));
    style = ObjectStyle();
    style.brushStyle = ObjectStyle::BrushStyle::Solid;
    style.brushColor = QColor(255, 255, 180);
    auto memo =
        std::make_unique<PageObject>(PageObject::Kind::Memo, QRectF(580, 230, 200, 120), style);
    memo->setText(QStringLiteral("Please call back\nbefore Friday: the memo wraps its lines."));
    stack.addObject(std::move(memo));
    // Overlapping transparent ellipses and a polyline.
    style = ObjectStyle();
    style.brushStyle = ObjectStyle::BrushStyle::Solid;
    // Half transparent, so where the three ellipses overlap their colours mix.
    style.transparency = 128;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        style.brushColor = colours[i];
        stack.addObject(std::make_unique<PageObject>(PageObject::Kind::Ellipse,
                                                     QRectF(360 + 60 * i, 400, 150, 150), style));
    }
    style = ObjectStyle();
    style.penWidth = 3;
    style.endShape = ObjectStyle::LineEnd::OUTArrow;
    stack.addObject(std::make_unique<PageObject>(
        PageObject::Kind::Polyline, QVector<QPointF>{{30, 420}, {120, 560}, {200, 430}, {300, 580}},
        style));
    // The objects were added directly to the stack, so the view and the layer list are refreshed
    // by hand to show them.
    view().refresh();
    form->UpdateLayerList();
    form->action(QStringLiteral("acSelObjects"))->trigger();
    // (460,270) falls inside the turned red text, so the screenshot shows one object selected and
    // the controls filled from it.
    click(at({460, 270}));

    EXPECT_TRUE(view().composite().save(folder + QStringLiteral("/styles-page.png")));
    EXPECT_TRUE(form->grab().save(folder + QStringLiteral("/styles-editor.png")));
    auto* tabs = control<QTabWidget>("pcSelLayer");
    // Tabs 3 and 4 of the layer tab widget are shown and grabbed one after the other.
    for (int tab : {3, 4}) {
        tabs->setCurrentIndex(tab);
        EXPECT_TRUE(tabs->grab().save(folder + QStringLiteral("/styles-tab%1.png").arg(tab)));
    }
}
