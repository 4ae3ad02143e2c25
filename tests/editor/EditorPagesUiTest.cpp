// Moving between pages: committing or dropping the view's edits after the
// question, Apply, and which page the list and the view show.
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/ui/PageView.h"
#include "editor/ui/ThumbnailList.h"
#include "page/core/PageList.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

using namespace editorui;

namespace {
// The black layer covers page pixels 100 to 149 across and 300 to 349 down, placed the same way in
// every test so one probe point can tell whether the edit reached a page.
const QPoint kLayerPosition(100, 300);
const QSize kLayerSize(50, 50);

// A grey value under 128 counts as black; QImage::pixel gives an RGB value for 1-bit and 32-bit
// pages alike, so the same probe works on a Format_Mono page and on a Format_RGB32 one.
bool IsBlackAt(const QImage& image, const QPoint& point)
{
    return qGray(image.pixel(point)) < 128;
}

// What the user does to go one thumbnail down in the page list.
void PressDown(ThumbnailList& list)
{
    // The key goes to the list as an event, so the move takes the user's path, the one that asks
    // the question; selecting a row from program code does not ask (see
    // TheOpenPageAndSelectionsFromProgramCodeRunNoPageChange).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&list, &press);
}

// (100 + 20, 300 + 20) = (120, 320), well inside the 50 by 50 square, so a small shift in
// placement does not change the result.
const QPoint kInsideLayer = kLayerPosition + QPoint(20, 20);
} // namespace

class EditorPagesUiTest : public EditorWindowTest
{
protected:
    // Writes the document anew on each call, so a loop that closes the editor at the end of a
    // round opens the same untouched pages in the next.
    TFaxEditForm& openMixedDocument()
    {
        const QString path = spoolPath(QStringLiteral("pages.tif"));
        WriteTestTiff(path, MixedDocument());
        return openEditor(path);
    }
};

TEST_F(EditorPagesUiTest, ChoosingAnotherPageWithoutEditsAsksNothing)
{
    TFaxEditForm& editor = openMixedDocument();

    // One step down from page 0 selects page 1.
    PressDown(*editor.imvDoc());

    EXPECT_TRUE(host.prompts.shown().empty());
    EXPECT_EQ(editor.currentPage(), 1);
    // The view's only layer now has page 1's size and resolution, not page 0's 400 by 560, which
    // shows that page 1 was really loaded.
    EXPECT_EQ(editor.ImageEnView1()->layers().layer(0).image.size(), QSize(300, 420));
    EXPECT_EQ(editor.ImageEnView1()->dpiX(), 150);
}

TEST_F(EditorPagesUiTest, TheAnswerToApplyPageChangeDecidesWhatHappensToTheEdits)
{
    // viewLayersAfter is 2 when the page and the black layer are both still in the view, and 1
    // when only the page was loaded.
    struct Case
    {
        const char* label;
        Prompter::Answer answer;
        int pageOpenAfter;
        int viewLayersAfter;
        bool pageZeroHoldsTheEdit;
    };
    const Case cases[] = {
        {"Cancel keeps the old page open with its edits", Prompter::Answer::Cancel, 0, 2, false},
        {"No drops the edits and opens the other page", Prompter::Answer::No, 1, 1, false},
        {"Yes stores the edits and opens the other page", Prompter::Answer::Yes, 1, 1, true},
    };
    // Each round opens its own editor and closes it at the end, so no answer or edit carries over
    // into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFaxEditForm& editor = openMixedDocument();
        AddBlackLayer(*editor.ImageEnView1(), kLayerSize, kLayerPosition);
        // Prompts from opening are dropped so that shown() holds only the question the key press
        // raises.
        host.prompts.clear();
        host.prompts.queue(c.answer);

        PressDown(*editor.imvDoc());

        ASSERT_EQ(host.prompts.shown().size(), 1u);
        EXPECT_EQ(host.prompts.shown()[0].text, QStringLiteral("Apply page change?"));
        EXPECT_EQ(host.prompts.shown()[0].buttons, Prompter::Buttons::YesNoCancel);
        EXPECT_EQ(editor.currentPage(), c.pageOpenAfter);
        // On Cancel the list must go back to row 0 even though the key moved it, so list and view
        // agree on the open page.
        EXPECT_EQ(editor.imvDoc()->currentRow(), c.pageOpenAfter);
        EXPECT_EQ(editor.imvDoc()->selectedRows(), QList<int>{c.pageOpenAfter});
        EXPECT_EQ(editor.ImageEnView1()->layers().layerCount(), c.viewLayersAfter);
        const QImage& pageZero = editor.pages().page(0).image();
        // A committed edit is flattened into the 1-bit page: it stays Format_Mono at its own size
        // and does not take the view's format.
        EXPECT_EQ(pageZero.format(), QImage::Format_Mono);
        EXPECT_EQ(pageZero.size(), QSize(400, 560));
        EXPECT_EQ(IsBlackAt(pageZero, kInsideLayer), c.pageZeroHoldsTheEdit);
        closeEditor();
    }
}

