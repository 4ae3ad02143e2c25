// The Print command and the paper copy after a send, from the editor window
// through the real page painting into a PDF file; the print dialog answers
// at once, or is the real preview dialog driven like a user would.
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/PageView.h"
#include "fax/core/FaxImage.h"
#include "page/core/PageList.h"
#include "send/ui/DocumentPrinter.h"
#include "send/ui/SendFaxCommand.h"
#include "tests/send/PrintTestSupport.h"
#include "tests/send/SmtpTestServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

using namespace editorui;
using printtest::ExpectTwoPagePrintout;

namespace {
// A black square over a white part of the fax page, below its square.
void AddBlackLayer(PageView& view)
{
    // Forwards to the three-argument helper with a fixed 60 by 60 square at (50, 400), so every
    // test here puts its edit in the same place.
    editorui::AddBlackLayer(view, QSize(60, 60), QPoint(50, 400));
}
} // namespace

class EditorPrintUiTest : public EditorWindowTest
{
protected:
    // Opens the two-page document with one printer listed and a dialog that
    // answers as told.
    TFaxEditForm& openDocument(AnsweringPrintDialog::Options answer)
    {
        const QString path = spoolPath(QStringLiteral("print.tif"));
        // EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning void
        // and this helper returns the editor.
        EXPECT_TRUE(WriteFaxImage(printtest::TwoPageDocument(), path).ok());
        TFaxEditForm& editor = openEditor(path);
        // The fax page keeps its own, unequal resolution.
        EXPECT_EQ(editor.pages().page(0).parameters().dpiX, 204);
        EXPECT_EQ(editor.pages().page(0).parameters().dpiY, 98);
        // The printer takes a pointer to the fixture's own list, which lives as long as the
        // fixture.
        editor.documentPrinter().setPrinters(&printers);
        answerWith(editor, std::move(answer));
        return editor;
    }

    void answerWith(TFaxEditForm& editor, AnsweringPrintDialog::Options answer)
    {
        // The printer owns the dialog, but the fixture keeps the shared call record, so tests can
        // read what the dialog was asked after handing it over; a later answerWith starts a new
        // record.
        auto dialog = std::make_unique<AnsweringPrintDialog>(std::move(answer));
        calls = dialog->calls;
        editor.documentPrinter().setDialog(std::move(dialog));
    }

    QString pdfPath() const { return userPath(QStringLiteral("printout.pdf")); }

    void SetUp() override
    {
        EditorWindowTest::SetUp();
        // The dialog writes its PDF into this folder, which must exist before the first print.
        QDir().mkpath(QFileInfo(pdfPath()).path());
    }

    // Exactly one printer, so the Print command has something to print to.
    ListedPrinters printers{{QStringLiteral("Office")}};
    std::shared_ptr<std::vector<AnsweringPrintDialog::Call>> calls;
};

TEST_F(EditorPrintUiTest, PrintsEveryPageAtItsTrueSizeAsOneJobTitledByTheNumberBox)
{
    // One editor and one dialog serve all cases, so calls grows across rounds and each round
    // compares against the size before it.
    const std::vector<printtest::JobTitleCase> cases = printtest::JobTitleCases();
    TFaxEditForm& editor = openDocument({AnsweringPrintDialog::Answer::Print, {}, pdfPath()});
    for (const printtest::JobTitleCase& c : cases) {
        // The old PDF is removed so the printout check reads only this round's file.
        QFile::remove(pdfPath());
        editor.cbFaxNumber()->setEditText(c.numberText);
        const std::size_t before = calls->size();

        editor.action(QStringLiteral("acPrint"))->trigger();

        ASSERT_EQ(calls->size(), before + 1) << "one dialog, one job";
        EXPECT_EQ(calls->back().jobTitle, c.title);
        EXPECT_EQ(calls->back().caption, QStringLiteral("Print"));
        // Printing from the command happens with the window shown; the copy after a send (see
        // FollowsASuccessfulSend...) runs with it hidden.
        EXPECT_TRUE(calls->back().parentVisible);
        ExpectTwoPagePrintout(pdfPath());
    }
    // No edit was made, so printing never raises the page question.
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorPrintUiTest, TheApplyQuestionComesFirstAndTheStoredPageIsShownAfterwards)
{
    struct Case
    {
        const char* what;
        Prompter::Answer answer;
        bool dialogOpened;
        bool printedWithTheEdit;
    };
    const Case cases[] = {
        {"Cancel", Prompter::Answer::Cancel, false, false},
        {"No", Prompter::Answer::No, true, false},
        {"Yes", Prompter::Answer::Yes, true, true},
    };
    for (const Case& c : cases) {
        // A fresh editor for each case, closed at the end of the round.
        TFaxEditForm& editor = openDocument({AnsweringPrintDialog::Answer::Print, {}, pdfPath()});
        QFile::remove(pdfPath());
        AddBlackLayer(*editor.ImageEnView1());
        host.prompts.clear();
        host.prompts.queue(c.answer);

        editor.action(QStringLiteral("acPrint"))->trigger();

        // Exactly one question, and it comes before any dialog: on Cancel the dialog is never
        // opened.
        ASSERT_EQ(host.prompts.texts(), QStringList{QStringLiteral("Apply page change?")})
            << c.what;
        EXPECT_EQ(calls->size(), c.dialogOpened ? 1u : 0u) << c.what;
        // Cancel leaves the edits in the view; otherwise the view shows the
        // page as stored again.
        EXPECT_EQ(editor.ImageEnView1()->layers().hasChanges(), !c.dialogOpened) << c.what;
        EXPECT_EQ(editor.ImageEnView1()->layers().layerCount(), c.dialogOpened ? 1 : 2) << c.what;
        if (c.dialogOpened) {
            // Both pages of the printout are rasterised so the first page's dark area can be
            // measured.
            const std::vector<QImage> sheets = printtest::RasterisePdf(pdfPath(), 50);
            ASSERT_EQ(sheets.size(), 2u) << c.what;
            // The square alone is 2 inches high; the edit lies below it.
            const int darkHeight = printtest::DarkBounds(sheets[0]).height();
            // With the edit the dark area reaches below the square, past 130; without it only the
            // square is dark, about 100 high.
            if (c.printedWithTheEdit)
                EXPECT_GT(darkHeight, 130) << c.what;
            else
                EXPECT_NEAR(darkHeight, 100, 3) << c.what;
        }
        closeEditor();
    }
}

