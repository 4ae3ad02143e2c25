// A whole send from the editor window through a real SMTP server: the window
// closes, the fax image goes with it, and the number heads the history.
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/ui/FaxNumberBox.h"
#include "page/core/PageList.h"
#include "send/ui/SendFaxCommand.h"
#include "send/ui/TFaxSendProgressForm.h"
#include "tests/send/SmtpTestServer.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

using namespace editorui;

class EditorSendUiTest : public EditorWindowTest
{
protected:
    // Points sending at the given server, fixes two settings, and seeds the history with one older
    // number so tests can see where a new one goes.
    void useServer(const SmtpTestServer& server)
    {
        useSmtpServer(server.port());
        host.settings.PassMode = 1;
        host.settings.LanguageID = 1033;
        host.settings.LastFaxNumbers = {QStringLiteral("999 (Older)")};
    }

    TFaxEditForm& openScan()
    {
        // The document goes into the spool folder, like a printed document.
        const QString path = spoolPath(QStringLiteral("scan.tif"));
        WriteTestTiff(path, MixedDocument());
        return openForSending(path);
    }

    TFaxEditForm& openForSending(const QString& path)
    {
        TFaxEditForm& editor = openEditor(path);
        // The number is set after readyToSend, so the number box holds this text when the send
        // starts.
        readyToSend(editor);
        editor.cbFaxNumber()->setEditText(QStringLiteral("123456 (scan)"));
        return editor;
    }
};

TEST_F(EditorSendUiTest, ASuccessfulSendClosesTheWindowAndDeletesTheFaxImage)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    useServer(server);
    TFaxEditForm& editor = openScan();

    editor.action(QStringLiteral("acSendFax"))->trigger();
    // Read after the trigger: it names the fax image made for this send, which may not be the file
    // that was opened (see FaxImageOfAFailedSendGoesWithTheWindow).
    const QString faxImage = editor.documentFile();

    // The window counts as gone once the form pointer is null; on timeout the prompts are printed
    // to explain why.
    ASSERT_TRUE(WaitFor([this] { return form.isNull(); }, 15000))
        << host.prompts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server.messages().size(), 1u);
    EXPECT_EQ(QFileInfo(faxImage).suffix(), QStringLiteral("tif"));
    EXPECT_FALSE(QFileInfo::exists(faxImage));
    // The new number heads the history and the older entry follows it.
    EXPECT_EQ(host.settings.LastFaxNumbers,
              QStringList({QStringLiteral("123456 (scan)"), QStringLiteral("999 (Older)")}));
    EXPECT_EQ(host.settingsSaves, 1);
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorSendUiTest, AFailedSendShowsTheWindowAgainAndKeepsTheFaxImage)
{
    // With this option the server refuses the recipient, so the send fails.
    SmtpTestServer server({QStringLiteral("--reject-rcpt")});
    ASSERT_TRUE(server.isRunning());
    useServer(server);
    TFaxEditForm& editor = openScan();

    editor.action(QStringLiteral("acSendFax"))->trigger();

    // A failure shows an error prompt instead of closing, so the wait is for that prompt.
    ASSERT_TRUE(WaitFor([this] { return !host.prompts.shown().empty(); }, 15000));
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(editor.sent());
    EXPECT_TRUE(host.prompts.texts().at(0).startsWith(QStringLiteral("Send message error:")));
    EXPECT_TRUE(QFileInfo::exists(editor.documentFile()));
    EXPECT_EQ(host.settings.LastFaxNumbers, QStringList{QStringLiteral("999 (Older)")});
    // Neither history nor settings are saved after a failure.
    EXPECT_EQ(host.settingsSaves, 0);
    // Shown again, the window keeps its document and loads nothing anew.
    EXPECT_EQ(editor.pages().count(), 4);
}

