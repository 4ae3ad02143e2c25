// Undo, cut, copy, paste, select all and delete through the real widgets:
// the keys go to whatever has the focus, the clipboard is the system's.
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/core/ObjectClipboardFormat.h"
#include "editor/ui/ClipboardAccess.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/PageView.h"
#include "editor/ui/PageViewTool.h"
#include "editor/ui/ThumbnailList.h"
#include "page/core/PageList.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSlider>
#include <QTest>

using namespace editorui;

namespace {
// Each opened page has this size. It is also the size a whole-layer copy is expected to have.
const QSize kPageSize(800, 600);

// Writes the image in the named format (such as "PNG"), giving the bytes another program would
// place on the clipboard.
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Puts data on the clipboard as another program would.
void SetClipboard(std::initializer_list<std::pair<QString, QByteArray>> formats)
{
    // setMimeData passes ownership of the data to the clipboard, so it is not deleted here.
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : formats)
        data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Returns a null image when there is no raw image on the clipboard or when decoding fails, which
// lets callers assert on isNull.
QImage ClipboardRawImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(ObjectClipboardFormat::rawImageMimeType()))
        return {};
    Result<QImage> image = ObjectClipboardFormat::decodeRawImage(
        data->data(ObjectClipboardFormat::rawImageMimeType()));
    return image.ok() ? image.value() : QImage();
}

bool ClipboardHasObjects()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(ObjectClipboardFormat::objectsMimeType());
}
} // namespace

class EditorClipboardUiTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        // Starts each test with an empty clipboard, so data left by an earlier test cannot be
        // pasted.
        QGuiApplication::clipboard()->clear();
    }

    // Writes a one-page white mono TIFF and opens it. The slider set to 50 gives the 50 % view
    // that the polygon test's pixel tolerance allows for.
    TFaxEditForm& openPage(QSize size = kPageSize)
    {
        const QString path = spoolPath(QStringLiteral("page.tif"));
        WriteTestTiff(path, {{WhiteMono(size), COMPRESSION_CCITTFAX4, 200, 0}});
        TFaxEditForm& editor = openEditor(path);
        form->findChild<QSlider*>(QStringLiteral("TrackBar2"))->setValue(50);
        return editor;
    }

    PageView& view() { return *form->ImageEnView1(); }
    LayerStack& layers() { return view().layers(); }
    // Maps page coordinates to viewport coordinates, so mouse events hit the intended page point
    // whatever the zoom or scroll.
    QPoint at(const QPointF& page) { return view().mapFromPage(page).toPoint(); }
    QAction* action(const char* name) { return form->action(QString::fromLatin1(name)); }

    void focus(QWidget* widget)
    {
        widget->setFocus();
        // Focus may arrive later, so this polls. A focused child also counts, as with a combo box
        // whose line edit takes the focus.
        ASSERT_TRUE(WaitFor([&] {
            QWidget* focused = form->focusWidget();
            return focused == widget || widget->isAncestorOf(focused);
        }));
    }
    // Types a key into whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers keys = Qt::ControlModifier)
    {
        // Sends the key to the focused widget, so the shortcut goes wherever a real key press
        // would go.
        QTest::keyClick(form->focusWidget(), key, keys);
    }

    void drag(QPoint from, QPoint to)
    {
        QWidget* surface = view().viewport();
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        constexpr int kSteps = 4;
        // Four moves split the path evenly; a drag from 0,0 to 40,20 passes 10,5, 20,10, 30,15 and
        // 40,20. Each move reports the left button held, so the view treats it as a drag.
        for (int i = 1; i <= kSteps; ++i) {
            const QPoint step = from + (to - from) * i / kSteps;
            QMouseEvent move(QEvent::MouseMove, step, surface->mapToGlobal(step), Qt::NoButton,
                             Qt::LeftButton, {});
            QCoreApplication::sendEvent(surface, &move);
        }
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    }
    void drawBox(const QRectF& rect)
    {
        action("acPutBox")->trigger();
        drag(at(rect.topLeft()), at(rect.bottomRight()));
    }
    QRectF objectRect(int index) { return view().pageObject(index)->rect(); }
};

// --- The fax number box comes first ------------------------------------------------

