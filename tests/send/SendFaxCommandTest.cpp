/*
 * Drives SendFaxCommand's send action against a windowless host that records prompts, focus
 * changes, visibility, closing, the sent flag and settings saves. Each test arranges the host's
 * fields and its TIni, calls acSendFaxExecute, and checks what was written and shown. For the
 * asynchronous relays, a test then waits on the completed signal, whose first argument says
 * whether the send went. The relays covered are SMTP against a local SmtpTestServer, a message
 * file handed to a recording opener, and a mail program behind TMapiControl. Cancel cases close
 * the progress form at chosen points of a stalled SMTP exchange.
 */
#include "send/ui/SendFaxCommand.h"

#include "foundation/core/Prompter.h"
#include "i18n/core/LocalizedConstants.h"
#include "page/core/PageList.h"
#include "platform/core/FileOpener.h"
#include "platform/core/MailClient.h"
#include "send/core/TMapiControl.h"
#include "send/ui/SendFaxHost.h"
#include "send/ui/TFaxSendProgressForm.h"
#include "settings/core/TIni.h"

#include "tests/send/MessageParser.h"
#include "tests/send/SmtpTestServer.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Upper bound for each wait on an asynchronous signal; a wait that runs out returns false, and the
// ASSERT around it then fails the test.
constexpr int kWaitMs = 30000;

// An editor window without a window: it records what the command does to it.
class TestHost : public SendFaxHost
{
public:
    QString faxNumberText() const override { return numberText; }
    void focusFaxNumber() override { ++focusCount; }
    int pageCount() const override { return pageList.count(); }
    bool ApplyPageChanges() override { return applyAnswer; }
    PageList& pages() override { return pageList; }
    QString documentFile() const override { return file; }
    void setDocumentFile(const QString& path) override { file = path; }
    void hideWindow() override { visible = false; }
    void showWindow() override { visible = true; }
    void closeWindow() override { closed = true; }
    void setSent(bool value) override { sent = value; }
    TIni& Settings() override { return ini; }
    void SaveSettings() override { ++saveCount; }
    Prompter& prompter() override { return prompts; }
    AdditionalParameters additionalParameters() const override { return additional; }
    // Without an override, the base class's answer is used, so a test can leave the process's
    // language in place.
    int languageInForce() const override
    {
        return language ? *language : SendFaxHost::languageInForce();
    }

    // Default number text, a number followed by a parenthesised name; tests compare the subject
    // and the history against whatever value this field holds.
    QString numberText = "123456 (My Favorite Client)";
    int focusCount = 0;
    bool applyAnswer = true;
    PageList pageList;
    QString file;
    bool visible = true;
    bool closed = false;
    bool sent = false;
    TIni ini;
    int saveCount = 0;
    // Answers and records each prompt; tests compare its texts() with the exact messages expected.
    ScriptedPrompter prompts;
    AdditionalParameters additional;
    // The interface language; none: the process's language manager's.
    std::optional<int> language;
};

class SendFaxCommandTest : public ::testing::Test
{
protected:
    // The document is a .bmp in the temporary folder, and the command writes the fax image under
    // the same name with .tif, as faxImagePath() expects. Two blank pages get past the page check.
    // The internal relay points at the loopback address; tests that need a server set the port. A
    // 10 ms success wait keeps the final pause short.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        host.file = folder.filePath("file_20150305090700123.bmp");
        host.pageList.append(Page::blank(QSize(200, 300)));
        host.pageList.append(Page::blank(QSize(200, 300)));
        host.ini.EMailSendMethod = SendFaxCommand::RelayInternal;
        host.ini.EMailServer = "127.0.0.1";
        host.ini.HistoryCount = 20;
        host.ini.LastFaxNumbers = {"999 (Older)"};
        host.ini.PassMode = 1;
        host.ini.LanguageID = 1033;
        host.ini.ReplyAddress = "client@example.com";
        host.ini.CardName = "4711";
        command.setSuccessWait(10);
        command.setGatewayAddress(QUILLON_TEST_GATEWAY);
    }

    QString faxImagePath() const { return folder.filePath("file_20150305090700123.tif"); }

    // isEmpty is checked first because completed can be emitted inside acSendFaxExecute itself;
    // QSignalSpy::wait only counts a new emission, so without the check it would time out.
    bool runToEnd(QSignalSpy& completed)
    {
        command.acSendFaxExecute();
        return !completed.isEmpty() || completed.wait(kWaitMs);
    }

    // Members are constructed in declaration order, and command takes references to host, texts
    // and progress, so it must stay declared after them; it is also destroyed before them.
    QTemporaryDir folder;
    TestHost host;
    LocalizedConstants texts;
    TFaxSendProgressForm progress;
    SendFaxCommand command{host, texts, &progress};
};

