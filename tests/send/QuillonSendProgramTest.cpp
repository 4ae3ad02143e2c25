/*
 * Runs the built send program as a child process against a local SMTP test server and checks what
 * it leaves behind. Each test has its own temporary folder holding the documents, a settings file
 * written by writeSettings, and a tmp folder given to the program as TMPDIR, so any fax image
 * file_*.tif it forgets can be counted. Results are read from the exit code (0 sent, 2 bad input,
 * 3 send refused, 128 plus the signal number when stopped), from stderr, from the message as the
 * server or --message-out received it, parsed by messageparser, and from the number history
 * re-read from the settings file. The desktop relay tests put shell scripts named xdg-open and
 * xdg-email first on PATH and read back the arguments the program gave them.
 */
#include "document/core/DocumentReaders.h"
#include "fax/core/FaxImage.h"
#include "send/core/GatewayAddress.h"
#include "settings/core/TIni.h"

#include "tests/send/MessageParser.h"
#include "tests/send/SmtpTestServer.h"
#include "tests/support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The number has digits plus a client name in brackets, and it is passed whole as the Subject and
// as the history entry.
const QString kNumber = QStringLiteral("123456 (My Favorite Client)");

// exitCode starts at -1, which no check in these tests expects, so an unset result cannot pass.
struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QString error;
};

// Each mark moves the 50 by 50 square by 20 pixels, so mark 1 puts it at x = 20 and mark 3 at x =
// 60.
Page drawnPage(int mark)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20 * mark, 20, 50, 50, Qt::black);
    painter.end();
    return Page(image, {});
}