TEST_F(EditorClipboardUiTest, EditingKeysInTheNumberBoxActOnItsText)
{
    struct Case
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* command;                 // the same through the menu command
        // With a selection the caret is -1 and unused. With selectLength 0, caret gives the cursor
        // position instead.
        int selectFrom, selectLength, caret; // selectLength 0: caret only
        const char* clipboardBefore;
        const char* textAfter;
        const char* clipboardAfter;
    };
    // On "12345 (Ann)": Delete with the caret at 4 removes "5". Cutting 5 characters from 6
    // removes "(Ann)". Pasting "9" at 5 gives "123459 (Ann)".
    const Case cases[] = {
        {"Ctrl+C copies the text, not the selected objects", Qt::Key_C, Qt::ControlModifier,
         "acOperCopy", 0, 11, -1, "", "12345 (Ann)", "12345 (Ann)"},
        {"Del before the last digit deletes that digit", Qt::Key_Delete, Qt::NoModifier,
         "acOperDel", 0, 0, 4, "", "1234 (Ann)", ""},
        {"Ctrl+X cuts the selection", Qt::Key_X, Qt::ControlModifier, "acOperCut", 6, 5, -1, "",
         "12345 ", "(Ann)"},
        {"Ctrl+V pastes text at the caret", Qt::Key_V, Qt::ControlModifier, "acOperPaste", 0, 0, 5,
         "9", "123459 (Ann)", "9"},
    };
    TFaxEditForm& editor = openPage();
    // A selected box exists, so each case also shows that the editing keys leave the objects and
    // the object clipboard untouched.
    drawBox(QRectF(100, 100, 200, 100));
    focus(&view());
    press(Qt::Key_A);
    ASSERT_EQ(view().selectedObjects().size(), 1u);
    QLineEdit* text = editor.cbFaxNumber()->lineEdit();
    for (const Case& c : cases) {
        // Each case runs twice, by key and by the menu action. Both must act on the text, because
        // the number box has the focus.
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (byKey ? " (key)" : " (menu command)"));
            editor.cbFaxNumber()->setEditText(QStringLiteral("12345 (Ann)"));
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboardBefore));
            focus(editor.cbFaxNumber());
            if (c.selectLength > 0)
                text->setSelection(c.selectFrom, c.selectLength);
            else
                text->setCursorPosition(c.caret);
            if (byKey)
                press(c.key, c.modifiers);
            else
                action(c.command)->trigger();
            EXPECT_EQ(editor.cbFaxNumber()->currentText(), QString::fromLatin1(c.textAfter));
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.clipboardAfter));
            EXPECT_FALSE(ClipboardHasObjects());
            EXPECT_EQ(layers().objectCount(), 1) << "the objects stay as they are";
        }
    }
    focus(editor.cbFaxNumber());
    // Ctrl+A in the number box selects all of its text instead of the page objects.
    press(Qt::Key_A);
    EXPECT_EQ(text->selectedText(), editor.cbFaxNumber()->currentText()) << "Ctrl+A";
}

// --- Areas ------------------------------------------------------------------------

TEST_F(EditorClipboardUiTest, APolygonAreaCopiesItsBoxWithGreyOutside)
{
    openPage();
    action("acSelPolygon")->trigger();
    QWidget* surface = view().viewport();
    // Two clicks and a double-click close a triangle with corners 100,100, 500,100 and 100,400.
    // Its box is 400 × 300.
    QTest::mouseClick(surface, Qt::LeftButton, {}, at({100, 100}));
    QTest::mouseClick(surface, Qt::LeftButton, {}, at({500, 100}));
    QTest::mouseDClick(surface, Qt::LeftButton, {}, at({100, 400}));
    ASSERT_FALSE(view().areaSelection().isEmpty());
    // A picture of the view is always saved to the spool. It is also saved to the folder named by
    // the environment variable when that is set.
    view().grab().save(spoolPath(QStringLiteral("polygon-area.png")));
    if (!qEnvironmentVariableIsEmpty("QUILLON_SCREENSHOTS"))
        view().grab().save(qEnvironmentVariable("QUILLON_SCREENSHOTS") +
                           QStringLiteral("/polygon-area.png"));

    focus(&view());
    press(Qt::Key_C);
    const QImage copied = ClipboardRawImage();
    ASSERT_FALSE(copied.isNull());
    // The box around the clicked corners (the clicks land on whole view
    // pixels at 50 %, so allow a pixel or two).
    EXPECT_NEAR(copied.width(), 400, 4);
    EXPECT_NEAR(copied.height(), 300, 4);
    // Copy pixel 10,10 is near page 110,110, inside the triangle. The bottom-right pixel is near
    // page 495,395, beyond the edge from 500,100 to 100,400, so it shows grey.
    EXPECT_EQ(copied.pixel(10, 10), qRgb(255, 255, 255)) << "inside the polygon: the page";
    EXPECT_EQ(QColor(copied.pixel(copied.width() - 5, copied.height() - 5)),
              LayerStack::backgroundColor())
        << "outside the polygon: grey";

    // Cut leaves grey in the page where the area was.
    press(Qt::Key_X);
    const QImage& page = layers().layer(0).image;
    // Page 120,120 was inside the cut triangle. Page 450,350 is beyond its long edge, so it stays
    // white.
    EXPECT_EQ(QColor(page.pixel(120, 120)), LayerStack::backgroundColor());
    EXPECT_EQ(QColor(page.pixel(450, 350)), QColor(Qt::white));
    EXPECT_EQ(layers().layerCount(), 1);
}