TEST_F(EditorPagesUiTest, ApplyStoresTheEditsInTheOpenPageAndReloadsIt)
{
    // Two steps down open page 2, which is stored as a colour page (Format_RGB32, checked below).
    TFaxEditForm& editor = openMixedDocument();
    PressDown(*editor.imvDoc());
    PressDown(*editor.imvDoc());
    ASSERT_EQ(editor.currentPage(), 2);
    AddBlackLayer(*editor.ImageEnView1(), kLayerSize, kLayerPosition);
    host.prompts.queue(Prompter::Answer::Yes);

    // Apply asks the same question as a page change; Yes stores the layer and reloads the same
    // page.
    editor.action(QStringLiteral("acOperApply"))->trigger();

    ASSERT_EQ(host.prompts.shown().size(), 1u);
    EXPECT_EQ(editor.currentPage(), 2);
    const PageView& view = *editor.ImageEnView1();
    EXPECT_EQ(view.layers().layerCount(), 1);
    // After the reload the view holds only the stored page again, with nothing left to commit.
    EXPECT_FALSE(view.layers().hasChanges());
    const QImage& stored = editor.pages().page(2).image();
    EXPECT_EQ(stored.format(), QImage::Format_RGB32);
    EXPECT_TRUE(IsBlackAt(stored, kInsideLayer));
    EXPECT_TRUE(IsBlackAt(view.layers().layer(0).image, kInsideLayer));
}

TEST_F(EditorPagesUiTest, ApplyWithNoToTheQuestionRestoresTheStoredPage)
{
    TFaxEditForm& editor = openMixedDocument();
    AddBlackLayer(*editor.ImageEnView1(), kLayerSize, kLayerPosition);
    // No drops the layer: the view reloads the stored page and the store keeps its white pixel.
    host.prompts.queue(Prompter::Answer::No);

    editor.action(QStringLiteral("acOperApply"))->trigger();

    EXPECT_EQ(editor.ImageEnView1()->layers().layerCount(), 1);
    EXPECT_FALSE(IsBlackAt(editor.ImageEnView1()->layers().layer(0).image, kInsideLayer));
    EXPECT_FALSE(IsBlackAt(editor.pages().page(0).image(), kInsideLayer));
}

TEST_F(EditorPagesUiTest, ApplyWithAnUnchangedViewReloadsWithoutAsking)
{
    TFaxEditForm& editor = openMixedDocument();

    // With no layer added there is nothing to ask about, and the open page stays page 0.
    editor.action(QStringLiteral("acOperApply"))->trigger();

    EXPECT_TRUE(host.prompts.shown().empty());
    EXPECT_EQ(editor.currentPage(), 0);
}

TEST_F(EditorPagesUiTest, TheOpenPageAndSelectionsFromProgramCodeRunNoPageChange)
{
    TFaxEditForm& editor = openMixedDocument();
    AddBlackLayer(*editor.ImageEnView1(), kLayerSize, kLayerPosition);

    // Neither selecting the page already open nor a row chosen from program code runs a page
    // change: no question, and the black layer is still in the view.
    editor.imvDocImageSelect(0);
    editor.imvDoc()->selectRow(3);

    EXPECT_TRUE(host.prompts.shown().empty());
    EXPECT_EQ(editor.currentPage(), 0);
    EXPECT_EQ(editor.ImageEnView1()->layers().layerCount(), 2);
}

TEST_F(EditorPagesUiTest, ABilevelPageStaysBilevelWhenTheNextPageIsInColour)
{
    TFaxEditForm& editor = openMixedDocument();
    AddBlackLayer(*editor.ImageEnView1(), kLayerSize, kLayerPosition);
    host.prompts.queue(Prompter::Answer::Yes);

    // From page 1 (1-bit) straight to page 3 (colour).
    editor.imvDoc()->selectRow(2);
    // The explicit select of row 2 does run the page change, and with Yes the edit goes into page
    // 0, which keeps its 1-bit format although page 2 is in colour.
    editor.imvDocImageSelect(2);

    EXPECT_EQ(editor.currentPage(), 2);
    EXPECT_EQ(editor.pages().page(0).image().format(), QImage::Format_Mono);
    EXPECT_TRUE(IsBlackAt(editor.pages().page(0).image(), kInsideLayer));
}

TEST_F(EditorPagesUiTest, SaveCommitsTheOpenPageFirstAndCancelSavesNothing)
{
    TFaxEditForm& editor = openMixedDocument();
    AddBlackLayer(*editor.ImageEnView1(), kLayerSize, kLayerPosition);
    int asked = 0;
    // Counts how often a file name is asked for; a name asked for means saving went past the page
    // question.
    editor.setSaveFileNameChooser([&](QWidget*) {
        ++asked;
        return userPath(QStringLiteral("out.tif"));
    });

    // Cancel to the page question stops the save before any name is asked, and the edit stays in
    // the view.
    host.prompts.queue(Prompter::Answer::Cancel);
    editor.action(QStringLiteral("acFileSave"))->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(editor.ImageEnView1()->layers().layerCount(), 2);

    // Yes commits the edit to page 0 first, then asks for the name and writes the file.
    host.prompts.queue(Prompter::Answer::Yes);
    editor.action(QStringLiteral("acFileSave"))->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(editor.ImageEnView1()->layers().layerCount(), 1);
    EXPECT_TRUE(IsBlackAt(editor.pages().page(0).image(), kInsideLayer));
    EXPECT_TRUE(QFileInfo::exists(userPath(QStringLiteral("out.tif"))));
}
