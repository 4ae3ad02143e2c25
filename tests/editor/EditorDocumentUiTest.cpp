// The editor window's life with a document: taking the incoming file over,
// the start-up load, new documents, unreadable input, saving, and the fax
// image of a sent fax.
#include "tests/editor/EditorSupportUiTest.h"
#include "tests/editor/FileDialogAnswer.h"

#include "document/core/DocumentIntake.h"
#include "document/core/DocumentReaders.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/PageThumbnailModel.h"
#include "editor/ui/PageView.h"
#include "editor/ui/ThumbnailList.h"
#include "page/core/PageList.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace editorui;

// Adds nothing to EditorWindowTest. It gives these tests their own suite name while they use its
// openEditor, closeEditor, spoolPath, userPath and host.
class EditorDocumentUiTest : public EditorWindowTest
{
};

TEST_F(EditorDocumentUiTest, OpensEveryPageOfAMixedTiffCaptionedAndFirstPageFitted)
{
    // The file sits in the temporary folder, so the window treats it as its own.
    const QString path = spoolPath(QStringLiteral("scan.tif"));
    WriteTestTiff(path, MixedDocument());

    TFaxEditForm& editor = openEditor(path);

    // This is an ASSERT so that the caption loop and the page(2) lookup below never run on a
    // shorter list.
    ASSERT_EQ(editor.pages().count(), 4);
    EXPECT_EQ(editor.pages().page(0).image().format(), QImage::Format_Mono);
    EXPECT_EQ(editor.pages().page(2).image().size(), QSize(320, 240));
    const QStringList expected = {"Page 1", "Page 2", "Page 3", "Page 4"};
    QStringList captions;
    for (int i = 0; i < editor.pages().count(); ++i)
        captions << editor.pageThumbnails().caption(i);
    EXPECT_EQ(captions, expected);
    // The number box shows the file's base name in parentheses: "scan.tif" gives "(scan)".
    EXPECT_EQ(editor.cbFaxNumber()->currentText(), QStringLiteral("(scan)"));
    EXPECT_EQ(editor.currentPage(), 0);
    EXPECT_EQ(editor.imvDoc()->currentRow(), 0);
    EXPECT_TRUE(editor.isMaximized());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Quillon"));

    // Page 1 is in the view, fitted: the whole page is visible at the zoom
    // the track bar shows.
    const PageView& view = *editor.ImageEnView1();
    // A single layer means only the page image is in the view, with no edits over it; 400x560 is
    // the first page of MixedDocument.
    EXPECT_EQ(view.layers().layerCount(), 1);
    EXPECT_EQ(view.layers().layer(0).image.size(), QSize(400, 560));
    EXPECT_EQ(view.dpiX(), 200);
    const auto* zoom = editor.findChild<QSlider*>(QStringLiteral("TrackBar2"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->value(), static_cast<int>(view.zoom()));
    // The fit zoom is cut to the slider's 5–500 range before it is shown. A fit of 71.4 truncates
    // to 71 and stays 71, while a fit of 3 would show as 5.
    EXPECT_EQ(zoom->value(), qBound(5, static_cast<int>(view.fitZoom()), 500));
    // No prompt was raised, so the load finished without an error or a question.
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorDocumentUiTest, TakesOverItsOwnFilesAndLeavesTheUsersFilesAlone)
{
    struct Case
    {
        const char* label;
        bool inSpool;
        bool expectRenamedAndDeleted;
    };
    // The same TIFF is written either into the temporary folder or into a user folder. Only the
    // first location counts as the program's own file.
    const Case cases[] = {
        {"a file in the temporary folder is ours", true, true},
        {"a file in a folder of the user's stays", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The name has two dots so the caption is seen to drop only the last suffix: "a.b.tif"
        // gives "(a.b)".
        const QString path =
            c.inSpool ? spoolPath(QStringLiteral("a.b.tif")) : userPath(QStringLiteral("a.b.tif"));
        WriteTestTiff(path, {{BilevelPage(64, 64), COMPRESSION_CCITTFAX4, 200}});
        // The bytes are kept so the user case can prove the file was not rewritten.
        const QByteArray original = testfiles::read(path);

        TFaxEditForm& editor = openEditor(path);

        EXPECT_EQ(editor.pages().count(), 1);
        EXPECT_EQ(editor.cbFaxNumber()->currentText(), QStringLiteral("(a.b)"));
        // In both cases the window works on a file whose name starts with "file_" and keeps the
        // "tif" suffix.
        const QFileInfo working(editor.documentFile());
        EXPECT_TRUE(working.fileName().startsWith(QStringLiteral("file_")))
            << editor.documentFile().toStdString();
        EXPECT_EQ(working.suffix(), QStringLiteral("tif"));
        // The own file is renamed within its folder, read, and then removed, so neither name
        // exists while the window is open.
        if (c.expectRenamedAndDeleted) {
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_FALSE(QFileInfo::exists(editor.documentFile()));
            EXPECT_EQ(working.absolutePath(), QFileInfo(path).absolutePath());
        } else {
            // A user's file is left byte for byte as it was.
            EXPECT_EQ(testfiles::read(path), original);
        }
        // The window is closed before the next case so openEditor starts fresh. The remove only
        // matters for the user file, because the temporary one is already gone.
        closeEditor();
        QFile::remove(path);
    }
}

TEST_F(EditorDocumentUiTest, NewDocumentIsOneBlankBilevelPageAndReadsNoFile)
{
    // A file already in the temporary folder must be neither loaded nor deleted by a new document.
    // Its 32x32 page is not the blank page checked below.
    const QString bystander = spoolPath(QStringLiteral("_new_.tif"));
    WriteTestTiff(bystander, {{BilevelPage(32, 32), COMPRESSION_NONE, 200}});

    // An empty path asks for a new document.
    TFaxEditForm& editor = openEditor(QString());

    ASSERT_EQ(editor.pages().count(), 1);
    const QImage& page = editor.pages().page(0).image();
    EXPECT_EQ(page.size(),
              QSize(DocumentIntake::kBlankPageWidth, DocumentIntake::kBlankPageHeight));
    EXPECT_EQ(page.format(), QImage::Format_Mono);
    // Sampling at (100,100) relies on the blank page being larger than 100 pixels in each
    // direction.
    EXPECT_EQ(page.pixelColor(100, 100), QColor(Qt::white));
    EXPECT_TRUE(editor.cbFaxNumber()->currentText().isEmpty());
    // A new document still gets a working file name, which saving and sending later use.
    EXPECT_FALSE(editor.documentFile().isEmpty());
    EXPECT_EQ(editor.currentPage(), 0);
    EXPECT_EQ(editor.ImageEnView1()->layers().layer(0).image.size(), page.size());
    EXPECT_TRUE(QFileInfo::exists(bystander));
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorDocumentUiTest, DamagedInputNamesTheFileAndOpensNoHalfDocument)
{
    const QString path = spoolPath(QStringLiteral("broken.tif"));
    WriteTestTiff(path, MixedDocument());
    QByteArray bytes = testfiles::read(path);
    // Keep the header and the first directory's start, lose the rest.
    bytes.truncate(bytes.size() / 3);
    testfiles::write(path, bytes);

    TFaxEditForm& editor = openEditor(path);

    // None of the pages read before the failure are kept.
    EXPECT_EQ(editor.pages().count(), 0);
    ASSERT_EQ(host.prompts.shown().size(), 1u);
    EXPECT_EQ(host.prompts.shown()[0].icon, Prompter::Icon::Error);
    // The working file is the one that was read; it stays on disk.
    EXPECT_TRUE(host.prompts.shown()[0].text.contains(QFileInfo(editor.documentFile()).fileName()))
        << host.prompts.shown()[0].text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(editor.documentFile()));
    EXPECT_TRUE(editor.ImageEnView1()->isEmpty());
    // -1 means no page is current, which matches the empty view.
    EXPECT_EQ(editor.currentPage(), -1);

    // Pages handed to this window later open when the user chooses them.
    editor.pages().append(DocumentIntake::BlankPage());
    editor.imvDoc()->selectRow(0);
    editor.imvDocImageSelect(0);
    EXPECT_EQ(editor.currentPage(), 0);
    EXPECT_FALSE(editor.ImageEnView1()->isEmpty());
}

TEST_F(EditorDocumentUiTest, SaveWritesAGroup4TiffOfEveryPageWhateverTheExtension)
{
    const QString path = spoolPath(QStringLiteral("scan.tif"));
    WriteTestTiff(path, MixedDocument());
    TFaxEditForm& editor = openEditor(path);
    // The ".png" name checks that the format depends on the save command, not on the extension.
    const QString target = userPath(QStringLiteral("saved.png"));
    int asked = 0;
    // The chooser counts its calls, so the test sees that the user is asked exactly once.
    editor.setSaveFileNameChooser([&](QWidget*) {
        ++asked;
        return target;
    });

    editor.action(QStringLiteral("acFileSave"))->trigger();

    EXPECT_EQ(asked, 1);
    // The reader is picked by a ".tif" name because readerFor chooses by extension, and the
    // target's ".png" would pick a different reader.
    Result<std::vector<Page>> back =
        DocumentReaders::readerFor(QStringLiteral("x.tif"))->read(target);
    ASSERT_TRUE(back.ok()) << back.status().text().toStdString();
    ASSERT_EQ(back.value().size(), 4u);
    for (const Page& page : back.value()) {
        // Every page comes back bilevel Group 4, including the grey and colour pages of
        // MixedDocument.
        EXPECT_EQ(page.parameters().compression, PageParameters::kCompressionCcittG4);
        EXPECT_TRUE(page.parameters().isBilevel());
    }
    // Converting the pages keeps their sizes: the third page is still 320x240.
    EXPECT_EQ(back.value()[2].image().size(), QSize(320, 240));
    // The document keeps its pages as they were.
    EXPECT_EQ(editor.pages().page(1).image().format(), QImage::Format_Grayscale8);
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorDocumentUiTest, SaveCancelledOrFailingWritesNothingAndSaysWhy)
{
    TFaxEditForm& editor = openEditor(QString());

    // An empty name stands for Cancel: no file is written and no message is shown.
    editor.setSaveFileNameChooser([](QWidget*) { return QString(); });
    editor.action(QStringLiteral("acFileSave"))->trigger();
    EXPECT_TRUE(host.prompts.shown().empty());

    // The folder does not exist and the save does not create it, so the write fails.
    const QString impossible = userPath(QStringLiteral("missing-folder/out.tif"));
    editor.setSaveFileNameChooser([&](QWidget*) { return impossible; });
    editor.action(QStringLiteral("acFileSave"))->trigger();
    ASSERT_EQ(host.prompts.shown().size(), 1u);
    EXPECT_EQ(host.prompts.shown()[0].icon, Prompter::Icon::Error);
    // The error names the file the user chose.
    EXPECT_TRUE(host.prompts.shown()[0].text.contains(QStringLiteral("out.tif")))
        << host.prompts.shown()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(impossible));
}

