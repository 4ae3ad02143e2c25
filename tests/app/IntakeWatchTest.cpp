/*
 * Drives the hidden main form through its two intake paths. The first is the start, which either
 * serves the command port and opens the document itself, hands the document to a server already on
 * the port, or falls back to its own editor. The second is the watch timer, which takes at most
 * one queued path per tick and offers it in the new-document dialog. Messages go to a scripted
 * prompter, and the dialog is answered by a runner the test installs. tick() calls the timer slot
 * at once, while the end-of-process tests wait for the real timer.
 */
#include "app/ui/TFaxHideForm.h"
#include "app/ui/TNewDocForm.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/TFaxEditForm.h"
#include "editor/ui/ThumbnailList.h"
#include "fax/core/FaxImage.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/MessageFormat.h"
#include "intake/core/CommandServer.h"
#include "intake/core/FileHandOff.h"
#include "intake/core/IntakeQueue.h"
#include "page/core/PageList.h"
#include "tests/intake/LoopbackHelpers.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Far longer than a server thread needs to read one line on a busy machine.
constexpr int kServerQueuesWithinMs = 5000;

// A start in folders of its own: the settings below a temporary
// XDG_CONFIG_HOME (written beforehand, so no first-start wizard runs), the
// documents in a temporary folder, the command server on a free port.
class IntakeStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        // With XDG_CONFIG_HOME inside the tree, the form reads and writes its settings there and
        // not in the user's own config folder.
        qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toUtf8());
        const QString settings = m_root.filePath(QStringLiteral("config/Vornik/Quillon2"));
        QDir().mkpath(settings);
        QDir().mkpath(m_root.filePath(QStringLiteral("bin")));
        QDir().mkpath(m_root.filePath(QStringLiteral("docs")));
        testfiles::write(settings + QStringLiteral("/quillon2.ini"), "[Common]\nLanguageID=1033\n");
        // Each test uses a port the loopback helper reports free at this moment; tests that need
        // it taken bind it themselves before start().
        m_port = loopback::freePort();
    }

    void TearDown() override
    {
        // The form is destroyed while XDG_CONFIG_HOME still points into the temporary tree, so the
        // settings it writes on its way out land there and not in the real config folder.
        m_form.reset();
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    }

    // Builds the form for the given arguments with the scripted prompter and this test's port. The
    // fixture owns it, so the reference stays valid until TearDown, and a second call would
    // destroy the first form.
    TFaxHideForm& start(const QStringList& arguments)
    {
        StartEnvironment environment;
        environment.arguments = arguments;
        environment.executablePath = m_root.filePath(QStringLiteral("bin/quillon2"));
        environment.prompter = &m_prompter;
        environment.commandPort = m_port;
        // Messages, the hand-off and opened editors have all happened when the constructor
        // returns, which is why tests check them right after start(); only the end of the process
        // comes later, from the event loop.
        m_form = std::make_unique<TFaxHideForm>(environment);
        return *m_form;
    }

    // A real multi-page TIFF file written by the fax image writer.
    QString document(const QString& name, int pageCount)
    {
        std::vector<Page> pages;
        // Page i is 200 + i pixels wide, so pages can be told apart after they move: in a two-page
        // document the second page is 201 wide.
        for (int i = 0; i < pageCount; ++i)
            pages.push_back(Page::blank(QSize(200 + i, 280)));
        const QString path = m_root.filePath(QStringLiteral("docs/") + name);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void; a failed write is reported and the path is still returned.
        EXPECT_TRUE(WriteFaxImage(pages, path).ok());
        return path;
    }

    // One watch tick, run at once rather than after its second.
    void tick() { QMetaObject::invokeMethod(m_form.get(), "tmWatch2Timer"); }

    QTemporaryDir m_root;
    QByteArray m_oldConfigHome;
    ScriptedPrompter m_prompter;
    quint16 m_port = 0;
    std::unique_ptr<TFaxHideForm> m_form;
};