TEST_F(EditorClipboardUiTest, TheAreaIsKeptWithItsToolAndGoesWithAnother)
{
    openPage();
    const struct
    {
        const char* tool;
        bool polygon;
    } tools[] = {{"acSelRectangle", false}, {"acSelEllipse", false}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        action(t.tool)->trigger();
        // Both the rectangle and the ellipse tools record the same 200 × 100 bounding box for this
        // drag.
        drag(at({50, 50}), at({250, 150}));
        EXPECT_EQ(view().areaSelection().boundingRect(kPageSize), QRect(50, 50, 200, 100));
        // Switching to the box tool drops the selected area.
        action("acPutBox")->trigger();
        EXPECT_TRUE(view().areaSelection().isEmpty());
    }
    // Cut with no area selected changes nothing.
    action("acSelRectangle")->trigger();
    focus(&view());
    press(Qt::Key_X);
    // No area is left from before, so nothing is cut and the page stays white.
    EXPECT_EQ(layers().layer(0).image.pixel(10, 10), qRgb(255, 255, 255));
}

// --- Pictures from other programs ---------------------------------------------------

TEST_F(EditorClipboardUiTest, APictureFromAnotherProgramBecomesAHalfTransparentLayer)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(200, 0, 0));
    const struct
    {
        const char* what;
        QString type;
        QByteArray bytes;
    } cases[] = {
        {"PNG", QStringLiteral("image/png"), Encoded(picture, "PNG")},
        {"BMP", QStringLiteral("image/bmp"), Encoded(picture, "BMP")},
        {"JPEG", QStringLiteral("image/jpeg"), Encoded(picture, "JPEG")},
        {"our raw format", ObjectClipboardFormat::rawImageMimeType(),
         ObjectClipboardFormat::encodeRawImage(picture)},
    };
    openPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The objects tool is chosen first, so the test can show that pasting a picture switches
        // to layer mode.
        action("acSelObjects")->trigger();
        ASSERT_FALSE(action("acSelLayers")->isChecked());
        const int before = layers().layerCount();
        // Each format is placed on its own, the way another program would offer it.
        SetClipboard({{c.type, c.bytes}});
        focus(&view());
        press(Qt::Key_V);
        ASSERT_EQ(layers().layerCount(), before + 1);
        const Layer& pasted = layers().layer(layers().layerCount() - 1);
        EXPECT_EQ(pasted.transparency, 127);
        EXPECT_EQ(pasted.position, QPoint(0, 0));
        EXPECT_EQ(pasted.size(), QSize(40, 30));
        EXPECT_EQ(layers().currentLayer(), layers().layerCount() - 1);
        EXPECT_TRUE(action("acSelLayers")->isChecked());
        // JPEG is lossy, hence the tolerance around 200.
        EXPECT_NEAR(qRed(pasted.image.pixel(20, 15)), 200, 8);
    }
}

// --- Objects ------------------------------------------------------------------------