TEST_F(EditorDocumentUiTest, SaveOfAnEmptyDocumentDoesNothing)
{
    const QString path = spoolPath(QStringLiteral("broken.tif"));
    // Unreadable content leaves the document with zero pages.
    testfiles::write(path, QByteArray("not a tiff at all"));
    TFaxEditForm& editor = openEditor(path);
    // This clears the load error so that only prompts from the save are counted.
    host.prompts.clear();
    int asked = 0;
    editor.setSaveFileNameChooser([&](QWidget*) {
        ++asked;
        return userPath(QStringLiteral("never.tif"));
    });

    editor.action(QStringLiteral("acFileSave"))->trigger();

    // With no pages there is nothing to save, so the user is never asked for a name.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorDocumentUiTest, ASentFaxImageIsDeletedWithTheWindowAnUnsentOneStays)
{
    for (const bool sent : {true, false}) {
        SCOPED_TRACE(sent ? "sent" : "not sent");
        TFaxEditForm& editor = openEditor(QString());
        const QString faxImage = userPath(QStringLiteral("fax.tif"));
        // The content is not a real image; only whether the file exists is checked after closing.
        testfiles::write(faxImage, QByteArray("fax image"));
        editor.setDocumentFile(faxImage);
        editor.setSent(sent);

        closeEditor();

        // form becoming null shows the window was destroyed, not merely hidden.
        EXPECT_TRUE(form.isNull());
        // The image is removed only when the fax was sent.
        EXPECT_EQ(QFileInfo::exists(faxImage), !sent);
        QFile::remove(faxImage);
    }
}

TEST_F(EditorDocumentUiTest, ClosingWritesTheDrawingDefaultsBackAndAsksNothing)
{
    // These are the settings the window reads when it opens.
    host.settings.PenStyle = 2;
    host.settings.BrushStyle = 6;
    host.settings.PenColor = 0x00123456;
    host.settings.FontName = QStringLiteral("Courier");
    host.settings.FontSize = 17;
    openEditor(QString());
    // Changing them while the window is open shows that closing writes the window's own values
    // back, rather than leaving the settings untouched.
    host.settings.PenStyle = 0;
    host.settings.BrushStyle = 0;
    host.settings.PenColor = 0;
    host.settings.FontSize = 0;

    closeEditor();

    EXPECT_EQ(host.settings.PenStyle, 2);
    EXPECT_EQ(host.settings.BrushStyle, 6);
    EXPECT_EQ(host.settings.PenColor, 0x00123456u);
    // BrushColor was not set by this test; closing writes 0x00800000 for it.
    EXPECT_EQ(host.settings.BrushColor, 0x00800000u);
    EXPECT_EQ(host.settings.FontSize, 17);
    EXPECT_TRUE(host.prompts.shown().empty());
    // The values go into host.settings, but no save of the settings is requested.
    EXPECT_EQ(host.settingsSaves, 0);
}

TEST_F(EditorDocumentUiTest, SendFaxChecksTheNumberAndThePagesBeforeWritingAnything)
{
    struct Case
    {
        const char* label;
        bool brokenDocument;
        const char* number;
        const char* message;
    };
    // Each case fails exactly one check. The first has a good document but text with no leading
    // digits; the second has a valid number but an unreadable document.
    const Case cases[] = {
        {"a text without a leading number", false, "(scan)", "Please full phone number!"},
        {"a document without pages", true, "123456 (My Favorite Client)", "No pages to send!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = spoolPath(QStringLiteral("scan.tif"));
        if (c.brokenDocument)
            testfiles::write(path, QByteArray("not a tiff"));
        else
            WriteTestTiff(path, {{BilevelPage(64, 64), COMPRESSION_CCITTFAX4, 200}});
        TFaxEditForm& editor = openEditor(path);
        // This drops the load error from the broken case so only the send's prompt is counted.
        host.prompts.clear();
        editor.cbFaxNumber()->setEditText(QString::fromLatin1(c.number));
        const QString before = editor.documentFile();

        editor.action(QStringLiteral("acSendFax"))->trigger();

        ASSERT_EQ(host.prompts.shown().size(), 1u);
        EXPECT_EQ(host.prompts.shown()[0].icon, Prompter::Icon::Error);
        EXPECT_EQ(host.prompts.shown()[0].text, QString::fromLatin1(c.message));
        // A failed check leaves the working file unchanged, keeps the window open and leaves
        // sent() false.
        EXPECT_EQ(editor.documentFile(), before);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_FALSE(editor.sent());
        closeEditor();
        QFile::remove(path);
    }
}

TEST_F(EditorDocumentUiTest, SendFaxWritesTheFaxImageBesideTheWorkingFile)
{
    // A relay value no relay answers to: the command ends after the fax
    // image, with the window still open.
    host.settings.EMailSendMethod = 9;
    const QString path = spoolPath(QStringLiteral("letter.bmp"));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(path, "BMP"));
    TFaxEditForm& editor = openEditor(path);
    editor.cbFaxNumber()->setEditText(QStringLiteral("123456 (letter)"));
    // The working file is captured before the send so its base name can be compared afterwards.
    const QFileInfo working(editor.documentFile());

    editor.action(QStringLiteral("acSendFax"))->trigger();

    EXPECT_TRUE(host.prompts.shown().empty());
    // The fax image keeps the working file's base name and changes only the suffix: a BMP working
    // file becomes a ".tif".
    EXPECT_EQ(QFileInfo(editor.documentFile()).completeBaseName(), working.completeBaseName());
    EXPECT_EQ(QFileInfo(editor.documentFile()).suffix(), QStringLiteral("tif"));
    // DocumentReaders::read picks the reader from the name, so this also checks that the suffix
    // matches the content.
    Result<std::vector<Page>> faxImage = DocumentReaders::read(editor.documentFile());
    ASSERT_TRUE(faxImage.ok()) << faxImage.status().text().toStdString();
    EXPECT_EQ(faxImage.value().size(), 1u);
    EXPECT_EQ(faxImage.value()[0].parameters().compression, PageParameters::kCompressionCcittG4);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(editor.sent());
}

TEST_F(EditorDocumentUiTest, SaveDialogStartsBesideTheUsersDocumentElseInDocuments)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    struct Case
    {
        const char* label;
        QString document; // empty for a new document
        QString expectedFolder;
    };
    // Only a document in a user folder starts the dialog in that folder. A file in the temporary
    // folder and a new document both start in the standard Documents folder.
    const Case cases[] = {
        {"a document of the user's", userPath(QStringLiteral("letters/letter.tif")),
         QFileInfo(userPath(QStringLiteral("letters"))).absoluteFilePath()},
        {"a printed document in the temporary folder", spoolPath(QStringLiteral("job.tif")),
         documents},
        {"a new document", QString(), documents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.document.isEmpty())
            WriteTestTiff(c.document, {{BilevelPage(64, 64), COMPRESSION_CCITTFAX4, 200}});
        TFaxEditForm& editor = openEditor(c.document);
        QString startedIn;
        // The stub records the folder it is offered and returns an empty name, as Cancel would, so
        // nothing is written.
        editor.setSaveDialog([&startedIn](QWidget*, const QString& folder) {
            startedIn = folder;
            return QString();
        });

        editor.action(QStringLiteral("acFileSave"))->trigger();

        EXPECT_EQ(startedIn, c.expectedFolder);
        closeEditor();
    }
}

