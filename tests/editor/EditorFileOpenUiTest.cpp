// Open: a document file read in place of the window's document, and what
// stays when the file cannot be read or the user changes their mind.
#include "tests/editor/EditorSupportUiTest.h"
#include "tests/editor/FileDialogAnswer.h"

#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/OpenPictureDialog.h"
#include "editor/ui/PageThumbnailModel.h"
#include "editor/ui/PageView.h"
#include "editor/ui/ThumbnailList.h"
#include "page/core/PageList.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>

using namespace editorui;

namespace {
// A layer over the page: the view has edits the page list has not.
void AddLayer(PageView& view)
{
    // The 40x40 black layer at (10,10) sits over the page. The view then has two layers and
    // changes that the page list has not taken yet.
    AddBlackLayer(view, QSize(40, 40), QPoint(10, 10));
}

// Collects the thumbnail captions in page order so they can be compared as one list.
QStringList Captions(TFaxEditForm& editor)
{
    QStringList captions;
    for (int i = 0; i < editor.pages().count(); ++i)
        captions << editor.pageThumbnails().caption(i);
    return captions;
}
} // namespace

// Its tests start from a two-page 64x80 user document. The open dialog is replaced by a stub that
// records the filter it was offered and how many times it was called.
class EditorFileOpenUiTest : public EditorWindowTest
{
protected:
    // A window on a two-page document of the user's, with the open dialog
    // answering `chosen`.
    TFaxEditForm& openTwoPageDocument(const QString& chosen)
    {
        const QString path = userPath(QStringLiteral("first.tif"));
        WriteTestTiff(path, {{BilevelPage(64, 80), COMPRESSION_CCITTFAX4, 200},
                             {BilevelPage(64, 80), COMPRESSION_CCITTFAX4, 200}});
        TFaxEditForm& editor = openEditor(path);
        // chosen is captured by value because the caller's string may not outlive the editor.
        editor.setOpenDialog([this, chosen](QWidget*, const QString& filter) {
            offeredFilter = filter;
            ++dialogs;
            return chosen;
        });
        return editor;
    }

    QString offeredFilter;
    int dialogs = 0;
};

