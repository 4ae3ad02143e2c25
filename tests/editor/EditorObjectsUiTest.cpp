// Drawn objects through the real widgets: the drawing tools, Select object,
// and the objects in the fax image.
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/core/DocumentReaders.h"
#include "editor/ui/ColorSwatch.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/PageView.h"
#include "editor/ui/PageViewTool.h"
#include "send/ui/SendFaxCommand.h"
#include "tests/send/SmtpTestServer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

using namespace editorui;

namespace {
const QSize kPageSize(800, 600);

QImage WhiteMono(QSize size)
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

// The black pixels of a decoded page inside a rectangle.
int BlackPixels(const QImage& page, const QRect& area)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    int count = 0;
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
    QRect extent;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] < 128)
                extent = extent.united(QRect(x, y, 1, 1));
    }
    return extent;
}
} // namespace

class EditorObjectsUiTest : public EditorWindowTest
{
protected:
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
    QPoint at(const QPointF& page) { return view().mapFromPage(page).toPoint(); }
    QString toolInForce() { return view().tool() ? view().tool()->actionName() : QString(); }
    const PageObject* object(int index) { return view().pageObject(index); }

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
        form->action(QString::fromLatin1(tool))->trigger();
        drag(at(rect.topLeft()), at(rect.bottomRight()));
    }

    // Sends the fax to a gateway that refuses it, and reads back the fax
    // image the send left behind.
    QImage sentPage()
    {
        SmtpTestServer server({QStringLiteral("--reject-rcpt")});
        EXPECT_TRUE(server.isRunning());
        useSmtpServer(server.port());
        readyToSend(*form);
        form->cbFaxNumber()->setEditText(QStringLiteral("123456 (objects)"));
        host.prompts.queue(Prompter::Answer::Yes); // "Apply page change?"
        const size_t before = host.prompts.shown().size();
        form->action(QStringLiteral("acSendFax"))->trigger();
        EXPECT_TRUE(WaitFor([&] { return host.prompts.shown().size() >= before + 2; }, 15000));
        Result<std::vector<Page>> sent = DocumentReaders::read(form->documentFile());
        EXPECT_TRUE(sent.ok()) << sent.status().text().toStdString();
        if (!sent.ok() || sent.value().empty())
            return {};
        sentParameters = sent.value().front().parameters();
        return sent.value().front().image();
    }
    PageParameters sentParameters;
};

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
        view().finishTextEditing();

        ASSERT_EQ(layers().objectCount(), before + 1);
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
    const QPointF points[] = {{100, 100}, {300, 120}, {200, 300}};
    click(at(points[0]));
    click(at(points[1]));
    ASSERT_EQ(layers().objectCount(), 0) << "still drawing";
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
    auto* editor = qobject_cast<QLineEdit*>(view().textEditor());
    ASSERT_NE(editor, nullptr);

    QTest::keyClicks(editor, QStringLiteral("URGENT"));
    QTest::keyClick(editor, Qt::Key_Return);

    ASSERT_TRUE(WaitFor([this] { return view().textEditor() == nullptr; }));
    EXPECT_EQ(object(0)->text(), QStringLiteral("URGENT"));
    EXPECT_GT(BlackPixels(view().composite(), QRect(100, 100, 300, 60)), 100);
}

TEST_F(EditorObjectsUiTest, SelectObjectPicksByClickShiftClickAndRubberBand)
{
    openPage();
    drawWith("acPutBox", QRectF(50, 50, 100, 100));
    drawWith("acPutBox", QRectF(300, 50, 100, 100));
    drawWith("acPutEllipse", QRectF(50, 300, 100, 100));
    ASSERT_EQ(toolInForce(), QStringLiteral("acSelObjects"));
    using Selection = std::vector<int>;

    click(at({100, 100}));
    EXPECT_EQ(view().selectedObjects(), Selection{0}) << "a click";
    click(at({350, 100}), Qt::ShiftModifier);
    EXPECT_EQ(view().selectedObjects(), (Selection{0, 1})) << "shift-click adds";
    click(at({100, 100}), Qt::ShiftModifier);
    EXPECT_EQ(view().selectedObjects(), Selection{1}) << "shift-click takes out";
    click(at({600, 500}));
    EXPECT_TRUE(view().selectedObjects().empty()) << "a click beside everything";
    drag(at({20, 20}), at({450, 200}));
    EXPECT_EQ(view().selectedObjects(), (Selection{0, 1})) << "the band holds the two boxes";
}