TEST_F(EditorClipboardUiTest, CopiedObjectsPasteFivePixelsOnAndSelected)
{
    openPage();
    drawBox(QRectF(100, 100, 100, 60));
    drawBox(QRectF(300, 200, 80, 80));
    focus(&view());
    press(Qt::Key_A);
    ASSERT_EQ(view().selectedObjects().size(), 2u);
    const QRectF first = objectRect(0);
    const QRectF second = objectRect(1);
    press(Qt::Key_C);
    ASSERT_TRUE(ClipboardHasObjects());

    // The originals are still selected: the pasted ones take their place.
    press(Qt::Key_V);
    ASSERT_EQ(layers().objectCount(), 2);
    EXPECT_EQ(objectRect(0), first.translated(5, 5));
    EXPECT_EQ(objectRect(1), second.translated(5, 5));
    EXPECT_EQ(view().selectedObjects(), (std::vector<int>{0, 1}));

    // With nothing selected the originals stay.
    view().clearObjectSelection();
    // With no selection the paste adds two objects, which take indexes 2 and 3 and become the
    // selection.
    press(Qt::Key_V);
    EXPECT_EQ(layers().objectCount(), 4);
    EXPECT_EQ(view().selectedObjects(), (std::vector<int>{2, 3}));

    // Another editor window reads them too.
    closeEditor();
    openPage();
    action("acSelObjects")->trigger();
    focus(&view());
    press(Qt::Key_V);
    ASSERT_EQ(layers().objectCount(), 2);
    EXPECT_EQ(objectRect(0), first.translated(5, 5));
}

TEST_F(EditorClipboardUiTest, ObjectsOfAnotherLayoutAreRefusedWithAMessage)
{
    openPage();
    const PageObject box(PageObject::Kind::Box, QRectF(0, 0, 10, 10), ObjectStyle());
    QByteArray later = ObjectClipboardFormat::encodeObjects({&box});
    // The byte is changed only to make the data unreadable to this editor, which must refuse it
    // with a message and add no object.
    later[7] = 9; // a layout version this one does not know
    SetClipboard({{ObjectClipboardFormat::objectsMimeType(), later}});
    action("acSelObjects")->trigger();
    focus(&view());
    press(Qt::Key_V);
    EXPECT_EQ(layers().objectCount(), 0);
    ASSERT_EQ(host.prompts.shown().size(), 1u);
    EXPECT_TRUE(host.prompts.shown().front().text.contains(QLatin1String("another version")));
}

TEST_F(EditorClipboardUiTest, CutInLayerModeKeepsTheOnlyLayer)
{
    openPage();
    action("acSelLayers")->trigger();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const struct
    {
        const char* what;
        int layersAdded;
        bool upperIsMask;
        int layersAfter;
        QSize copied;
    } cases[] = {{"a single layer is copied and stays", 0, false, 1, kPageSize},
                 {"an upper layer is copied and removed", 1, false, 1, QSize(40, 30)},
                 {"a layer goes with its mask", 2, true, 1, QSize(40, 30)}};
    // The cases run one after another on the same page, and each starts from the single layer left
    // by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pasted picture becomes a new layer and the current one.
        for (int i = 0; i < c.layersAdded; ++i)
            form->PasteAsNewLayer(picture);
        if (c.upperIsMask) {
            layers().layer(layers().layerCount() - 1).mask = true;
            // The top layer becomes the mask, and the layer below it is made current, so cutting
            // it must take the mask as well.
            layers().setCurrentLayer(layers().layerCount() - 2);
        }
        focus(&view());
        press(Qt::Key_X);
        EXPECT_EQ(layers().layerCount(), c.layersAfter);
        // With only the background, the whole page is copied and kept. Otherwise the 40 × 30
        // picture layer is copied.
        EXPECT_EQ(ClipboardRawImage().size(), c.copied);
        EXPECT_EQ(layers().currentLayer(), 0);
    }
}

TEST_F(EditorClipboardUiTest, DeletingTheOnlyPageLeavesNothingShown)
{
    const struct
    {
        Prompter::Answer answer;
        int pagesAfter;
    } cases[] = {{Prompter::Answer::No, 1}, {Prompter::Answer::Yes, 0}};
    TFaxEditForm& editor = openPage();
    // The first answer, No, keeps the page. The second, Yes, deletes it. Both delete attempts must
    // show the same question.
    for (const auto& c : cases) {
        host.prompts.clear();
        host.prompts.queue(c.answer);
        focus(editor.imvDoc());
        press(Qt::Key_Delete, Qt::NoModifier);
        ASSERT_EQ(host.prompts.texts(), QStringList({QStringLiteral("Delete Selected Images?")}));
        EXPECT_EQ(editor.pages().count(), c.pagesAfter);
    }
    // With no pages, no page is current and both lists are empty. The stack still holds a single 1
    // × 1 layer.
    EXPECT_EQ(editor.currentPage(), -1);
    EXPECT_EQ(editor.imvDoc()->model()->rowCount(), 0);
    EXPECT_EQ(editor.imvLayers()->model()->rowCount(), 0) << "no layer listed";
    EXPECT_EQ(layers().layerCount(), 1);
    EXPECT_EQ(layers().layer(0).size(), QSize(1, 1));
}