class QuillonSendProgramTest : public ::testing::Test
{
protected:
    // The TIFF holds two pages and the PNG one, which is why a run with both documents must
    // deliver three pages.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The program's TMPDIR must exist before any run, or faxImagesLeft would list a missing
        // folder as empty whatever the program did.
        QDir().mkpath(tempFolder());
        tiffDocument = folder.filePath("doc.tif");
        ASSERT_TRUE(
            WriteFaxImage(std::vector<Page>{drawnPage(1), drawnPage(2)}, tiffDocument).ok());
        pngDocument = folder.filePath("cover.png");
        ASSERT_TRUE(drawnPage(3).image().save(pngDocument));
        settingsFile = folder.filePath("quillon2.ini");
        // Port 0 is enough for tests that never reach a server. Tests that need the SMTP server
        // rewrite the settings with its port.
        writeSettings(0);
    }

    QString tempFolder() const { return folder.filePath("tmp"); }

    // QString::arg fills the lowest-numbered placeholder left, so the port, reply address and
    // language go into %1, %2 and %3 in that order. An empty reply address writes the key with no
    // value.
    void writeSettings(int port, const QString& replyAddress = "client@example.com",
                       int languageId = 1033)
    {
        testfiles::write(settingsFile,
                         QStringLiteral("[Email]\nEMailServer=127.0.0.1\n"
                                        "EMailServerPort=%1\n"
                                        "[Common]\nEMailSendMethod=1\nHistoryCount=20\n"
                                        "LanguageID=%3\n"
                                        "DefaultPrinter=Office Laser\n"
                                        "[Info]\nCardName=4711\nPassMode=1\n"
                                        "ReplyAddress=%2\n")
                             .arg(port)
                             .arg(replyAddress)
                             .arg(languageId)
                             .toUtf8());
    }

    // The tests' copy of the program, which sends to a gateway of their own.
    ProgramRun run(const QStringList& arguments,
                   const QString& programPath = QStringLiteral(QUILLON_SEND_EXE))
    {
        // The exit code is read even if waitForFinished timed out, and the failed expectation then
        // marks the test.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", tempFolder());
        program.setProcessEnvironment(environment);
        program.start(programPath, arguments);
        EXPECT_TRUE(program.waitForFinished(60000));
        return {program.exitCode(), program.readAllStandardOutput(),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

    // An empty list after a run means the program removed the fax image it wrote into TMPDIR.
    QStringList faxImagesLeft() const
    {
        return QDir(tempFolder()).entryList({"file_*.tif"}, QDir::Files);
    }

    // The settings file is loaded afresh on each call, so this shows what the last run wrote.
    QStringList history() const
    {
        TIni ini;
        ini.LoadFromFile(settingsFile);
        return ini.LastFaxNumbers;
    }

    // Everything a test writes lives in this folder, including the program's TMPDIR, and it goes
    // away with the fixture.
    QTemporaryDir folder;
    QString tiffDocument;
    QString pngDocument;
    QString settingsFile;
};

TEST_F(QuillonSendProgramTest, SendsEveryPageOfEveryDocumentAndRecordsTheNumber)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    writeSettings(server.port());

    const ProgramRun result =
        run({"--settings", settingsFile, "--verbose", "-n", kNumber, tiffDocument, pngDocument});

    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("Connected.")) << "--verbose shows the status lines";
    // One message carries both documents.
    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    const QJsonObject parsed = messageparser::parse(received[0].message);
    EXPECT_EQ(messageparser::header(parsed, "Subject"), kNumber);
    const QString faxFile = messageparser::header(parsed, "X-FaxFile");
    // The attachment name is "file_" and 17 digits, the same pattern faxImagesLeft looks for.
    EXPECT_TRUE(QRegularExpression("^file_\\d{17}\\.tif$").match(faxFile).hasMatch())
        << faxFile.toStdString();
    // The second part of the parsed message is written out and read back as a document, so all
    // pages are counted as received.
    const QJsonObject image = parsed.value("parts").toArray().at(1).toObject();
    const QString copy = folder.filePath("received.tif");
    testfiles::write(copy, messageparser::partBytes(image));
    const Result<std::vector<Page>> pages = DocumentReaders::read(copy);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    EXPECT_EQ(pages.value().size(), 3u);

    EXPECT_EQ(history().value(0), kNumber);
    // This program has no printers: the desktop program's choice stays.
    EXPECT_TRUE(testfiles::read(settingsFile).contains("\nDefaultPrinter=Office Laser\n"));
    EXPECT_TRUE(faxImagesLeft().isEmpty());
    EXPECT_EQ(messageparser::header(parsed, "To"), QUILLON_TEST_GATEWAY);
    // An empty list means the parser found nothing wrong with the Message-ID header.
    EXPECT_TRUE(parsed.value("message_id_defects").toArray().isEmpty());

    // Once more to the same number: the history is as it was, and the file
    // is left alone rather than written again.
    const QDateTime longAgo(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(run({"--settings", settingsFile, "-n", kNumber, tiffDocument}).exitCode, 0);
    EXPECT_EQ(server.messages().size(), 2u);
    EXPECT_EQ(QFileInfo(settingsFile).lastModified().toUTC(), longAgo);
}

// The executable under test here is the program as built, not the tests' copy. A build whose
// gateway address still ends in the reserved ".invalid" must refuse in one line, before it
// connects, writes history or leaves a fax image.
TEST_F(QuillonSendProgramTest, TheBuildsPlaceholderGatewayIsRefused)
{
    if (!GatewayAddress::Current().endsWith(".invalid"))
        GTEST_SKIP() << "this build has a gateway address of its own";
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    writeSettings(server.port());
    const ProgramRun result = run({"--settings", settingsFile, "-n", kNumber, tiffDocument},
                                  QStringLiteral(QUILLON_SEND_BUILD_EXE));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.error.contains("cmake -DGatewayAddress=")) << result.error.toStdString();
    EXPECT_EQ(result.error.trimmed().count('\n'), 0);
    EXPECT_TRUE(server.commands().isEmpty()) << "nothing was connected";
    EXPECT_TRUE(server.messages().empty());
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(faxImagesLeft().isEmpty());
}