TEST_F(EditorPrintUiTest, WithoutAnyPrinterThePrintCommandSaysSo)
{
    // Empty options: no answer is needed because no dialog should open.
    TFaxEditForm& editor = openDocument({});
    // Replaces the one-printer list with an empty one; the local list stays alive until the end of
    // the test.
    ListedPrinters none({});
    editor.documentPrinter().setPrinters(&none);

    editor.action(QStringLiteral("acPrint"))->trigger();

    // No dialog call and a single error prompt whose text is the printer's own no-printer message.
    EXPECT_TRUE(calls->empty());
    ASSERT_EQ(host.prompts.shown().size(), 1u);
    EXPECT_EQ(host.prompts.shown().front().icon, Prompter::Icon::Error);
    EXPECT_EQ(host.prompts.texts().front(), DocumentPrinter::noPrinterText());
}

class EditorPrintCopyUiTest : public EditorPrintUiTest
{
protected:
    void sendThrough(const SmtpTestServer& server, TFaxEditForm& editor)
    {
        // Points sending at the test server, makes the editor ready to send, puts a number in the
        // box and starts the send.
        useSmtpServer(server.port());
        readyToSend(editor);
        // This number text later shows up in the copy's job title.
        editor.cbFaxNumber()->setEditText(QStringLiteral("123456 (copy)"));
        editor.action(QStringLiteral("acSendFax"))->trigger();
    }
};

TEST_F(EditorPrintCopyUiTest, FollowsASuccessfulSendWithTheWindowHiddenAndTheWindowClosesAnyway)
{
    struct Case
    {
        const char* what;
        bool copyWanted;
        AnsweringPrintDialog::Answer answer;
    };
    const Case cases[] = {
        {"printed", true, AnsweringPrintDialog::Answer::Print},
        {"cancelled", true, AnsweringPrintDialog::Answer::Cancel},
        {"not wanted", false, AnsweringPrintDialog::Answer::Print},
    };
    // Each case gets its own server, editor and cleared counters, so prompts, saves and the PDF
    // belong to this round alone.
    for (const Case& c : cases) {
        SmtpTestServer server;
        ASSERT_TRUE(server.isRunning());
        host.prompts.clear();
        host.settingsSaves = 0;
        QFile::remove(pdfPath());
        TFaxEditForm& editor = openDocument({c.answer, {}, pdfPath()});
        // click toggles the box, so it is clicked only when its state differs from the one the
        // case wants.
        if (editor.cbPrintCopy()->isChecked() != c.copyWanted)
            editor.cbPrintCopy()->click();
        // An edit: the send asks about it, the copy after it asks nothing.
        AddBlackLayer(*editor.ImageEnView1());
        // One Yes answers the send's page question; the copy afterwards must raise no second
        // question.
        host.prompts.queue(Prompter::Answer::Yes);

        sendThrough(server, editor);

        // The window counts as closed once the form pointer is null; on timeout the shown prompts
        // are printed to explain the failure.
        ASSERT_TRUE(WaitFor([this] { return form.isNull(); }, 15000))
            << c.what << ": " << host.prompts.texts().join('\n').toStdString();
        EXPECT_EQ(server.messages().size(), 1u) << c.what;
        EXPECT_EQ(host.prompts.texts(), QStringList{QStringLiteral("Apply page change?")})
            << c.what;
        EXPECT_EQ(host.settingsSaves, 1) << c.what;
        // The box's state went into the saved settings, once per send.
        EXPECT_EQ(host.settings.MakeCopyToPrinter, c.copyWanted) << c.what;
        // The dialog opens only when a copy is wanted, whatever it then answers.
        ASSERT_EQ(calls->size(), c.copyWanted ? 1u : 0u) << c.what;
        if (!c.copyWanted)
            continue;
        EXPECT_FALSE(calls->front().parentVisible) << c.what;
        EXPECT_EQ(calls->front().jobTitle, QStringLiteral("Quillon - 123456 (copy)")) << c.what;
        // The PDF exists only when the dialog answered Print; a cancelled copy still lets the
        // window close, as the wait above showed.
        EXPECT_EQ(QFileInfo::exists(pdfPath()), c.answer == AnsweringPrintDialog::Answer::Print)
            << c.what;
    }
}