// "Sending mail" closed with its close box while the server keeps the client
// waiting: the exchange ends, the editor comes back with the reason, and the
// fax image and history stay as after a failure.
TEST_F(EditorSendUiTest, ClosingSendingMailCancelsAndShowsTheEditorAgain)
{
    TFaxSendProgressForm progress;
    // A real progress form, so the test can see it and close it like a user.
    host.progress = &progress;
    // With these options the server stops answering at that command, keeping the client waiting.
    SmtpTestServer server({QStringLiteral("--stall"), QStringLiteral("ehlo")});
    ASSERT_TRUE(server.isRunning());
    useServer(server);
    TFaxEditForm& editor = openScan();

    editor.action(QStringLiteral("acSendFax"))->trigger();
    // One command received means the client is now waiting on the server.
    ASSERT_TRUE(WaitFor([&] { return server.commands().size() == 1; }, 15000));
    ASSERT_TRUE(progress.isVisible());
    EXPECT_FALSE(editor.isVisible());
    ASSERT_TRUE(progress.grab().toImage().save(QStringLiteral("/tmp/editorui-sending-mail.png")));

    // Closing the form is what its close box does.
    progress.close();

    ASSERT_TRUE(WaitFor([this] { return !host.prompts.shown().empty(); }, 15000));
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(editor.isVisible());
    // The only prompt is the cancellation reason; no error from the broken exchange is shown on
    // top of it.
    EXPECT_EQ(host.prompts.texts(), QStringList{QStringLiteral("Sending was cancelled")});
    EXPECT_FALSE(editor.sent());
    // The send command has finished, so a new attempt can start.
    EXPECT_FALSE(editor.sendCommand().isRunning());
    EXPECT_TRUE(QFileInfo::exists(editor.documentFile()));
    EXPECT_EQ(host.settings.LastFaxNumbers, QStringList{QStringLiteral("999 (Older)")});
    EXPECT_EQ(host.settingsSaves, 0);
    EXPECT_EQ(editor.pages().count(), 4);
    // Normal size so the saved picture shows the whole window.
    editor.showNormal();
    editor.resize(1200, 800);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor.grab().toImage().save(QStringLiteral("/tmp/editorui-send-cancelled.png")));
}

// The fax image of an attempt that did not go is the editor's own temporary
// file: it goes with the window. A document of the user's never does, nor a
// file the user has saved over the fax image.
struct LeftoverCase
{
    const char* name;
    // True writes the document into the user folder, false into the spool folder.
    bool fromUserFolder;
    // Before closing, the user saves the document over the fax image's own path.
    bool saveOverFaxImage;
    // Whether the fax image should still exist after the window is closed.
    bool faxImageRemains;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const LeftoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorFaxImageLeftoverTest : public EditorSendUiTest,
                                   public ::testing::WithParamInterface<LeftoverCase>
{
};

TEST_P(EditorFaxImageLeftoverTest, FaxImageOfAFailedSendGoesWithTheWindow)
{
    const LeftoverCase& c = GetParam();
    SmtpTestServer server({QStringLiteral("--reject-rcpt")});
    ASSERT_TRUE(server.isRunning());
    useServer(server);
    const QString document = c.fromUserFolder ? userPath(QStringLiteral("scan.tif"))
                                              : spoolPath(QStringLiteral("scan.tif"));
    WriteTestTiff(document, MixedDocument());
    TFaxEditForm& editor = openForSending(document);

    editor.action(QStringLiteral("acSendFax"))->trigger();
    ASSERT_TRUE(WaitFor([this] { return !host.prompts.shown().empty(); }, 15000));
    const QString faxImage = editor.documentFile();
    ASSERT_TRUE(QFileInfo::exists(faxImage)) << "kept for the next attempt";
    // The fax image is a file of its own, never the opened document.
    EXPECT_NE(QFileInfo(faxImage).absoluteFilePath(), QFileInfo(document).absoluteFilePath());
    if (c.saveOverFaxImage) {
        // The save chooser returns the fax image's path, so saving writes over it and it becomes
        // the user's file, which must stay on close.
        editor.setSaveFileNameChooser([faxImage](QWidget*) { return faxImage; });
        editor.action(QStringLiteral("acFileSave"))->trigger();
    }

    // Closing the window takes the fax image along unless the user saved over it.
    closeEditor();

    ASSERT_TRUE(form.isNull());
    EXPECT_EQ(QFileInfo::exists(faxImage), c.faxImageRemains);
    // A spool document goes with the window; one in the user folder stays.
    EXPECT_EQ(QFileInfo::exists(document), c.fromUserFolder);
}

INSTANTIATE_TEST_SUITE_P(Documents, EditorFaxImageLeftoverTest,
                         ::testing::Values(LeftoverCase{"PrintedDocument", false, false, false},
                                           LeftoverCase{"UsersDocument", true, false, false},
                                           LeftoverCase{"SavedOverTheFaxImage", false, true, true}),
                         [](const ::testing::TestParamInfo<LeftoverCase>& info) {
                             return info.param.name;
                         });