// Without a window the language in force is the stored one when its file
// lies beside the program, else English.
TEST_F(QuillonSendProgramTest, LanguageIsTheStoredOneOnlyWithItsFileBesideTheProgram)
{
    // A private copy of the program lets the test decide whether a language file lies beside it.
    const QString programFolder = folder.filePath("program");
    QDir().mkpath(programFolder);
    const QString program = programFolder + "/quillon2-send";
    ASSERT_TRUE(QFile::copy(QUILLON_SEND_EXE, program));
    // 1049 is 0x419 in hex, which the header writes as $0419. The English fallback 1033 is 0x409,
    // written as $0409.
    writeSettings(0, "client@example.com", 1049);
    const QStringList arguments{"--settings", settingsFile, "--message-out", "-",
                                "-n",         kNumber,      tiffDocument};

    // There is no russian.lng beside the copy yet, so the stored language is ignored.
    const ProgramRun english = run(arguments, program);
    EXPECT_EQ(english.exitCode, 0) << english.error.toStdString();
    EXPECT_EQ(messageparser::header(messageparser::parse(english.out), "X-LanguageID"), "$0409");

    ASSERT_TRUE(
        QFile::copy(QUILLON_SOURCE_DIR "/lang/russian.lng", programFolder + "/russian.lng"));
    const ProgramRun russian = run(arguments, program);
    EXPECT_EQ(russian.exitCode, 0) << russian.error.toStdString();
    EXPECT_EQ(messageparser::header(messageparser::parse(russian.out), "X-LanguageID"), "$0419");
    // With the language file present, the missing-digits error from the NumberWithoutDigits case
    // comes out in Russian.
    const ProgramRun noNumber =
        run({"--settings", settingsFile, "-n", "(Client)", tiffDocument}, program);
    EXPECT_EQ(noNumber.exitCode, 2);
    EXPECT_EQ(noNumber.error.trimmed(), QString::fromUtf8("Заполните номер телефона!"));
}

// "--send-at" is passed in the form dd.MM.yyyy hh:mm:ss and comes back unchanged in X-SendDT.
// CardName 4711 from the settings becomes X-Name.
TEST_F(QuillonSendProgramTest, MessageOutWritesWhatTheRelayWouldSendAndSendsNothing)
{
    const QString messageFile = folder.filePath("request.eml");
    const ProgramRun toFile =
        run({"--settings", settingsFile, "--message-out", messageFile, "--debug", "--send-at",
             "05.03.2015 09:07:00", "-n", kNumber, tiffDocument});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.error.toStdString();
    const QJsonObject parsed = messageparser::parse(testfiles::read(messageFile));
    EXPECT_EQ(messageparser::header(parsed, "X-SendDT"), "05.03.2015 09:07:00");
    EXPECT_EQ(messageparser::header(parsed, "X-Debug"), "Y");
    EXPECT_EQ(messageparser::header(parsed, "X-Name"), "4711");

    // "-" sends the message to stdout. Neither run sends anything, records a number or leaves a
    // fax image.
    const ProgramRun toStdout =
        run({"--settings", settingsFile, "--message-out", "-", "-n", kNumber, tiffDocument});
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_EQ(messageparser::header(messageparser::parse(toStdout.out), "Subject"), kNumber);

    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(faxImagesLeft().isEmpty());
}

// "abc" has no digit, so it is dropped with a warning while the run still succeeds. With --multi
// the number may be empty.
TEST_F(QuillonSendProgramTest, MultiAddressListDropsInvalidLines)
{
    const QString list = folder.filePath("numbers.txt");
    testfiles::write(list, "111 (A)\r\nabc\r\n222 (B)\r\n");
    const ProgramRun result = run({"--settings", settingsFile, "--multi", list, "--message-out",
                                   "-", "-n", "", tiffDocument});
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    EXPECT_EQ(result.error.trimmed(), "Follow phone numbers is invalid and deleted: abc");
    const QJsonObject parsed = messageparser::parse(result.out);
    EXPECT_EQ(messageparser::header(parsed, "X-MultyFax"), "multyfax_numbers.txt");
    // The third part holds the list that is kept, joined by CRLF with no line end after the last
    // number.
    const QJsonObject listPart = parsed.value("parts").toArray().at(2).toObject();
    EXPECT_EQ(messageparser::partBytes(listPart), "111 (A)\r\n222 (B)");
}

struct UsageCase
{
    const char* name;
    // "%doc", "%settings", "%noreply" (settings without a reply address) and
    // "%list" are replaced
    QStringList arguments;
    const char* errorContains;
};