// What the intake dialog showed when it came up, and the button pressed.
struct DialogSeen
{
    int runs = 0;
    QStringList captions;
    int incomingPages = 0;
    bool addEnabled = false;
    // The document preselected when the dialog came up, compared with the editor expected to
    // receive an Add.
    QWidget* chosen = nullptr;
};

// Makes a dialog runner that records what the dialog shows into seen and then clicks the given
// button, a pointer to one of the dialog's button members such as &TNewDocForm::btAdd. seen is
// captured by reference, so it must outlive every tick that can run the dialog.
TNewDocForm::Runner Press(QPushButton* TNewDocForm::*button, DialogSeen& seen)
{
    return [button, &seen](TNewDocForm& dialog) {
        dialog.show();
        ++seen.runs;
        const QAbstractItemModel* docs = dialog.imvOpenDocs->model();
        for (int row = 0; row < docs->rowCount(); ++row)
            seen.captions << docs->index(row, 0).data(Qt::DisplayRole).toString();
        seen.incomingPages = static_cast<int>(dialog.incomingPages().size());
        seen.addEnabled = dialog.btAdd->isEnabled();
        // Everything is read before the click, so DialogSeen holds the state the dialog came up
        // with and not the one after the answer.
        seen.chosen = dialog.ChosenDocument();
        (dialog.*button)->click();
        const int result = dialog.result();
        dialog.hide();
        return result;
    };
}

// ---- The start with a document ----

TEST_F(IntakeStart, StartWithDocumentServesAndOpensIt)
{
    const QString path = document(QStringLiteral("first.tif"), 1);
    TFaxHideForm& form = start({path});
    EXPECT_TRUE(form.isCommandServerActive());
    EXPECT_EQ(form.EditorWindows().size(), 1);
    EXPECT_TRUE(m_prompter.shown().empty());
}

TEST_F(IntakeStart, StartWithoutDocumentDoesNotListen)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    EXPECT_FALSE(form.isCommandServerActive());
}

TEST_F(IntakeStart, TakenPortHandsTheDocumentOverAndEnds)
{
    IntakeQueue runningQueue;
    CommandServer running(runningQueue, m_port);
    ASSERT_EQ(running.Activate().outcome, CommandServer::Activation::Listening);

    // A blank and capitals in the name check that the path reaches the other server unchanged.
    const QString path = document(QStringLiteral("Second Page.TIF"), 1);
    TFaxHideForm& form = start({path});
    // The spy is attached after construction, so it only catches a finished signal emitted later
    // from the event loop.
    QSignalSpy finished(&form, &TFaxHideForm::finished);
    EXPECT_TRUE(form.EditorWindows().isEmpty());
    EXPECT_FALSE(form.isCommandServerActive());
    EXPECT_TRUE(m_prompter.shown().empty());
    // The end comes from the event loop's first turn, well before a tick.
    EXPECT_TRUE(finished.wait(TFaxHideForm::kWatchIntervalMs / 2));
    // The start does not wait for "200 OK", so the running server's thread
    // may still be reading the line when the start has ended.
    EXPECT_TRUE(QTest::qWaitFor([&runningQueue] { return runningQueue.count() > 0; },
                                kServerQueuesWithinMs));
    EXPECT_EQ(runningQueue.DequeueFile(), path);
}

struct FailedHandOffCase
{
    const char* name;
    bool fileExists;
};

class FailedHandOff : public IntakeStart, public ::testing::WithParamInterface<FailedHandOffCase>
{
};