// focusCount is how often the host was asked to focus the number field: 1 for the number errors, 0
// for the other stops.
struct StopCase
{
    const char* name;
    void (*arrange)(TestHost&);
    QStringList messages;
    int focusCount;
};

// Gives googletest a readable name for the parameter instead of raw bytes of the function pointer
// and lists.
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendFaxStopTest : public SendFaxCommandTest, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(SendFaxStopTest, EndsBeforeWritingAnything)
{
    // Each case stops the send before any output: no .tif exists, the document name still ends in
    // .bmp, the window stays shown and no exchange is running.
    GetParam().arrange(host);
    command.acSendFaxExecute();
    EXPECT_EQ(host.prompts.texts(), GetParam().messages);
    EXPECT_EQ(host.focusCount, GetParam().focusCount);
    EXPECT_TRUE(host.visible);
    EXPECT_FALSE(QFile::exists(faxImagePath()));
    EXPECT_TRUE(host.file.endsWith(".bmp"));
    EXPECT_FALSE(command.isRunning());
}

// A number text holding only the parenthesised name is refused, and so is one starting with "+".
// With no pages the stop message differs, and the number field is not focused. A false answer from
// ApplyPageChanges ends the send with no prompt at all.
INSTANTIATE_TEST_SUITE_P(
    Checks, SendFaxStopTest,
    ::testing::Values(
        StopCase{"NoNumber",
                 [](TestHost& h) { h.numberText = "(My Favorite Client)"; },
                 {"Please full phone number!"},
                 1},
        StopCase{"LeadingPlus",
                 [](TestHost& h) { h.numberText = "+49 30 1234"; },
                 {"Please full phone number!"},
                 1},
        StopCase{"NoPages", [](TestHost& h) { h.pageList.clear(); }, {"No pages to send!"}, 0},
        StopCase{"CancelAtApply", [](TestHost& h) { h.applyAnswer = false; }, {}, 0}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// Points the temporary folder at the test's own for the life of the object:
// message files are named after the second, so tests running side by side
// would otherwise share them.
class TemporaryFolderIn
{
public:
    // The previous TMPDIR value is kept so the destructor can put it back when the scope ends,
    // even if an ASSERT leaves the test early.
    explicit TemporaryFolderIn(const QString& folder) : m_saved(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", folder.toLocal8Bit());
    }
    ~TemporaryFolderIn() { qputenv("TMPDIR", m_saved); }

private:
    QByteArray m_saved;
};

// Records the files the desktop was asked to open.
class RecordingOpener : public FileOpener
{
public:
    explicit RecordingOpener(QStringList& opened) : m_opened(opened) {}
    // Always answers false; MessageFileRelaySavesOpensAndCloses shows the command still reports
    // success.
    bool open(const QString& path) override
    {
        m_opened << path;
        return false;
    }

private:
    QStringList& m_opened;
};

struct RefusalCase
{
    const char* name;
    int relay;
    const char* replyAddress;
    const char* gatewayAddress;
    // A substring the single refusal prompt must contain.
    const char* reasonContains;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendFaxRefusalTest : public SendFaxCommandTest,
                           public ::testing::WithParamInterface<RefusalCase>
{
};

// A send that could not arrive is refused with the reason before anything
// is written, handed over or connected.
TEST_P(SendFaxRefusalTest, RefusesBeforeWritingOrConnecting)
{
    host.ini.EMailSendMethod = GetParam().relay;
    host.ini.ReplyAddress = GetParam().replyAddress;
    // The gateway is set per case, overriding the test gateway that SetUp configured.
    command.setGatewayAddress(GetParam().gatewayAddress);
    QStringList opened;
    command.setFileOpener(std::make_unique<RecordingOpener>(opened));
    int mailControls = 0;
    // Counts mail controls made, so the test can show that a refused send never reaches the mail
    // program.
    command.setMailControlFactory([&mailControls] {
        ++mailControls;
        return std::make_unique<TMapiControl>();
    });
    QSignalSpy completed(&command, &SendFaxCommand::completed);

    command.acSendFaxExecute();

    ASSERT_EQ(host.prompts.texts().size(), 1);
    EXPECT_TRUE(host.prompts.texts().first().contains(GetParam().reasonContains))
        << host.prompts.texts().first().toStdString();
    EXPECT_FALSE(QFile::exists(faxImagePath()));
    EXPECT_TRUE(host.file.endsWith(".bmp"));
    EXPECT_TRUE(host.visible);
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(mailControls, 0);
    EXPECT_FALSE(command.isRunning()) << "no exchange was started";
    // The number history is left exactly as SetUp stored it.
    EXPECT_EQ(host.ini.LastFaxNumbers, QStringList{"999 (Older)"});
}

// An empty or all-blank reply address is refused for the internal and message-file relays. A
// placeholder gateway is refused for all three relays. In the mail-client case the reply address
// is empty yet the reason given is the gateway, so that relay does not need a reply address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SendFaxRefusalTest,
    ::testing::Values(RefusalCase{"EmptyReplyAddressInternal", SendFaxCommand::RelayInternal, "",
                                  QUILLON_TEST_GATEWAY, "ReplyAddress"},
                      RefusalCase{"BlankReplyAddressMessageFile", SendFaxCommand::RelayMessageFile,
                                  "  ", QUILLON_TEST_GATEWAY, "ReplyAddress"},
                      RefusalCase{"PlaceholderGatewayInternal", SendFaxCommand::RelayInternal,
                                  "client@example.com", "fax-gateway@example.invalid",
                                  "cmake -DGatewayAddress="},
                      RefusalCase{"PlaceholderGatewayMessageFile", SendFaxCommand::RelayMessageFile,
                                  "client@example.com", "fax-gateway@example.invalid",
                                  "cmake -DGatewayAddress="},
                      RefusalCase{"PlaceholderGatewayMailClient", SendFaxCommand::RelayMailClient,
                                  "", "fax-gateway@example.invalid", "cmake -DGatewayAddress="}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(SendFaxCommandTest, UnknownRelayEndsAfterTheFaxImage)
{
    // 7 matches none of the relay constants used here, so the command writes the fax image,
    // switches the document name to it and then does nothing further: no prompt, no history
    // change, window still shown. Other tests use this value to stop right after the image.
    host.ini.EMailSendMethod = 7;
    command.acSendFaxExecute();
    EXPECT_EQ(host.file, faxImagePath());
    EXPECT_TRUE(QFile::exists(faxImagePath()));
    EXPECT_TRUE(host.visible);
    EXPECT_TRUE(host.prompts.texts().isEmpty());
    EXPECT_FALSE(command.isRunning());
    EXPECT_EQ(host.ini.LastFaxNumbers, QStringList{"999 (Older)"});
}

TEST_F(SendFaxCommandTest, OutputResolutionChangesTheFaxImageNotTheDocument)
{
    // A failed attempt leaves the editor open; its pages must still be the
    // ones the user sees, or the next attempt would send them misscaled.
    host.ini.EMailSendMethod = 7;
    // The page must not already be at 300 dpi, or an unchanged page would prove nothing.
    host.ini.ChangeOutputDPI = true;
    host.ini.OutputDPI = 300;
    const QSize before = host.pageList.page(0).image().size();
    const int dpiBefore = host.pageList.page(0).parameters().dpiX;
    ASSERT_NE(dpiBefore, 300);
    command.acSendFaxExecute();
    ASSERT_TRUE(QFile::exists(faxImagePath()));
    EXPECT_EQ(host.pageList.page(0).image().size(), before);
    EXPECT_EQ(host.pageList.page(0).parameters().dpiX, dpiBefore);
}

TEST_F(SendFaxCommandTest, MessageFileRelaySavesOpensAndCloses)
{
    // The message file is named after the second, so it is written into this test's folder to keep
    // parallel tests apart.
    const TemporaryFolderIn temporary(folder.path());
    host.ini.EMailSendMethod = SendFaxCommand::RelayMessageFile;
    QStringList opened;
    command.setFileOpener(std::make_unique<RecordingOpener>(opened));
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(runToEnd(completed));
    EXPECT_TRUE(completed.at(0).at(0).toBool()) << "the opener's answer is not examined";
    ASSERT_EQ(opened.size(), 1);
    // The file is read, then removed, before the parsing checks run, so a failed check does not
    // leave it behind.
    const QByteArray message = testfiles::read(opened.first());
    QFile::remove(opened.first());
    const QJsonObject parsed = messageparser::parse(message);
    const QByteArray text =
        messageparser::partBytes(parsed.value("parts").toArray().at(0).toObject());
    EXPECT_TRUE(text.startsWith("Please do not change message text! For sending email"));
    // The first part carries the parameters as lines ending in CRLF; X-FaxFile holds only the
    // image's file name, without its folder.
    EXPECT_TRUE(text.contains("\r\nX-FaxFile=file_20150305090700123.tif\r\n"));
    EXPECT_EQ(host.ini.LastFaxNumbers.value(0), host.numberText);
    EXPECT_TRUE(host.closed);
    EXPECT_TRUE(host.sent);
}

// stored goes into TIni::LanguageID, inForce into the host's language override, and parameter is
// the exact line expected in the message text.
struct LanguageCase
{
    const char* name;
    int stored;
    std::optional<int> inForce;
    const char* parameter;
};

void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendFaxLanguageTest : public SendFaxCommandTest,
                            public ::testing::WithParamInterface<LanguageCase>
{
};

// X-LanguageID names the language the user sees, which the stored choice
// is not when its file is missing or a first-start wizard was cancelled.
TEST_P(SendFaxLanguageTest, XLanguageIdIsTheLanguageInForce)
{
    const TemporaryFolderIn temporary(folder.path());
    host.ini.EMailSendMethod = SendFaxCommand::RelayMessageFile;
    host.ini.LanguageID = GetParam().stored;
    // An empty optional leaves languageInForce to the base class.
    host.language = GetParam().inForce;
    QStringList opened;
    command.setFileOpener(std::make_unique<RecordingOpener>(opened));
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(runToEnd(completed));
    ASSERT_EQ(opened.size(), 1);
    const QByteArray message = testfiles::read(opened.first());
    QFile::remove(opened.first());
    const QByteArray text = messageparser::partBytes(
        messageparser::parse(message).value("parts").toArray().at(0).toObject());
    EXPECT_TRUE(text.contains(QByteArray("\r\n") + GetParam().parameter + "\r\n"))
        << text.toStdString();
}

// The parameter is the in-force language as four hex digits after "$": 1049 is 0x419, giving
// "$0419". With 1049 stored but no in-force override, the line is "$0409", that is 1033, so the
// stored value is not what gets sent. Likewise, 1033 stored with 1049 in force sends "$0419".
INSTANTIATE_TEST_SUITE_P(
    Languages, SendFaxLanguageTest,
    ::testing::Values(
        // No Russian language file is registered in this process.
        LanguageCase{"StoredRussianWithoutItsFile", 1049, std::nullopt, "X-LanguageID=$0409"},
        LanguageCase{"RussianInForce", 1049, 1049, "X-LanguageID=$0419"},
        LanguageCase{"CancelledWizardLeftEnglishStored", 1033, 1049, "X-LanguageID=$0419"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

// A mail program that takes every message at once.
class AcceptingMailClient : public MailClient
{
public:
    // Each message is recorded, and handedOver is emitted from a zero timer, so the signal arrives
    // after send has returned, as it would from a real mail program.
    explicit AcceptingMailClient(std::vector<MailClientMessage>& sent) : m_sent(sent) {}
    void send(const MailClientMessage& message) override
    {
        m_sent.push_back(message);
        QTimer::singleShot(0, this, &MailClient::handedOver);
    }

private:
    std::vector<MailClientMessage>& m_sent;
};

TEST_F(SendFaxCommandTest, MailClientRelayHandsOverAndCloses)
{
    // TMPDIR is saved by hand and restored before the first ASSERT, because an ASSERT returns from
    // the test and would otherwise leave the variable pointing at a folder that is about to be
    // deleted.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", folder.path().toLocal8Bit());
    host.ini.EMailSendMethod = SendFaxCommand::RelayMailClient;
    // The mail program writes the user's own address as From.
    host.ini.ReplyAddress.clear();
    std::vector<MailClientMessage> sent;
    command.setMailControlFactory([&sent] {
        return std::make_unique<TMapiControl>(std::make_unique<AcceptingMailClient>(sent));
    });
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    const bool ended = runToEnd(completed);
    qputenv("TMPDIR", savedTemp);
    ASSERT_TRUE(ended);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subject, host.numberText);
    // The body starts with the instruction line, a blank line and then X-Name taken from CardName
    // ("4711" from SetUp).
    EXPECT_TRUE(sent[0].body.startsWith("Please do not change message text!\r\n\r\nX-Name=4711"));
    ASSERT_EQ(sent[0].attachmentPaths.size(), 1);
    EXPECT_TRUE(sent[0].attachmentPaths[0].endsWith("file_20150305090700123.tif"));
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(host.ini.LastFaxNumbers.value(0), host.numberText);
}

TEST_F(SendFaxCommandTest, MultiAddressModeSkipsTheNumberCheck)
{
    // The number field is empty; in multi-fax mode the numbers come from the additional parameters
    // instead. Relay 7 then stops the send after the image, so the test sees only that no prompt
    // appeared and the image was written.
    host.numberText.clear();
    host.additional.multiFax = true;
    host.additional.multiFaxNumbers = {"111", "222"};
    host.ini.EMailSendMethod = 7;
    command.acSendFaxExecute();
    EXPECT_TRUE(host.prompts.texts().isEmpty());
    EXPECT_TRUE(QFile::exists(faxImagePath()));
}

TEST_F(SendFaxCommandTest, SmtpFailureKeepsTheImageAndTheHistory)
{
    // The server rejects the recipient; its reply text appears quoted in the error prompt.
    SmtpTestServer server({"--reject-rcpt"});
    ASSERT_TRUE(server.isRunning());
    host.ini.EMailServerPort = server.port();
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(runToEnd(completed));
    EXPECT_FALSE(completed.at(0).at(0).toBool());
    EXPECT_EQ(host.prompts.texts(),
              QStringList{"Send message error: \"550 5.1.1 No such user here\". Check mail "
                          "settings!"});
    EXPECT_TRUE(host.visible);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(QFile::exists(faxImagePath()));
    EXPECT_EQ(host.ini.LastFaxNumbers, QStringList{"999 (Older)"});
    EXPECT_FALSE(host.sent);
    EXPECT_FALSE(host.closed);
    // A failed send saves no settings and leaves the history, the sent flag and the window as they
    // were, while the fax image stays on disk.
    EXPECT_EQ(host.saveCount, 0);
}

TEST_F(SendFaxCommandTest, NoServerSetShowsTheWindowAgainWithAnEmptyReason)
{
    // With no server name, the error prompt is still shown, with an empty quoted reason between
    // the quotes.
    host.ini.EMailServer.clear();
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(runToEnd(completed));
    EXPECT_EQ(host.prompts.texts(), QStringList{"Send message error: \"\". Check mail settings!"});
    EXPECT_TRUE(host.visible);
}

TEST_F(SendFaxCommandTest, SuccessRecordsTheNumberSavesAndCloses)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    host.ini.EMailServerPort = server.port();
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(runToEnd(completed));
    EXPECT_TRUE(completed.at(0).at(0).toBool());
    EXPECT_TRUE(host.prompts.texts().isEmpty()) << host.prompts.texts().join('|').toStdString();
    // The sent number goes to the front of the history, ahead of the older entry.
    EXPECT_EQ(host.ini.LastFaxNumbers, QStringList({"123456 (My Favorite Client)", "999 (Older)"}));
    EXPECT_TRUE(host.sent);
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(host.saveCount, 1);
    EXPECT_FALSE(host.visible);
    EXPECT_FALSE(progress.isVisible());

    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    const QJsonObject parsed = messageparser::parse(received[0].message);
    EXPECT_EQ(messageparser::header(parsed, "Subject"), "123456 (My Favorite Client)");
    EXPECT_EQ(messageparser::header(parsed, "X-FaxFile"), "file_20150305090700123.tif");
    EXPECT_EQ(messageparser::header(parsed, "X-Name"), "4711");
    // Only the length of the password is checked: 32 characters.
    EXPECT_EQ(messageparser::header(parsed, "X-Password").size(), 32);
    EXPECT_TRUE(parsed.value("message_id_defects").toArray().isEmpty());
    // The id names the host the way the greeting does.
    const QString greeting = server.commands().filter(QRegularExpression("^EHLO ")).value(0);
    EXPECT_TRUE(messageparser::header(parsed, "Message-ID").endsWith('@' + greeting.mid(5) + '>'))
        << greeting.toStdString();
}

TEST_F(SendFaxCommandTest, ProgressWindowStaysShownThroughTheFinalWait)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    host.ini.EMailServerPort = server.port();
    // The full success wait replaces SetUp's 10 ms, so there is time to look at the form between
    // the server accepting the message and completion.
    command.setSuccessWait(SendFaxCommand::kSuccessWaitMs);
    QSignalSpy accepted(&command.relay(), &SmtpRelay::finished);
    command.acSendFaxExecute();
    ASSERT_TRUE(accepted.wait(kWaitMs));
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.statusLines().contains("Connected."));
    EXPECT_FALSE(host.closed);
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(completed.wait(kWaitMs));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(host.closed);
}

// Closing "Sending mail" with its close box (or Escape) while the exchange
// runs: the window as after a failure, the plain reason, and a later attempt
// that goes through.
TEST_F(SendFaxCommandTest, ClosingTheProgressWindowCancelsTheExchange)
{
    {
        // The server stops answering at EHLO; once it has logged exactly one command, the exchange
        // is known to be hanging there.
        SmtpTestServer stalled({"--stall", "ehlo"});
        ASSERT_TRUE(stalled.isRunning());
        host.ini.EMailServerPort = stalled.port();
        QSignalSpy completed(&command, &SendFaxCommand::completed);
        command.acSendFaxExecute();
        ASSERT_TRUE(QTest::qWaitFor([&] { return stalled.commands().size() == 1; }, kWaitMs));
        ASSERT_TRUE(progress.isVisible());

        // Closing the form cancels synchronously: completed has already fired by the next line.
        progress.close();

        ASSERT_EQ(completed.size(), 1);
        EXPECT_FALSE(completed.at(0).at(0).toBool());
        EXPECT_EQ(host.prompts.texts(), QStringList{"Sending was cancelled"});
        EXPECT_EQ(host.prompts.shown().at(0).icon, Prompter::Icon::Information);
        EXPECT_FALSE(command.isRunning());
        EXPECT_TRUE(host.visible);
        EXPECT_FALSE(progress.isVisible());
        EXPECT_TRUE(progress.statusLines().contains("Disconnected."));
        EXPECT_TRUE(QFile::exists(faxImagePath()));
        // The command still knows the image path it wrote, even though the send was cancelled.
        EXPECT_EQ(command.writtenFaxImage(), faxImagePath());
        EXPECT_EQ(host.ini.LastFaxNumbers, QStringList{"999 (Older)"});
        EXPECT_FALSE(host.sent);
        EXPECT_FALSE(host.closed);
        EXPECT_EQ(host.saveCount, 0);
    }
    // The stalled server went out of scope with its block; the same command object must then
    // succeed against a normal server.
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    host.ini.EMailServerPort = server.port();
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(runToEnd(completed));
    EXPECT_TRUE(completed.at(0).at(0).toBool());
    EXPECT_EQ(server.messages().size(), 1u);
}

TEST_F(SendFaxCommandTest, CancelAfterTheWholeMessageSaysTheFaxMayStillGo)
{
    // The server stalls after it has received the whole message, so a cancel at this point cannot
    // take back what it already holds.
    SmtpTestServer server({"--stall", "data"});
    ASSERT_TRUE(server.isRunning());
    host.ini.EMailServerPort = server.port();
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    command.acSendFaxExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.messages().size() == 1; }, kWaitMs));

    progress.close();

    ASSERT_EQ(completed.size(), 1);
    EXPECT_FALSE(completed.at(0).at(0).toBool());
    ASSERT_EQ(host.prompts.texts().size(), 1);
    EXPECT_TRUE(host.prompts.texts().at(0).startsWith("Sending was cancelled, but the whole"))
        << host.prompts.texts().at(0).toStdString();
    EXPECT_TRUE(host.visible);
    EXPECT_TRUE(QFile::exists(faxImagePath()));
    EXPECT_EQ(host.ini.LastFaxNumbers, QStringList{"999 (Older)"});
}