TEST_F(EditorDocumentUiTest, ANameTypedWithoutExtensionIsSavedWithTif)
{
    struct Case
    {
        const char* typed;
        const char* written;
    };
    // ".tif" is added only when the typed name has no suffix. A trailing dot counts as none, a dot
    // in a folder name ("v1.2") is ignored, and any existing suffix is kept in its own case.
    const Case cases[] = {
        {"saved fax", "saved fax.tif"},     {"saved fax.", "saved fax.tif"},
        {"v1.2/letter", "v1.2/letter.tif"}, {"letter.png", "letter.png"},
        {"letter.TIF", "letter.TIF"},       {"letter.fax", "letter.fax"},
    };
    TFaxEditForm& editor = openEditor(QString());
    // The subfolder must exist, or the "v1.2/letter" save would fail with an error prompt.
    ASSERT_TRUE(QDir().mkpath(userPath(QStringLiteral("v1.2"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = userPath(QString::fromUtf8(c.typed));
        editor.setSaveDialog([&typed](QWidget*, const QString&) { return typed; });

        editor.action(QStringLiteral("acFileSave"))->trigger();

        const QString written = userPath(QString::fromUtf8(c.written));
        EXPECT_TRUE(QFileInfo::exists(written));
        // When a suffix is added, nothing is written under the bare typed name.
        if (written != typed) {
            EXPECT_FALSE(QFileInfo::exists(typed));
        }
        Result<std::vector<Page>> back =
            DocumentReaders::readerFor(QStringLiteral("x.tif"))->read(written);
        ASSERT_TRUE(back.ok()) << back.status().text().toStdString();
        EXPECT_EQ(back.value().size(), 1u);
    }
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorDocumentUiTest, TheSaveDialogItselfStartsInTheFolderAndAddsTif)
{
    const QString document = userPath(QStringLiteral("letters/letter.tif"));
    WriteTestTiff(document, {{BilevelPage(64, 64), COMPRESSION_CCITTFAX4, 200}});
    TFaxEditForm& editor = openEditor(document);
    QString shownFolder;
    // Without a setSaveDialog stub the real dialog runs. FileDialogAnswer answers it with "saved
    // fax" and its callback records the folder the dialog opened in.
    const FileDialogAnswer answer(QStringLiteral("saved fax"), [&](QFileDialog& dialog) {
        shownFolder = dialog.directory().absolutePath();
        return true;
    });

    editor.action(QStringLiteral("acFileSave"))->trigger();

    EXPECT_TRUE(answer.accepted());
    EXPECT_EQ(shownFolder, QFileInfo(document).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(userPath(QStringLiteral("letters/saved fax.tif"))));
    // The real dialog path also adds ".tif", leaving no file under the bare name.
    EXPECT_FALSE(QFileInfo::exists(userPath(QStringLiteral("letters/saved fax"))));
}