TEST_F(EditorClipboardUiTest, DeletingSelectedPagesTakesThemAll)
{
    const QString path = spoolPath(QStringLiteral("pages.tif"));
    WriteTestTiff(path, {{WhiteMono(kPageSize), COMPRESSION_CCITTFAX4, 200, 0},
                         {WhiteMono(QSize(300, 200)), COMPRESSION_CCITTFAX4, 200, 0},
                         {WhiteMono(QSize(400, 100)), COMPRESSION_CCITTFAX4, 200, 0}});
    TFaxEditForm& editor = openEditor(path);
    ThumbnailList& list = *editor.imvDoc();
    // Pages 0 and 2 are selected together, so one delete must remove both and leave the 300 × 200
    // page.
    list.selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select);
    list.selectionModel()->select(list.model()->index(2, 0), QItemSelectionModel::Select);
    host.prompts.queue(Prompter::Answer::Yes);
    focus(&list);
    press(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_EQ(editor.pages().count(), 1);
    EXPECT_EQ(editor.pages().page(0).image().size(), QSize(300, 200));
    EXPECT_EQ(editor.currentPage(), 0) << "the remaining page opens";
    EXPECT_EQ(layers().layer(0).size(), QSize(300, 200));
}

// --- Undo -----------------------------------------------------------------------------

TEST_F(EditorClipboardUiTest, UndoBringsBackTheOneSnapshot)
{
    openPage();
    const QRectF drawn(100, 100, 100, 60);
    drawBox(drawn);
    // Select object is in force after drawing: drag the box away.
    drag(at({150, 130}), at({350, 330}));
    ASSERT_NE(objectRect(0), drawn);
    focus(&view());
    press(Qt::Key_Z);
    EXPECT_EQ(objectRect(0), drawn) << "back where it was drawn";
    // A click with no movement takes a new snapshot. The two undos after it bring back only that
    // one snapshot, so the box stays where it was drawn.
    drag(at({150, 130}), at({150, 130})); // a click: a new snapshot, nothing moves
    press(Qt::Key_Z);
    press(Qt::Key_Z);
    EXPECT_EQ(layers().objectCount(), 1);
    EXPECT_EQ(objectRect(0), drawn) << "a second Undo changes nothing";
}