// The fax went: closing the window during the wait after it only ends the
// wait early, it undoes nothing.
TEST_F(SendFaxCommandTest, ClosingTheProgressWindowInTheFinalWaitKeepsTheSend)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    host.ini.EMailServerPort = server.port();
    // A one-minute wait that only the close below can end within the test.
    command.setSuccessWait(60 * 1000);
    QSignalSpy accepted(&command.relay(), &SmtpRelay::finished);
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    command.acSendFaxExecute();
    ASSERT_TRUE(accepted.wait(kWaitMs));
    ASSERT_TRUE(completed.isEmpty());

    // Closing the form here only ends the wait early: completed reports success and the host is
    // closed, saved and marked sent, with no prompt.
    progress.close();

    ASSERT_EQ(completed.size(), 1);
    EXPECT_TRUE(completed.at(0).at(0).toBool());
    EXPECT_TRUE(host.prompts.texts().isEmpty()) << host.prompts.texts().join('|').toStdString();
    EXPECT_TRUE(host.sent);
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(host.saveCount, 1);
    EXPECT_EQ(host.ini.LastFaxNumbers.value(0), host.numberText);
    EXPECT_EQ(server.messages().size(), 1u);
}

TEST_F(SendFaxCommandTest, ClosingTheProgressWindowOfNoSendOfOursDoesNothing)
{
    // The form is shown without any send started, so closing it must prompt nothing and leave no
    // image recorded.
    progress.show();
    progress.close();
    EXPECT_TRUE(host.prompts.texts().isEmpty());
    EXPECT_TRUE(host.visible);
    EXPECT_TRUE(command.writtenFaxImage().isEmpty());
}