TEST_P(FailedHandOff, ReportsAndFallsBackToItsOwnEditor)
{
    // A socket bound to the port without listening: the server cannot take
    // the port, and nobody accepts the hand-off.
    QTcpSocket squatter;
    ASSERT_TRUE(squatter.bind(QHostAddress(QHostAddress::LocalHost), m_port));

    const QString path = GetParam().fileExists ? document(QStringLiteral("Fallback.tif"), 1)
                                               : m_root.filePath(QStringLiteral("docs/Gone.tif"));
    TFaxHideForm& form = start({path});
    const QStringList texts = m_prompter.texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), LangConst(QStringLiteral("SErrorFileLinkTransfer")));
    EXPECT_FALSE(form.isCommandServerActive());
    // With the file present, the form reports once and falls back to its own editor on it.
    if (GetParam().fileExists) {
        EXPECT_EQ(texts.size(), 1);
        EXPECT_EQ(form.EditorWindows().size(), 1);
    } else {
        // With the file gone, a second message names it in lower case, so for .../docs/Gone.tif
        // the message carries .../docs/gone.tif, and no editor opens.
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts.at(1), MessageFormat::Format(LangConst(QStringLiteral("SStartCPError")),
                                                     {path.toLower()}));
        EXPECT_TRUE(form.EditorWindows().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Start, FailedHandOff,
                         ::testing::Values(FailedHandOffCase{"FileThere", true},
                                           FailedHandOffCase{"FileGone", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntakeStart, PortOfAnotherUserLeavesThisStartItsOwnEditor)
{
    const QString why = loopback::whyNoOtherUser();
    if (!why.isEmpty())
        GTEST_SKIP() << "Skipped: a first instance of another user " << why.toStdString();
    const QString id = QString::number(loopback::kOtherUid);
    QProcess theirs;
    theirs.start(QStringLiteral("/usr/bin/setpriv"),
                 {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                  QStringLiteral("--clear-groups"), testfiles::systemPython(), QStringLiteral("-c"),
                  QStringLiteral("import socket,time\ns=socket.socket()\n"
                                 "s.bind(('127.0.0.1',%1))\ns.listen(5)\n"
                                 "print('ready',flush=True)\ntime.sleep(30)\n")
                      .arg(m_port)});
    // Reading "ready" within 10 s means the other user's listener is up before this start looks at
    // the port.
    ASSERT_TRUE(theirs.waitForReadyRead(10000));

    TFaxHideForm& form = start({document(QStringLiteral("mine.tif"), 1)});
    // A port held by another user gets no hand-off: the start shows no message, opens its own
    // editor and does not serve, since the port is taken.
    EXPECT_TRUE(m_prompter.shown().empty());
    EXPECT_EQ(form.EditorWindows().size(), 1);
    EXPECT_FALSE(form.isCommandServerActive());
    theirs.kill();
    theirs.waitForFinished();
}

// ---- The watch timer's intake ----

TEST_F(IntakeStart, AddAppendsTheIncomingPagesToTheLastListedDocument)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    // An empty path opens a second editor; like the --new editor, it holds one page, as the page
    // counts below show.
    form.OpenEditor(QString());
    const auto editors = form.EditorWindows();
    ASSERT_EQ(editors.size(), 2);
    // The dialog lists editors by the text in their fax number box, as the captions compared below
    // show.
    editors.at(0)->cbFaxNumber()->setEditText(QStringLiteral("111 (Ann)"));
    editors.at(1)->cbFaxNumber()->setEditText(QStringLiteral("222 (Bob)"));

    const QString path = document(QStringLiteral("incoming.tif"), 2);
    form.EnqueueFile(path);
    DialogSeen seen;
    form.NewDocForm().setRunner(Press(&TNewDocForm::btAdd, seen));
    tick();

    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.captions, QStringList({"111 (Ann)", "222 (Bob)"}));
    EXPECT_EQ(seen.incomingPages, 2);
    EXPECT_TRUE(seen.addEnabled);
    EXPECT_EQ(seen.chosen, editors.at(1));
    EXPECT_EQ(editors.at(0)->pages().count(), 1);
    // One page of its own plus two incoming pages gives 3; the page at index 2 is the second
    // incoming page, 201 wide from document().
    ASSERT_EQ(editors.at(1)->pages().count(), 3);
    EXPECT_EQ(editors.at(1)->pages().page(2).width(), 201);
    // The added pages are captioned like the document's own.
    const QAbstractItemModel* thumbnails = editors.at(1)->imvDoc()->model();
    QStringList captions;
    for (int row = 0; row < thumbnails->rowCount(); ++row)
        captions << thumbnails->index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_EQ(captions, QStringList({"Page 1", "Page 2", "Page 3"}));
    EXPECT_TRUE(QFile::exists(path)) << "the handed-over file stays where it is";
    // After the dialog, the form leaves it empty, with no listed documents and no incoming pages
    // kept for the next tick.
    EXPECT_EQ(form.NewDocForm().openDocumentCount(), 0);
    EXPECT_TRUE(form.NewDocForm().incomingPages().empty());
    EXPECT_TRUE(m_prompter.shown().empty());
}