TEST_F(EditorFileOpenUiTest, OpenReplacesEveryPageAndKeepsTheWorkingFileAndNumber)
{
    const QString chosen = userPath(QStringLiteral("four.tif"));
    WriteTestTiff(chosen, MixedDocument());
    const QByteArray original = testfiles::read(chosen);
    TFaxEditForm& editor = openTwoPageDocument(chosen);
    // Page 2 is made current first, so resetting to page 0 after the open is visible.
    editor.imvDoc()->selectRow(1);
    editor.imvDocImageSelect(1);
    editor.cbFaxNumber()->setEditText(QStringLiteral("123456 (typed)"));
    const QString workingFile = editor.documentFile();

    editor.action(QStringLiteral("acFileOpen"))->trigger();

    EXPECT_EQ(dialogs, 1);
    // The filter must offer both TIFF and G3 fax files.
    EXPECT_TRUE(offeredFilter.contains(QStringLiteral("*.tif"))) << offeredFilter.toStdString();
    EXPECT_TRUE(offeredFilter.contains(QStringLiteral("*.g3f"))) << offeredFilter.toStdString();
    ASSERT_EQ(editor.pages().count(), 4);
    EXPECT_EQ(Captions(editor), QStringList({"Page 1", "Page 2", "Page 3", "Page 4"}));
    EXPECT_EQ(editor.currentPage(), 0);
    EXPECT_EQ(editor.imvDoc()->currentRow(), 0);
    const PageView& view = *editor.ImageEnView1();
    EXPECT_EQ(view.layers().layerCount(), 1);
    EXPECT_EQ(view.layers().layer(0).image.size(), QSize(400, 560));
    // Opening clears any layers over the old page, leaving only the new first page.
    EXPECT_FALSE(view.layers().hasChanges());
    // The working file and the typed number belong to the window, not the opened file, so both
    // survive.
    EXPECT_EQ(editor.documentFile(), workingFile);
    EXPECT_EQ(editor.cbFaxNumber()->currentText(), QStringLiteral("123456 (typed)"));
    // The opened file is only read.
    EXPECT_EQ(testfiles::read(chosen), original);
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorFileOpenUiTest, WhatStaysWhenOpenDoesNotGoThrough)
{
    struct Case
    {
        const char* label;
        const char* chosen;      // file name in the user's folder; empty for Cancel
        QByteArray content;      // written as it is; empty for a good TIFF
        bool withEdits;          // the open page has a layer not yet committed
        Prompter::Answer answer; // to "Apply page change?"
        const char* message;     // error text part; empty for none
        bool replaced;
    };
    // replaced means the one-page 30x30 grey TIFF took the place of the two 64x80 pages. In every
    // other case the old document and its layer stay.
    const Case cases[] = {
        {"the dialog cancelled", "", {}, true, Prompter::Answer::Yes, "", false},
        {"a damaged file", "broken.tif", "II*\0garbage", true, Prompter::Answer::Yes, "broken.tif",
         false},
        {"a kind no reader takes", "pages.dcx", "whatever", false, Prompter::Answer::Yes,
         "pages.dcx", false},
        {"a picture that is none", "photo.png", "not a png", false, Prompter::Answer::Yes,
         "photo.png", false},
        {"Cancel at the question", "good.tif", {}, true, Prompter::Answer::Cancel, "", false},
        {"No at the question", "good.tif", {}, true, Prompter::Answer::No, "", true},
        {"no edits, no question", "good.tif", {}, false, Prompter::Answer::Cancel, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty name makes the dialog stub return an empty string, which stands for Cancel.
        const QString chosen = *c.chosen ? userPath(QString::fromUtf8(c.chosen)) : QString();
        if (!chosen.isEmpty() && c.content.isEmpty())
            WriteTestTiff(chosen, {{GreyPage(30, 30), COMPRESSION_NONE, 100}});
        else if (!chosen.isEmpty())
            testfiles::write(chosen, c.content);
        TFaxEditForm& editor = openTwoPageDocument(chosen);
        if (c.withEdits)
            AddLayer(*editor.ImageEnView1());
        host.prompts.clear();
        // The answer is queued even where no question comes; it then goes unused.
        host.prompts.queue(c.answer);

        editor.action(QStringLiteral("acFileOpen"))->trigger();

        const auto& shown = host.prompts.shown();
        // The damaged-file case has edits but shows only the error. The file is read before "Apply
        // page change?" is asked, so a failed read never reaches the question.
        if (*c.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].icon, Prompter::Icon::Error);
            EXPECT_TRUE(shown[0].text.contains(QLatin1String(c.message)))
                << shown[0].text.toStdString();
        } else if (c.withEdits && !chosen.isEmpty()) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, QStringLiteral("Apply page change?"));
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(editor.pages().count(), c.replaced ? 1 : 2);
        const PageView& view = *editor.ImageEnView1();
        // Edits survive only when the open did not go through, as with Cancel or a failure. "No"
        // drops them and opens the file.
        const bool editsKept = c.withEdits && !c.replaced;
        EXPECT_EQ(view.layers().layerCount(), editsKept ? 2 : 1);
        // Layer 0 is the current page image, so its size shows which document is in the view.
        EXPECT_EQ(view.layers().layer(0).image.size(), c.replaced ? QSize(30, 30) : QSize(64, 80));
        if (!chosen.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(chosen));
        }
        closeEditor();
        if (!chosen.isEmpty())
            QFile::remove(chosen);
    }
}

TEST_F(EditorFileOpenUiTest, TheOpenDialogItselfOffersTheDocumentKinds)
{
    const QString chosen = userPath(QStringLiteral("picked.tif"));
    WriteTestTiff(chosen, MixedDocument());
    TFaxEditForm& editor = openEditor(QString());
    QStringList filters;
    bool withPreview = false;
    // With no setOpenDialog stub the real dialog runs, and FileDialogAnswer picks the file.
    const FileDialogAnswer answer(chosen, [&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        // The dialog must be the OpenPictureDialog subclass, not a plain QFileDialog.
        withPreview = qobject_cast<OpenPictureDialog*>(&dialog) != nullptr;
        return true;
    });

    editor.action(QStringLiteral("acFileOpen"))->trigger();

    EXPECT_TRUE(answer.accepted());
    EXPECT_TRUE(withPreview);
    // There are exactly two filters: the document kinds first and "All files (*)" last.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.tiff"))) << filters[0].toStdString();
    EXPECT_EQ(filters[1], QStringLiteral("All files (*)"));
    EXPECT_EQ(editor.pages().count(), 4);
}