TEST_F(SendFaxCommandTest, RetryAfterFailureSendsAFreshRequest)
{
    {
        SmtpTestServer refusing({"--reject-rcpt"});
        host.ini.EMailServerPort = refusing.port();
        QSignalSpy completed(&command, &SendFaxCommand::completed);
        ASSERT_TRUE(runToEnd(completed));
    }
    // The image is removed between attempts, so its presence afterwards shows the second attempt
    // wrote it again.
    QFile::remove(faxImagePath());
    SmtpTestServer server;
    host.ini.EMailServerPort = server.port();
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(runToEnd(completed));
    EXPECT_TRUE(completed.at(0).at(0).toBool());
    EXPECT_TRUE(QFile::exists(faxImagePath())) << "the image is written again";
    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    // The second message must carry one recipient and two parts.
    EXPECT_EQ(received[0].envelope.value("rcpt_tos").toArray().size(), 1);
    const QJsonObject parsed = messageparser::parse(received[0].message);
    EXPECT_EQ(parsed.value("parts").toArray().size(), 2);
}

// Pages of noise: their fax image is over ten megabytes, far more than the
// loopback socket buffers hold.
std::vector<Page> noisePages()
{
    std::vector<Page> pages;
    // A fixed seed of 11 makes the noise the same on every run.
    QRandomGenerator random(11);
    for (int n = 0; n < 12; ++n) {
        // Format_Mono holds 8 pixels per byte: 1728 pixels give 216 bytes per line, that is 54
        // quint32 values, so fillRange fills each line completely.
        QImage image(1728, 2200, QImage::Format_Mono);
        for (int y = 0; y < image.height(); ++y)
            random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)),
                             image.bytesPerLine() / int(sizeof(quint32)));
        pages.push_back(Page(image, {}));
    }
    return pages;
}

// A server that takes DATA and then reads nothing more: the editor's send
// ends at the stall limit just as the command-line sender does, with the
// window back and the fax image kept.
TEST_F(SendFaxCommandTest, ServerThatStopsReadingEndsTheSendAtTheLimit)
{
    // The server accepts DATA and then stops reading, so the large image cannot be delivered.
    SmtpTestServer server({"--stop-reading-in-data"});
    ASSERT_TRUE(server.isRunning());
    host.ini.EMailServerPort = server.port();
    host.pageList.clear();
    for (Page& page : noisePages())
        host.pageList.append(page);
    // A reply timeout of 1500 ms is what appears as "1.5 seconds" in the expected error prompt.
    command.relay().client().setReplyTimeout(1500);
    QSignalSpy completed(&command, &SendFaxCommand::completed);
    ASSERT_TRUE(runToEnd(completed));
    EXPECT_FALSE(completed.at(0).at(0).toBool());
    EXPECT_EQ(host.prompts.texts(),
              QStringList{"Send message error: \"The mail server took nothing of the message for "
                          "1.5 seconds.\". Check mail settings!"});
    EXPECT_TRUE(host.visible);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(QFile::exists(faxImagePath()));
}

} // namespace