// The real preview dialog: it shows both pages, and closing it prints
// nothing and brings the stored page back into the view.
TEST_F(EditorPrintUiTest, ThePreviewDialogShowsEveryPageAndCancelPrintsNothing)
{
    TFaxEditForm& editor = openDocument({});
    // The real preview dialog replaces the answering one, so calls from openDocument is not used
    // in this test.
    editor.documentPrinter().setDialog(std::make_unique<PreviewPrintDialog>());
    int previewPages = -1;
    QString caption;
    // Running the preview blocks inside the print command, so this timer, served by the dialog's
    // own event loop, does the user's part every 20 ms.
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        auto* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
        // Waits until the preview has laid out its pages before reading anything.
        if (!preview || preview->pageCount() == 0)
            return;
        // Stopped first so the handler runs only once.
        watcher.stop();
        previewPages = preview->pageCount();
        caption = dialog->windowTitle();
        // Larger window and all-pages view so the saved picture shows both pages.
        dialog->resize(1100, 700);
        preview->setViewMode(QPrintPreviewWidget::AllPagesView);
        preview->fitInView();
        QCoreApplication::processEvents();
        const QString shots = QStringLiteral(QUILLON_BINARY_DIR "/screenshots");
        QDir().mkpath(shots);
        dialog->grab().save(shots + QStringLiteral("/print_preview.png"));
        // reject() is the user closing the dialog: nothing is printed and the print command
        // returns.
        dialog->reject();
    });
    watcher.start();
    // Should the preview never show its pages, the test fails instead of
    // waiting for ever on the modal dialog.
    QTimer::singleShot(20000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    AddBlackLayer(*editor.ImageEnView1());
    // No drops the edit, so after the preview the view holds the stored page with no changes.
    host.prompts.queue(Prompter::Answer::No);

    editor.action(QStringLiteral("acPrint"))->trigger();

    EXPECT_EQ(previewPages, 2);
    EXPECT_EQ(caption, QStringLiteral("Print"));
    EXPECT_FALSE(editor.ImageEnView1()->layers().hasChanges());
    EXPECT_FALSE(QFileInfo::exists(pdfPath()));
}

TEST_F(EditorPrintUiTest, ThePrintCopyBoxSetsTheDefaultForLaterWindowsOnly)
{
    host.settings.MakeCopyToPrinter = false;
    // The first window goes through the fixture with no document.
    TFaxEditForm& first = openEditor(QString());
    // A window that is already open keeps the state it showed.
    QPointer<TFaxEditForm> second = new TFaxEditForm(host);
    second->OpenDocument(QString());
    ASSERT_TRUE(WaitFor([&] { return second && second->startupLoadDone(); }));

    // Clicking the box in the first window writes the new default into the host settings.
    first.cbPrintCopy()->click();

    EXPECT_TRUE(host.settings.MakeCopyToPrinter);
    EXPECT_FALSE(second->cbPrintCopy()->isChecked());
    EXPECT_FALSE(second->printCopyWanted());
    // A window opened after the click takes the new default.
    QPointer<TFaxEditForm> third = new TFaxEditForm(host);
    third->OpenDocument(QString());
    ASSERT_TRUE(WaitFor([&] { return third && third->startupLoadDone(); }));
    EXPECT_TRUE(third->cbPrintCopy()->isChecked());
    EXPECT_TRUE(third->printCopyWanted());
    // These two windows are not the fixture's, so the test closes them itself.
    second->close();
    third->close();
}