TEST_F(EditorClipboardUiTest, UndoAfterDeletingThreeBringsBackTheLastRemoved)
{
    openPage();
    const QRectF boxes[] = {{100, 100, 50, 50}, {200, 100, 50, 50}, {300, 100, 50, 50}};
    for (const QRectF& box : boxes)
        drawBox(box);
    focus(&view());
    press(Qt::Key_A);
    ASSERT_EQ(view().selectedObjects().size(), 3u);
    // All three boxes are deleted at once. Undo brings back only the last one, and a second undo
    // adds nothing.
    press(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_EQ(layers().objectCount(), 0);
    press(Qt::Key_Z);
    ASSERT_EQ(layers().objectCount(), 1);
    EXPECT_EQ(objectRect(0), boxes[2]);
    press(Qt::Key_Z);
    EXPECT_EQ(layers().objectCount(), 1);
}

TEST_F(EditorClipboardUiTest, CutAndPasteOfObjectsUndoAsOneStep)
{
    openPage();
    drawBox(QRectF(100, 100, 50, 50));
    drawBox(QRectF(200, 100, 50, 50));
    focus(&view());
    press(Qt::Key_A);
    press(Qt::Key_X);
    ASSERT_EQ(layers().objectCount(), 0);
    // Cutting two objects undoes as one step, and so does pasting two.
    press(Qt::Key_Z);
    EXPECT_EQ(layers().objectCount(), 2) << "both cut objects come back";
    press(Qt::Key_V);
    EXPECT_EQ(layers().objectCount(), 4);
    press(Qt::Key_Z);
    EXPECT_EQ(layers().objectCount(), 2);
}

TEST_F(EditorClipboardUiTest, SelectAllInLayerModeSelectsEveryObject)
{
    openPage();
    drawBox(QRectF(100, 100, 50, 50));
    drawBox(QRectF(200, 100, 50, 50));
    // Layer mode clears the object selection, yet Ctrl+A still selects every object.
    action("acSelLayers")->trigger();
    ASSERT_TRUE(view().selectedObjects().empty());
    focus(&view());
    press(Qt::Key_A);
    EXPECT_EQ(view().selectedObjects().size(), 2u);
}

TEST_F(EditorClipboardUiTest, DeleteInLayerModeRemovesTheCurrentLayerButNeverThePage)
{
    openPage();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    form->PasteAsNewLayer(picture);
    form->PasteAsNewLayer(picture);
    ASSERT_EQ(layers().layerCount(), 3);
    const struct
    {
        QWidget* focusOn;
        int layersAfter;
    } cases[] = {{form->imvLayers(), 2}, {&view(), 1}, {&view(), 1}};
    for (const auto& c : cases) {
        focus(c.focusOn);
        press(Qt::Key_Delete, Qt::NoModifier);
        EXPECT_EQ(layers().layerCount(), c.layersAfter);
        EXPECT_EQ(form->imvLayers()->model()->rowCount(), c.layersAfter);
    }
    EXPECT_TRUE(host.prompts.shown().empty()) << "no question for layers";
}

// --- Paste with an area tool and no bitmap ----------------------------------------------

TEST_F(EditorClipboardUiTest, AVectorPictureFillsTheSelectedArea)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                           "<rect width='10' height='10' fill='#0000ff'/></svg>";
    openPage();
    action("acSelRectangle")->trigger();
    // The SVG is 10 × 10 and is stretched over the selected area from 100,100 to 300,200.
    drag(at({100, 100}), at({300, 200}));
    SetClipboard({{QStringLiteral("image/svg+xml"), svg}});
    focus(&view());
    press(Qt::Key_V);
    EXPECT_EQ(layers().layerCount(), 1) << "drawn into the page, no new layer";
    const QImage& page = layers().layer(0).image;
    EXPECT_EQ(page.pixel(200, 150), qRgb(0, 0, 255)) << "stretched over the whole area";
    EXPECT_EQ(page.pixel(295, 195), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(310, 150), qRgb(255, 255, 255)) << "nothing outside it";

    // No area: the picture comes as a new layer at its own size.
    drag(at({400, 400}), at({400, 400}));
    ASSERT_TRUE(view().areaSelection().isEmpty());
    press(Qt::Key_V);
    ASSERT_EQ(layers().layerCount(), 2);
    EXPECT_EQ(layers().layer(1).size(), QSize(10, 10));
    EXPECT_EQ(layers().layer(1).transparency, 127);
}

TEST_F(EditorClipboardUiTest, WithNoPictureAnAreaToolPastesObjectsOrNothing)
{
    openPage();
    drawBox(QRectF(100, 100, 50, 50));
    focus(&view());
    press(Qt::Key_A);
    press(Qt::Key_C);
    view().clearObjectSelection();
    // The rectangle tool is active but no area is selected and the clipboard holds no picture, so
    // the copied box is pasted as an object.
    action("acSelRectangle")->trigger();
    focus(&view());
    press(Qt::Key_V);
    EXPECT_EQ(layers().objectCount(), 2) << "the copied objects";
    EXPECT_EQ(layers().layerCount(), 1);

    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    // Plain text gives neither an object nor a blank layer.
    press(Qt::Key_V);
    EXPECT_EQ(layers().objectCount(), 2);
    EXPECT_EQ(layers().layerCount(), 1) << "no blank layer";
}

// --- A busy clipboard ----------------------------------------------------------------------

TEST(ClipboardAccessTest, ABusyClipboardIsTriedTenTimes)
{
    const struct
    {
        int freeAtAttempt; // 0: never
        bool opened;
        int attempts;
    } cases[] = {{1, true, 1}, {10, true, 10}, {0, false, 10}};
    for (const auto& c : cases) {
        int attempts = 0;
        const bool opened = ClipboardAccess::retry([&] { return ++attempts == c.freeAtAttempt; });
        EXPECT_EQ(opened, c.opened) << c.freeAtAttempt;
        EXPECT_EQ(attempts, c.attempts) << c.freeAtAttempt;
    }
}