// gtest prints each case by its name instead of dumping the struct's bytes.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuillonSendUsageTest : public QuillonSendProgramTest,
                             public ::testing::WithParamInterface<UsageCase>
{
};

// The list has one usable number and "abc", which is too short for --multi. The noreply settings
// are the normal ones with the reply address blanked.
TEST_P(QuillonSendUsageTest, ExitsWithTwoAndOneLine)
{
    const QString list = folder.filePath("one.txt");
    testfiles::write(list, "111\nabc\n");
    const QString noReplyAddress = folder.filePath("noreply.ini");
    testfiles::write(noReplyAddress,
                     testfiles::read(settingsFile).replace("client@example.com", ""));
    QStringList arguments;
    // Each argument is copied, so replace changes the copy and leaves the case's own list as it
    // was.
    for (QString argument : GetParam().arguments)
        arguments << argument.replace("%doc", tiffDocument)
                         .replace("%settings", settingsFile)
                         .replace("%noreply", noReplyAddress)
                         .replace("%list", list);
    const ProgramRun result = run(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.error.contains(GetParam().errorContains)) << result.error.toStdString();
    // The count is compared with a bool, so only ShortList may have two lines. Its list also holds
    // "abc", which MultiAddressListDropsInvalidLines shows is reported on a line of its own.
    EXPECT_EQ(result.error.trimmed().count('\n'), GetParam().name == std::string("ShortList"));
    EXPECT_TRUE(faxImagesLeft().isEmpty());
}

// The three EmptyReplyAddress cases show that the SMTP relay, --relay 2 and --message-out all need
// a reply address. MailProgramNeedsNoReplyAddress shows that --relay 0 does not.
INSTANTIATE_TEST_SUITE_P(
    Arguments, QuillonSendUsageTest,
    ::testing::Values(
        UsageCase{"NoNumber", {"--settings", "%settings", "%doc"}, "-n TEXT"},
        UsageCase{"NoDocument", {"--settings", "%settings", "-n", "123"}, "No document"},
        UsageCase{"NumberWithoutDigits",
                  {"--settings", "%settings", "-n", "(Client)", "%doc"},
                  "Please full phone number!"},
        UsageCase{"BadSendTime",
                  {"--settings", "%settings", "--send-at", "2015-03-05", "-n", "1", "%doc"},
                  "--send-at"},
        UsageCase{"MissingDocument",
                  {"--settings", "%settings", "-n", "1", "/nonexistent/doc.tif"},
                  "doc.tif"},
        UsageCase{"MissingSettings",
                  {"--settings", "/nonexistent.ini", "-n", "1", "%doc"},
                  "nonexistent.ini"},
        UsageCase{"UnknownOption", {"--bogus", "-n", "1", "%doc"}, "bogus"},
        UsageCase{"UnknownRelay",
                  {"--settings", "%settings", "--relay", "5", "-n", "1", "%doc"},
                  "There is no relay 5"},
        UsageCase{"ShortList",
                  {"--settings", "%settings", "--multi", "%list", "-n", "", "%doc"},
                  "Please, specify more onel multy fax phone numbers!"},
        UsageCase{
            "EmptyReplyAddress", {"--settings", "%noreply", "-n", "1", "%doc"}, "ReplyAddress"},
        UsageCase{"EmptyReplyAddressMessageFile",
                  {"--settings", "%noreply", "--relay", "2", "-n", "1", "%doc"},
                  "ReplyAddress"},
        UsageCase{"EmptyReplyAddressMessageOut",
                  {"--settings", "%noreply", "--message-out", "-", "-n", "1", "%doc"},
                  "ReplyAddress"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// "--reject-rcpt" makes the server refuse the recipient. The program must pass the server's reply
// on in quotes, exit with 3, and record nothing.
TEST_F(QuillonSendProgramTest, RelayFailureExitsWithThreeAndTheSendErrorText)
{
    SmtpTestServer server({"--reject-rcpt"});
    ASSERT_TRUE(server.isRunning());
    writeSettings(server.port());
    const ProgramRun result = run({"--settings", settingsFile, "-n", kNumber, tiffDocument});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.error.trimmed(),
              "Send message error: \"550 5.1.1 No such user here\". Check mail settings!");
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(faxImagesLeft().isEmpty());
}

// The exchange starts while the fax image is made; a document that cannot be
// read ends it with nothing sent, and the document's fault is what is told.
TEST_F(QuillonSendProgramTest, UnreadableDocumentEndsTheExchangeOpenedMeanwhile)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    writeSettings(server.port());
    const QString damaged = folder.filePath("damaged.tif");
    // Keeping only the first 200 bytes gives a TIFF that starts well but cannot be read whole.
    testfiles::write(damaged, testfiles::read(tiffDocument).left(200));

    const ProgramRun result = run({"--settings", settingsFile, "-n", kNumber, damaged});

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.error.contains("damaged.tif")) << result.error.toStdString();
    EXPECT_EQ(result.error.trimmed().count('\n'), 0) << result.error.toStdString();
    // The program may already have connected and sent commands, but it must stop before DATA.
    EXPECT_FALSE(server.commands().contains("DATA"));
    EXPECT_TRUE(server.messages().empty());
    EXPECT_TRUE(faxImagesLeft().isEmpty());
    EXPECT_TRUE(history().isEmpty());
}