TEST_F(IntakeStart, NewOpensAnEditorOnTheHandedOverFile)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    form.EnqueueFile(document(QStringLiteral("new.tif"), 1));
    DialogSeen seen;
    form.NewDocForm().setRunner(Press(&TNewDocForm::btNew, seen));
    tick();
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(form.EditorWindows().size(), 2);
}

TEST_F(IntakeStart, CancelDropsTheFileAndKeepsIt)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    const QString path = document(QStringLiteral("cancel.tif"), 1);
    form.EnqueueFile(path);
    DialogSeen seen;
    form.NewDocForm().setRunner(Press(&TNewDocForm::btCancel, seen));
    tick();
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(form.EditorWindows().size(), 1);
    EXPECT_EQ(form.EditorWindows().first()->pages().count(), 1);
    EXPECT_EQ(form.DequeueFile(), QString());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(IntakeStart, EditorWithoutPagesIsNotOfferedAndAddIsDisabled)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    // With its pages cleared, the only editor is not listed, and Add, having no target, is
    // disabled.
    form.EditorWindows().first()->pages().clear();
    form.EnqueueFile(document(QStringLiteral("alone.tif"), 1));
    DialogSeen seen;
    form.NewDocForm().setRunner(Press(&TNewDocForm::btNew, seen));
    tick();
    EXPECT_TRUE(seen.captions.isEmpty());
    EXPECT_FALSE(seen.addEnabled);
    EXPECT_EQ(form.EditorWindows().size(), 2);
}

TEST_F(IntakeStart, OnePathPerTick)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    form.EnqueueFile(document(QStringLiteral("one.tif"), 1));
    form.EnqueueFile(document(QStringLiteral("two.tif"), 1));
    DialogSeen seen;
    form.NewDocForm().setRunner(Press(&TNewDocForm::btCancel, seen));
    tick();
    EXPECT_EQ(seen.runs, 1);
    tick();
    EXPECT_EQ(seen.runs, 2);
}

TEST_F(IntakeStart, PathsThatNameNoReadableFileAreDroppedSilently)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    // A folder whose name ends in .tif; with the missing file and the device /dev/zero, this gives
    // three paths that name no regular readable file.
    QDir().mkpath(m_root.filePath(QStringLiteral("docs/folder.tif")));
    form.EnqueueFile(m_root.filePath(QStringLiteral("docs/gone.tif")));
    form.EnqueueFile(m_root.filePath(QStringLiteral("docs/folder.tif")));
    form.EnqueueFile(QStringLiteral("/dev/zero"));
    DialogSeen seen;
    form.NewDocForm().setRunner(Press(&TNewDocForm::btCancel, seen));
    tick();
    tick();
    tick();
    EXPECT_EQ(seen.runs, 0);
    EXPECT_TRUE(m_prompter.shown().empty());
    EXPECT_EQ(form.EditorWindows().size(), 1);
}