TEST_F(EditorObjectsUiTest, SelectedObjectsMoveByDragAndResizeByGrips)
{
    openPage();
    drawWith("acPutBox", QRectF(100, 100, 100, 100));
    click(at({150, 150}));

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
    form->action(QStringLiteral("acSelLayers"))->trigger();
    EXPECT_TRUE(view().selectedObjects().empty());

    drag(at({150, 150}), at({300, 300}));
    form->findChild<ColorSwatch*>(QStringLiteral("Panel3"))->setColor(Qt::red);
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
    EXPECT_EQ(BlackPixels(page, QRect(550, 0, 250, 600)), 0) << "right of everything";
}

TEST_F(EditorObjectsUiTest, ACircleOnAFaxNormalPageStaysRoundOnPaper)
{
    openPage(204, 98);
    // A square drag on screen, where the page shows at its true aspect.
    const QPoint from = at({200, 100});
    form->action(QStringLiteral("acPutEllipse"))->trigger();
    drag(from, from + QPoint(150, 150));

    const QImage page = sentPage();
    ASSERT_FALSE(page.isNull());
    const QRect extent = BlackExtent(page);
    ASSERT_FALSE(extent.isEmpty());
    const double widthOnPaper = extent.width() / double(sentParameters.dpiX);
    const double heightOnPaper = extent.height() / double(sentParameters.dpiY);
    EXPECT_NEAR(heightOnPaper / widthOnPaper, 1.0, 0.05);
    EXPECT_GT(extent.width(), 1.8 * extent.height()) << "twice as many pixels across as down";
}

TEST_F(EditorObjectsUiTest, ADoubleClickInTheViewChoosesSelectObject)
{
    openPage();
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
        openPage();
        for (int i = 0; i < 3; ++i)
            drawWith("acPutBox", QRectF(50 + 150 * i, 50, 100, 100));
        std::vector<int> chosen;
        for (int i = 0; i < c.selected; ++i)
            chosen.push_back(i);
        view().setSelectedObjects(chosen);

        form->findChild<QSpinBox*>(QStringLiteral("Edit2"))->setValue(7);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(object(i)->style().penWidth, i < c.selected ? 7 : 1) << i;
        EXPECT_EQ(view().newObjectStyle().penWidth, 7);
        closeEditor();
    }
}

TEST_F(EditorObjectsUiTest, SelectingAnObjectShowsItsStyleInTheControls)
{
    openPage();
    form->action(QStringLiteral("acPutBox"))->trigger();
    QComboBox* brush = form->findChild<QComboBox*>(QStringLiteral("ComboBox5"));
    brush->setCurrentIndex(brush->findText(QStringLiteral("Horizontal")));
    drag(at({50, 50}), at({250, 150}));
    brush->setCurrentIndex(brush->findText(QStringLiteral("Solid")));
    view().clearObjectSelection();
    ASSERT_EQ(object(0)->style().brushStyle, ObjectStyle::BrushStyle::Horizontal);

    click(at({150, 100}));
    ASSERT_EQ(view().selectedObjects(), std::vector<int>{0});

    EXPECT_EQ(brush->currentText(), QStringLiteral("Horizontal"));
    // A following change of the pen colour keeps the brush style.
    form->findChild<ColorSwatch*>(QStringLiteral("Panel3"))->setColor(Qt::red);
    form->ComboBox4Change();
    EXPECT_EQ(object(0)->style().brushStyle, ObjectStyle::BrushStyle::Horizontal);
    EXPECT_EQ(object(0)->style().penColor, QColor(Qt::red));
}

TEST_F(EditorObjectsUiTest, ScreenshotOfObjects)
{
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
        form->ComboBox4Change();
        drag(at(d.rect.topLeft()), at(d.rect.bottomRight()));
    }
    QTest::keyClicks(view().textEditor(), QStringLiteral("URGENT"));
    QTest::keyClick(view().textEditor(), Qt::Key_Return);
    form->action(QStringLiteral("acPutPolyline"))->trigger();
    click(at({500, 300}));
    click(at({600, 400}));
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, at({700, 300}));
    drag(at({20, 20}), at({470, 220}));
    ASSERT_EQ(layers().objectCount(), 5);

    EXPECT_TRUE(view().composite().save(folder + QStringLiteral("/objects-page.png")));
    EXPECT_TRUE(form->grab().save(folder + QStringLiteral("/objects.png")));
}