// The program is stopped by a signal while the server keeps it waiting: it
// ends its exchange, removes its fax image and says in one line whether
// anything may have gone out.
struct SignalCase
{
    const char* name;
    int signalNumber;
    const char* stallAt;
    int exitCode;
    const char* message;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuillonSendSignalTest : public QuillonSendProgramTest,
                              public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(QuillonSendSignalTest, EndsTheExchangeRemovesTheFaxImageAndSaysSo)
{
    const SignalCase& c = GetParam();
    // "ehlo" keeps the program waiting at its greeting, so nothing has gone out yet. "data" lets
    // the whole message through before the server stalls.
    SmtpTestServer server({"--stall", c.stallAt});
    ASSERT_TRUE(server.isRunning());
    writeSettings(server.port());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", tempFolder());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUILLON_SEND_EXE),
                  {"--settings", settingsFile, "-n", kNumber, tiffDocument});
    ASSERT_TRUE(program.waitForStarted());
    // At the "data" stall, the signal is sent only once the server holds the message. Otherwise it
    // is sent at the first command. In both cases the fax image must exist, so the test can see it
    // removed.
    const bool atMessage = std::string(c.stallAt) == "data";
    // The exchange gets under way while the fax image is made.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (atMessage ? server.messages().size() == 1 : server.commands().size() == 1) &&
                   faxImagesLeft().size() == 1;
        },
        30000));

    // The signal goes straight to the process id, so the program's own handling is tested, not
    // QProcess's terminate.
    ASSERT_EQ(::kill(pid_t(program.processId()), c.signalNumber), 0);

    ASSERT_TRUE(program.waitForFinished(30000));
    // NormalExit means the program caught the signal and exited by itself. The codes follow the
    // 128 plus signal rule: 128 + 2 = 130 for SIGINT and 128 + 15 = 143 for SIGTERM.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode);
    // stderr must hold exactly the one line and its line end, with nothing else.
    EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardError()), QString(c.message) + "\n");
    EXPECT_TRUE(faxImagesLeft().isEmpty());
    EXPECT_TRUE(history().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, QuillonSendSignalTest,
    ::testing::Values(SignalCase{"InterruptAtTheGreeting", SIGINT, "ehlo", 130,
                                 "quillon2-send: interrupted; nothing was sent"},
                      SignalCase{"TerminateAtTheGreeting", SIGTERM, "ehlo", 143,
                                 "quillon2-send: terminated; nothing was sent"},
                      SignalCase{"InterruptAfterTheWholeMessage", SIGINT, "data", 130,
                                 "quillon2-send: interrupted; the whole message had gone to the "
                                 "server, so the fax may have been sent"}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

} // namespace

namespace {

// Stand-ins for xdg-open and xdg-email on PATH: they record their arguments
// (the record appears whole, under its name only once written) and end with
// the status the test asks for.
void installDesktopTool(const QString& folder, const QString& name, int exitCode)
{
    // arg fills both %1 with the script's own path and leaves printf's %s as it is, because arg
    // replaces only numbered markers. printf writes each argument on a line of its own.
    const QString path = folder + "/" + name;
    testfiles::write(path, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.args.part\"\n"
                                          "mv \"%1.args.part\" \"%1.args\"\nexit %2\n")
                               .arg(path)
                               .arg(exitCode)
                               .toUtf8());
    // The owner-execute bit lets the script be found and run through PATH.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

class QuillonSendDesktopRelayTest : public QuillonSendProgramTest
{
protected:
    // The tools' folder goes first on PATH, so the program finds these scripts before any
    // installed xdg-open or xdg-email.
    ProgramRun runWithTools(const QStringList& arguments)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", tempFolder());
        environment.insert("PATH", bin() + ":" + environment.value("PATH"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUILLON_SEND_EXE), arguments);
        EXPECT_TRUE(program.waitForFinished(60000));
        return {program.exitCode(), program.readAllStandardOutput(),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

    QString bin() const { return folder.filePath("bin"); }
    // The program may hand over to a tool it does not wait for (xdg-open):
    // the record is waited for.
    QStringList argumentsOf(const QString& tool) const
    {
        const QString record = bin() + "/" + tool + ".args";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30000)) << "no record";
        return QString::fromLocal8Bit(testfiles::read(record)).split('\n', Qt::SkipEmptyParts);
    }
};

// With "--relay 2" the message is saved to a file and handed to xdg-open as its only argument.
// Parsing that file shows the full message was written.
TEST_F(QuillonSendDesktopRelayTest, MessageFileIsSavedAndOpened)
{
    installDesktopTool(bin(), "xdg-open", 0);
    const ProgramRun result =
        runWithTools({"--settings", settingsFile, "--relay", "2", "-n", kNumber, tiffDocument});
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    const QStringList opened = argumentsOf("xdg-open");
    ASSERT_EQ(opened.size(), 1);
    const QJsonObject parsed = messageparser::parse(testfiles::read(opened.first()));
    EXPECT_EQ(messageparser::header(parsed, "Subject"), kNumber);
    EXPECT_EQ(history().value(0), kNumber);
    // This program has no printers: the desktop program's choice stays.
    EXPECT_TRUE(testfiles::read(settingsFile).contains("\nDefaultPrinter=Office Laser\n"));
    EXPECT_TRUE(faxImagesLeft().isEmpty());
}

// "--relay 0" hands the message to xdg-email, and a zero status counts as sent and records the
// number.
TEST_F(QuillonSendDesktopRelayTest, MailProgramFailureExitsWithThree)
{
    installDesktopTool(bin(), "xdg-email", 0);
    const ProgramRun handedOver =
        runWithTools({"--settings", settingsFile, "--relay", "0", "-n", kNumber, tiffDocument});
    EXPECT_EQ(handedOver.exitCode, 0) << handedOver.error.toStdString();
    EXPECT_TRUE(argumentsOf("xdg-email").contains("--subject"));
    EXPECT_EQ(history().value(0), kNumber);

    // The tool now exits with 4, so the program reports a send error with exit code 3. The history
    // still starts with kNumber, so 777 was not recorded.
    installDesktopTool(bin(), "xdg-email", 4);
    const ProgramRun refused =
        runWithTools({"--settings", settingsFile, "--relay", "0", "-n", "777", tiffDocument});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(refused.error.startsWith("Send message error:")) << refused.error.toStdString();
    EXPECT_EQ(history().value(0), kNumber);
}

TEST_F(QuillonSendDesktopRelayTest, MailProgramNeedsNoReplyAddress)
{
    // The mail program writes the user's own address as From.
    writeSettings(0, "");
    installDesktopTool(bin(), "xdg-email", 0);
    const ProgramRun result =
        runWithTools({"--settings", settingsFile, "--relay", "0", "-n", kNumber, tiffDocument});
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    // The gateway address is among the tool's arguments, so the message is still addressed even
    // without a reply address.
    EXPECT_TRUE(argumentsOf("xdg-email").contains(QUILLON_TEST_GATEWAY));
    EXPECT_EQ(history().value(0), kNumber);
}

} // namespace