TEST_F(IntakeStart, UnreadableDocumentIsReportedAndTheTimerGoesOn)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    const QString path = m_root.filePath(QStringLiteral("docs/broken.tif"));
    testfiles::write(path, "this is no picture at all");
    form.EnqueueFile(path);
    DialogSeen seen;
    form.NewDocForm().setRunner(Press(&TNewDocForm::btAdd, seen));
    QSignalSpy finished(&form, &TFaxHideForm::finished);
    tick();
    EXPECT_EQ(seen.runs, 0);
    // One error message and no dialog, and the open --new editor keeps the process from ending.
    ASSERT_EQ(m_prompter.shown().size(), 1u);
    EXPECT_EQ(m_prompter.shown().front().icon, Prompter::Icon::Error);
    EXPECT_EQ(form.NewDocForm().openDocumentCount(), 0);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(IntakeStart, TickAfterTheLastEditorClosedEndsTheProcess)
{
    TFaxHideForm& form = start({QStringLiteral("--new")});
    QSignalSpy finished(&form, &TFaxHideForm::finished);
    tick();
    EXPECT_EQ(finished.count(), 0);
    // As after a user's close, the window is only gone once the deferred delete is delivered, here
    // sent by hand.
    form.EditorWindows().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The real timer, not a tick by hand: it must still be running.
    EXPECT_TRUE(finished.wait(3 * TFaxHideForm::kWatchIntervalMs));
}

TEST_F(IntakeStart, HandedOverPathReachesTheDialogThroughTheServer)
{
    // The whole road inside one process: a document arrives over the
    // loopback, and the next tick offers it next to the open document.
    TFaxHideForm& form = start({document(QStringLiteral("first.tif"), 1)});
    ASSERT_TRUE(form.isCommandServerActive());
    TFaxEditForm* editor = form.EditorWindows().first();
    // The spy exists before startupLoadDone() is asked, so a load that finishes in between is
    // still caught by one of the two checks.
    QSignalSpy loaded(editor, &TFaxEditForm::startupLoadFinished);
    ASSERT_TRUE(editor->startupLoadDone() || loaded.wait(5000));

    const QString second = document(QStringLiteral("second.tif"), 3);
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
    ASSERT_TRUE(client.waitForConnected(3000));
    // The command line is open, a tab, the quoted path and CR LF, written as UTF-8.
    client.write(QStringLiteral("open\t\"%1\"\r\n").arg(second).toUtf8());
    client.waitForBytesWritten(3000);
    // The server closes the connection after taking the line; only after that is the path expected
    // in the queue.
    ASSERT_TRUE(client.waitForDisconnected(3000));

    DialogSeen seen;
    form.NewDocForm().setRunner(Press(&TNewDocForm::btAdd, seen));
    tick();
    EXPECT_EQ(seen.runs, 1);
    // The editor opened on first.tif, with an empty fax number box, is listed as (first).
    EXPECT_EQ(seen.captions, QStringList({"(first)"}));
    EXPECT_EQ(seen.incomingPages, 3);
    EXPECT_EQ(editor->pages().count(), 4);
}
} // namespace

namespace {
TEST_F(IntakeStart, HandOffIsAnsweredWhileTheIntakeDialogWaitsForTheUser)
{
    TFaxHideForm& form = start({document(QStringLiteral("first.tif"), 1)});
    ASSERT_TRUE(form.isCommandServerActive());
    form.EnqueueFile(document(QStringLiteral("second.tif"), 1));
    const QString third = document(QStringLiteral("third.tif"), 1);
    bool handedOver = false;
    // While the GUI thread is held inside this runner, the hand-off to the form's own port still
    // has to succeed, so the server's thread answers it. Returning cancel drops second.tif and
    // leaves third.tif next in the queue.
    form.NewDocForm().setRunner([this, &third, &handedOver](TNewDocForm& dialog) {
        // The user has not answered yet; meanwhile another start hands over.
        handedOver = FileHandOff::HandOver(third, m_port).ok();
        return dialog.kResultCancel;
    });
    tick();
    EXPECT_TRUE(handedOver);
    // The start does not wait for "200 OK": the server's thread may still be
    // reading the line.
    QString queued;
    EXPECT_TRUE(QTest::qWaitFor(
        [&form, &queued] {
            queued = form.DequeueFile();
            return !queued.isEmpty();
        },
        kServerQueuesWithinMs));
    EXPECT_EQ(queued, third);
}
} // namespace
