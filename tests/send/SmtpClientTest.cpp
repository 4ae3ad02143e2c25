/*
 * Runs SmtpClient against SmtpTestServer processes and an in-process HaltingSmtpServer, then
 * compares what each server logged and stored with what every case expects. runExchange is the
 * shared driver: it builds a client, starts one send, waits for the single finished signal and
 * returns its success flag, its error text and every status text. Parameterised suites cover
 * normal exchanges, logins, TLS, stalls, cancellation, misbehaving servers and text cleanup.
 * Stand-alone tests cover dot-stuffing, host-name choice, the composer path and the lifetimes of
 * the client and the server process. Every server must be running before settingsFor reads its
 * port.
 */
#include "send/core/SmtpClient.h"
#include "platform/core/HostIdentity.h"
#include "send/core/MimeComposer.h"

#include "tests/send/MessageParser.h"
#include "tests/send/QStringPrinter.h"
#include "tests/send/SmtpTestServer.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

// Name handed to send as the greeting; it follows EHLO or HELO in every expected command list, so
// a change here changes each expectation built through kEhlo and greetingAndTransaction.
constexpr char kGreetingName[] = "quillon-test-client";
// Upper bound for every wait in this file. Where a case wants no timeout to fire, it also serves
// as the reply timeout.
constexpr int kWaitMs = 30000;

// Holds lines that start with a dot, and a line that is a lone dot. The server must store exactly
// these bytes, so the client has to double leading dots on the wire. An unstuffed lone "." would
// end DATA early.
const QByteArray kData = "Subject: test\r\n"
                         "\r\n"
                         "first line\r\n"
                         ".a line that begins with a dot\r\n"
                         ".\r\n"
                         "last line\r\n";

// The end of one exchange: the two arguments of finished, plus every statusChanged text in the
// order it came.
struct Outcome
{
    bool ok = false;
    QString error;
    QStringList status;
};

// replyTimeoutMs stays at the client's default unless a stall test passes a short limit such as
// 1000 or 1500.
Outcome runExchange(const SmtpSettings& settings, const SmtpClient::Mail& mail,
                    int replyTimeoutMs = SmtpClient::kDefaultReplyTimeoutMs)
{
    SmtpClient client;
    client.setReplyTimeout(replyTimeoutMs);
    // The spy is attached before send, so a finished signal emitted inside send itself is still
    // recorded.
    QSignalSpy finished(&client, &SmtpClient::finished);
    Outcome outcome;
    QObject::connect(&client, &SmtpClient::statusChanged,
                     [&outcome](const QString& text) { outcome.status << text; });
    client.send(settings, QString::fromLatin1(kGreetingName), mail);
    // QSignalSpy::wait waits only for a new emission, so waiting after finished has already fired
    // would sit out the full kWaitMs and then fail.
    if (finished.isEmpty()) {
        EXPECT_TRUE(finished.wait(kWaitMs));
    }
    // Exactly one finished per exchange; a second emission for the same send counts as a failure
    // here.
    EXPECT_EQ(finished.size(), 1);
    // Returning early keeps at(0) from being read on an empty spy.
    if (finished.isEmpty())
        return outcome;
    // The finished arguments are, in order, the success flag and the error text.
    outcome.ok = finished.at(0).at(0).toBool();
    outcome.error = finished.at(0).at(1).toString();
    EXPECT_FALSE(client.isBusy());
    return outcome;
}

SmtpClient::Mail sampleMail()
{
    // Sender, a single recipient and kData.
    return {"client@example.com", {"fax@gateway.example.net"}, kData};
}

// Megabytes of base64 lines with a few lines that start with a dot: it goes
// out a block at a time, and must arrive exactly.
QByteArray largeMessage()
{
    // For k from 0 to 81919, each multiple of 10000 (nine values, 0 through 80000) adds ".dot
    // line"; every other k adds a 78-byte line. That makes about 6.4 MB.
    QByteArray data = "Subject: large\r\n\r\n";
    const QByteArray line = QByteArray(76, 'Q') + "\r\n";
    for (int k = 0; k < 80 * 1024; ++k)
        data += (k % 10000 == 0 ? QByteArray(".dot line") + "\r\n" : line);
    return data;
}

// port and sslPort both point at the server's single port, so whichever one connectionPort picks
// reaches the test server.
SmtpSettings settingsFor(const SmtpTestServer& server)
{
    SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.port();
    settings.sslPort = server.port();
    return settings;
}

// Builds EHLO, then the case's middle commands (STARTTLS, a second EHLO, AUTH), then the fixed
// tail. Logs are compared literally, so the space after "MAIL FROM:" and its absence after "RCPT
// TO:" must match what the client writes. An empty sender gives "MAIL FROM: <>".
QStringList greetingAndTransaction(const QStringList& middle, const QString& from)
{
    const QString ehlo = QStringLiteral("EHLO ") + kGreetingName;
    return QStringList{ehlo} + middle +
           QStringList{"RSET", "MAIL FROM: <" + from + ">", "RCPT TO:<fax@gateway.example.net>",
                       "DATA", "QUIT"};
}

// One exchange scenario. serverOptions go to SmtpTestServer, and startTlsServer adds its STARTTLS
// options. adjust edits the settings and mail after the defaults are set. An empty commands list
// is not checked. tls and login are compared with the envelope the server recorded.
struct ExchangeCase
{
    const char* name;
    QStringList serverOptions;
    bool startTlsServer;
    void (*adjust)(SmtpSettings&, SmtpClient::Mail&);
    // Empty when the exchange must succeed.
    QString errorContains;
    QStringList commands;
    bool tls;
    QString login;
};

// gtest prints this name in failure output instead of the struct's bytes.
void PrintTo(const ExchangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmtpExchangeTest : public ::testing::TestWithParam<ExchangeCase>
{
};

TEST_P(SmtpExchangeTest, FollowsTheExchange)
{
    const ExchangeCase& c = GetParam();
    QStringList options = c.serverOptions;
    if (c.startTlsServer)
        options += SmtpTestServer::startTlsOptions();
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning());
    SmtpSettings settings = settingsFor(server);
    SmtpClient::Mail mail = sampleMail();
    // adjust runs after settingsFor, so a case can override ports, TLS flags, credentials or the
    // message.
    c.adjust(settings, mail);

    const Outcome outcome = runExchange(settings, mail);

    // On success the server must hold exactly one message. Its bytes must equal the unstuffed
    // input, and its envelope must match the expected TLS state and login name.
    if (c.errorContains.isEmpty()) {
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        const auto received = server.messages();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].message, mail.data);
        EXPECT_EQ(received[0].envelope.value("tls").toBool(), c.tls);
        EXPECT_EQ(received[0].envelope.value("login").toString(), c.login);
    } else {
        // On failure the error only has to contain the expected text, in any case, and the server
        // must have stored nothing.
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.error.contains(c.errorContains, Qt::CaseInsensitive))
            << outcome.error.toStdString();
        EXPECT_TRUE(server.messages().empty());
    }
    // Cases whose command sequence is not fixed leave commands empty: the large messages and the
    // dropped connection.
    if (!c.commands.isEmpty()) {
        EXPECT_EQ(server.commands(), c.commands);
    }
}

// kEhlo is a dynamically initialised namespace-scope object defined before the suites below.
// Initialisation follows definition order within one translation unit, so it is ready when their
// values are built.
const QString kEhlo = QStringLiteral("EHLO ") + kGreetingName;

// Expected sequences to note: an untrusted certificate ends right after STARTTLS with no QUIT
// logged. A refused STARTTLS, a refused login and a refused recipient each end with QUIT.
// EmptyUserNameMeansNoLogin sends no AUTH although auth is on and the server offers it.
INSTANTIATE_TEST_SUITE_P(
    Servers, SmtpExchangeTest,
    ::testing::Values(ExchangeCase{"Plain",
                                   {},
                                   false,
                                   [](SmtpSettings&, SmtpClient::Mail&) {},
                                   {},
                                   greetingAndTransaction({}, "client@example.com"),
                                   false,
                                   {}},
                      ExchangeCase{
                          "StartTlsWithoutVerification",
                          {},
                          true,
                          [](SmtpSettings& s, SmtpClient::Mail&) {
                              // The server's certificate passes only because verification is off.
                              // The next case sets just requireSsl and expects an error mentioning
                              // the certificate.
                              s.requireSsl = true;
                              s.verifySsl = false;
                          },
                          {},
                          greetingAndTransaction({"STARTTLS", kEhlo}, "client@example.com"),
                          true,
                          {}},
                      ExchangeCase{"StartTlsRefusesAnUntrustedCertificate",
                                   {},
                                   true,
                                   [](SmtpSettings& s, SmtpClient::Mail&) { s.requireSsl = true; },
                                   "certificate",
                                   {kEhlo, "STARTTLS"},
                                   false,
                                   {}},
                      ExchangeCase{"StartTlsRefused",
                                   {"--refuse-starttls"},
                                   true,
                                   [](SmtpSettings& s, SmtpClient::Mail&) { s.requireSsl = true; },
                                   "Start SSL negotiation command failed.",
                                   {kEhlo, "STARTTLS", "QUIT"},
                                   false,
                                   {}},
                      ExchangeCase{"HeloWhenEhloIsRefused",
                                   {"--no-ehlo"},
                                   false,
                                   [](SmtpSettings&, SmtpClient::Mail&) {},
                                   {},
                                   greetingAndTransaction({QStringLiteral("HELO ") + kGreetingName},
                                                          "client@example.com"),
                                   false,
                                   {}},
                      ExchangeCase{"LoginAccepted",
                                   {"--auth", "fax-user", "s3cret"},
                                   false,
                                   [](SmtpSettings& s, SmtpClient::Mail&) {
                                       // Credentials matching the server's --auth options; the
                                       // envelope then records the user name as the login.
                                       s.auth = true;
                                       s.user = "fax-user";
                                       s.password = "s3cret";
                                   },
                                   {},
                                   greetingAndTransaction({"AUTH LOGIN"}, "client@example.com"),
                                   false,
                                   "fax-user"},
                      ExchangeCase{"LoginRefused",
                                   {"--auth", "fax-user", "s3cret"},
                                   false,
                                   [](SmtpSettings& s, SmtpClient::Mail&) {
                                       // A wrong password draws a 535 reply, whose code must
                                       // appear in the error, and the client then says QUIT.
                                       s.auth = true;
                                       s.user = "fax-user";
                                       s.password = "wrong";
                                   },
                                   "535",
                                   {kEhlo, "AUTH LOGIN", "QUIT"},
                                   false,
                                   {}},
                      ExchangeCase{"EmptyUserNameMeansNoLogin",
                                   {"--auth", "fax-user", "s3cret"},
                                   false,
                                   [](SmtpSettings& s, SmtpClient::Mail&) { s.auth = true; },
                                   {},
                                   greetingAndTransaction({}, "client@example.com"),
                                   false,
                                   {}},
                      ExchangeCase{"EmptyReplyAddress",
                                   {},
                                   false,
                                   [](SmtpSettings&, SmtpClient::Mail& m) { m.from.clear(); },
                                   {},
                                   greetingAndTransaction({}, ""),
                                   false,
                                   {}},
                      ExchangeCase{"RecipientRefused",
                                   {"--reject-rcpt"},
                                   false,
                                   [](SmtpSettings&, SmtpClient::Mail&) {},
                                   "550 5.1.1 No such user here",
                                   {kEhlo, "RSET", "MAIL FROM: <client@example.com>",
                                    "RCPT TO:<fax@gateway.example.net>", "QUIT"},
                                   false,
                                   {}},
                      ExchangeCase{"ConnectionDroppedDuringData",
                                   {"--drop-in-data"},
                                   false,
                                   [](SmtpSettings&, SmtpClient::Mail&) {},
                                   "closed the connection",
                                   {},
                                   false,
                                   {}}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

// A message of megabytes goes out a block at a time as the socket drains,
// in the clear and through TLS.
INSTANTIATE_TEST_SUITE_P(
    LargeMessages, SmtpExchangeTest,
    ::testing::Values(ExchangeCase{"Plain",
                                   {},
                                   false,
                                   [](SmtpSettings&, SmtpClient::Mail& mail) {
                                       // Replaces kData with the multi-megabyte message; commands
                                       // stay unchecked and only the stored bytes matter.
                                       mail.data = largeMessage();
                                   },
                                   {},
                                   {},
                                   false,
                                   {}},
                      ExchangeCase{"InsideTls",
                                   {},
                                   true,
                                   [](SmtpSettings& s, SmtpClient::Mail& mail) {
                                       // The same large message, sent after STARTTLS with
                                       // verification off.
                                       s.requireSsl = true;
                                       s.verifySsl = false;
                                       mail.data = largeMessage();
                                   },
                                   {},
                                   {},
                                   true,
                                   {}}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

// "AUTH PLAIN" with the initial response: NUL, user, NUL, password in base64.
const QString kAuthPlain =
    "AUTH PLAIN " + QString::fromLatin1(QByteArray("\0fax-user\0s3cret", 16).toBase64());
// The lengths are given explicitly because a QByteArray built from a char pointer alone stops at
// the first NUL. The count is 15 here because the wrong password is one byte shorter than the
// right one.
const QString kAuthPlainWrong =
    "AUTH PLAIN " + QString::fromLatin1(QByteArray("\0fax-user\0wrong", 15).toBase64());

// The user name is fixed to match the server's --auth options; only the password varies between
// cases.
void logInAs(SmtpSettings& s, const QString& password)
{
    s.auth = true;
    s.user = "fax-user";
    s.password = password;
}

// What a wish for TLS and a login make of what the server offers: nothing
// goes out in the clear when TLS was asked for, and no message goes without
// the login the user set up.
INSTANTIATE_TEST_SUITE_P(
    Logins, SmtpExchangeTest,
    ::testing::Values(
        ExchangeCase{"SslWantedButNotOfferedSendsNothing",
                     {"--auth", "fax-user", "s3cret"},
                     false,
                     [](SmtpSettings& s, SmtpClient::Mail&) {
                         // The server offers no STARTTLS, so the client quits after EHLO without
                         // sending the login or the message in the clear.
                         s.requireSsl = true;
                         logInAs(s, "s3cret");
                     },
                     "The server does not offer STARTTLS; nothing was sent",
                     {kEhlo, "QUIT"},
                     false,
                     {}},
        ExchangeCase{"PlainWhenLoginIsNotOffered",
                     {"--auth", "fax-user", "s3cret", "--only-plain"},
                     false,
                     [](SmtpSettings& s, SmtpClient::Mail&) { logInAs(s, "s3cret"); },
                     {},
                     greetingAndTransaction({kAuthPlain}, "client@example.com"),
                     false,
                     "fax-user"},
        ExchangeCase{"PlainInsideTls",
                     {"--auth", "fax-user", "s3cret", "--only-plain"},
                     true,
                     [](SmtpSettings& s, SmtpClient::Mail&) {
                         // With only PLAIN offered, AUTH PLAIN comes after STARTTLS and the second
                         // EHLO, and the envelope shows both TLS and the login.
                         s.requireSsl = true;
                         s.verifySsl = false;
                         logInAs(s, "s3cret");
                     },
                     {},
                     greetingAndTransaction({"STARTTLS", kEhlo, kAuthPlain}, "client@example.com"),
                     true,
                     "fax-user"},
        ExchangeCase{"PlainRefused",
                     {"--auth", "fax-user", "s3cret", "--only-plain"},
                     false,
                     [](SmtpSettings& s, SmtpClient::Mail&) { logInAs(s, "wrong"); },
                     "535",
                     {kEhlo, kAuthPlainWrong, "QUIT"},
                     false,
                     {}},
        ExchangeCase{"OnlyUnknownLoginMethods",
                     {"--auth", "fax-user", "s3cret", "--only-cram-md5"},
                     false,
                     [](SmtpSettings& s, SmtpClient::Mail&) { logInAs(s, "s3cret"); },
                     "The mail server offers no login method this program knows (it offers "
                     "CRAM-MD5; this program knows LOGIN and PLAIN); nothing was sent",
                     {kEhlo, "QUIT"},
                     false,
                     {}},
        ExchangeCase{"NoLoginOfferedWhileAUserIsSet",
                     {},
                     false,
                     [](SmtpSettings& s, SmtpClient::Mail&) { logInAs(s, {}); },
                     "The mail server offers no login, but a user name is set; nothing was sent",
                     {kEhlo, "QUIT"},
                     false,
                     {}}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return info.param.name; });

// The parameter names the point at which the test server stops answering.
class SmtpStallTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SmtpStallTest, EndsWhenTheServerStopsAnswering)
{
    SmtpTestServer server({"--stall", GetParam()});
    ASSERT_TRUE(server.isRunning());
    // With a 1000 ms reply limit, the error states the limit in seconds as "1 seconds".
    const Outcome outcome = runExchange(settingsFor(server), sampleMail(), 1000);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "The mail server did not answer within 1 seconds.");
}

// "connect" withholds the greeting; "ehlo" withholds the reply to EHLO.
INSTANTIATE_TEST_SUITE_P(Points, SmtpStallTest, ::testing::Values("connect", "ehlo"));

// Both failures are expected before any connection. No SmtpTestServer runs, so nothing listens on
// the default port.
TEST(SmtpClientSetup, RefusesWhatCannotBeSentBeforeConnecting)
{
    SmtpSettings settings;
    const auto noServer = runExchange(settings, sampleMail());
    EXPECT_FALSE(noServer.ok);
    // Settings without a host fail with an empty error text.
    EXPECT_EQ(noServer.error, QString());
    settings.host = "127.0.0.1";
    SmtpClient::Mail mail = sampleMail();
    // A sender carrying CR LF and a second command; the client must refuse it, with an error
    // starting "The address", rather than write it.
    mail.from = "a@example.com>\r\nRCPT TO:<other@example.com";
    const Outcome outcome = runExchange(settings, mail);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.startsWith("The address")) << outcome.error.toStdString();
}

// The first status names the host and port, "Connected." comes somewhere in between, and the last
// status is "Disconnected.".
TEST(SmtpClientSetup, ReportsWhatItDoes)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    const Outcome outcome = runExchange(settingsFor(server), sampleMail());
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.status.first(), QString("Connecting to 127.0.0.1:%1.").arg(server.port()));
    EXPECT_TRUE(outcome.status.contains("Connected."));
    EXPECT_EQ(outcome.status.last(), "Disconnected.");
}

// As checked here, connectionPort gives 25 by default in both modes. sslPort is used only while
// requireSsl is set, and port otherwise.
TEST(SmtpSettingsPort, SslPort465BecomesTheRegularPort)
{
    SmtpSettings settings;
    EXPECT_EQ(settings.connectionPort(), 25);
    settings.requireSsl = true;
    EXPECT_EQ(settings.connectionPort(), 25);
    settings.sslPort = 587;
    EXPECT_EQ(settings.connectionPort(), 587);
    settings.requireSsl = false;
    settings.port = 2525;
    EXPECT_EQ(settings.connectionPort(), 2525);
}

TEST(DotStuffing, DoublesLeadingDotsAndEndsWithALineBreak)
{
    // A dot is doubled only at the start of a line; a missing final CR LF is added, so an empty
    // message becomes a lone CR LF.
    EXPECT_EQ(SmtpClient::dotStuffed(".a\r\nb.\r\n.\r\nc"), "..a\r\nb.\r\n..\r\nc\r\n");
    // Three lines, traced: the empty one stays empty, "." becomes "..", and a final ".." without a
    // break becomes "..." plus CR LF.
    EXPECT_EQ(SmtpClient::dotStuffed("\r\n.\r\n.."), "\r\n..\r\n...\r\n");
    EXPECT_EQ(SmtpClient::dotStuffed(""), "\r\n");
    EXPECT_EQ(SmtpClient::dotStuffed("no dots\r\n"), "no dots\r\n");
    EXPECT_EQ(SmtpClient::dotStuffed("a\r\n.b"), "a\r\n..b\r\n");
    // A message with nothing to change goes as it is, without a copy of
    // its megabytes.
    const QByteArray message = QByteArray(1 << 20, 'A') + "\r\n";
    // Equal data pointers mean the result shares the input's implicitly shared buffer instead of
    // copying it.
    EXPECT_EQ(SmtpClient::dotStuffed(message).constData(), message.constData());
}

// Gives fixed answers to the HostIdentity queries, so name selection can be checked without the
// real machine.
class FakeHost : public HostIdentity
{
public:
    FakeHost(QString name, QList<QHostAddress> addresses, QString reverse)
        : m_name(std::move(name)), m_addresses(std::move(addresses)), m_reverse(std::move(reverse))
    {
    }
    QString computerName() const override { return m_name; }
    QList<QHostAddress> localAddresses() const override { return m_addresses; }
    // Every address yields the same reverse name.
    QString reverseLookup(const QHostAddress&) const override { return m_reverse; }

private:
    QString m_name;
    QList<QHostAddress> m_addresses;
    QString m_reverse;
};

// Expected order of choice: a computer name with a dot, else a reverse name with a dot, else the
// first address as a bracketed literal, with an "IPv6:" prefix for IPv6. With no addresses and no
// dotted name the result is an error, and DefaultGreetingName then falls back to "localhost".
TEST(FullyQualifiedHostName, PrefersNamesWithADotThenTheAddressLiteral)
{
    const QList<QHostAddress> addresses{QHostAddress("192.168.1.20"), QHostAddress("10.0.0.1")};
    EXPECT_EQ(GetFullyQualifiedHostName(FakeHost("pc.example.lan", addresses, "x.y")).value(),
              "pc.example.lan");
    EXPECT_EQ(GetFullyQualifiedHostName(FakeHost("pc", addresses, "pc.example.lan")).value(),
              "pc.example.lan");
    EXPECT_EQ(GetFullyQualifiedHostName(FakeHost("pc", addresses, "pc")).value(), "[192.168.1.20]");
    EXPECT_EQ(GetFullyQualifiedHostName(FakeHost("pc", {QHostAddress("2001:db8::1")}, "")).value(),
              "[IPv6:2001:db8::1]");
    EXPECT_FALSE(GetFullyQualifiedHostName(FakeHost("pc", {}, "")).ok());
    EXPECT_EQ(DefaultGreetingName(FakeHost("", {}, "")), "localhost");
}

// Composer output goes through the client unchanged. The raw Subject header is an encoded word in
// windows-1251 that decodes back to the original text.
TEST(SmtpWithComposer, CyrillicSubjectArrivesAsEncodedWords)
{
    QTemporaryDir folder;
    FaxRequest request;
    request.recipients = {"fax@gateway.example.net"};
    request.fromAddress = "client@example.com";
    request.subject = QString::fromUtf8("123456 (Иван Петрович)");
    request.faxImagePath = folder.filePath("file_20150305090700123.tif");
    request.version = "2.0.0.1";
    // The image file is created at the request's path before headerRendering is called.
    testfiles::write(request.faxImagePath, QByteArray(5000, '.'));
    const Result<QByteArray> data =
        MimeComposer::headerRendering(request, QDateTime::currentDateTime());
    ASSERT_TRUE(data.ok());

    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(
        runExchange(settingsFor(server), {request.fromAddress, request.recipients, data.value()})
            .ok);
    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, data.value());
    const QJsonObject parsed = messageparser::parse(received[0].message);
    // The raw header shows the charset prefix; the parsed header must equal the original subject.
    EXPECT_TRUE(messageparser::rawHeader(parsed, "Subject").startsWith("=?windows-1251?B?"));
    EXPECT_EQ(messageparser::header(parsed, "Subject"), request.subject);
}

} // namespace

namespace {

// The server stops answering after EHLO. The client is destroyed while it waits for that reply.
TEST(SmtpClientLifetime, CanGoInTheMiddleOfAnExchange)
{
    SmtpTestServer server({"--stall", "ehlo"});
    ASSERT_TRUE(server.isRunning());
    auto client = std::make_unique<SmtpClient>();
    QSignalSpy status(client.get(), &SmtpClient::statusChanged);
    client->send(settingsFor(server), "name", sampleMail());
    ASSERT_TRUE(status.wait(kWaitMs));
    // One logged command means EHLO has gone out and the client is waiting on the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.commands().size() == 1; }, kWaitMs));
    client.reset();
    // Gives any events still queued for the destroyed client a chance to run inside this test.
    QTest::qWait(50);
}

} // namespace

namespace {

// A mail server inside the test process that answers like a willing server
// until it receives a chosen command (or the whole message, "<message>"; or
// at once, "<connect>", before its greeting), and from then on only listens:
// what the client does after that is what a cancel must control.
class HaltingSmtpServer : public QObject
{
public:
    // Listens on loopback at a port the system chooses. Only the most recent connection is kept in
    // m_peer.
    explicit HaltingSmtpServer(QString haltAt) : m_haltAt(std::move(haltAt))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            QObject::connect(m_peer, &QTcpSocket::readyRead, this, [this] { read(); });
            QObject::connect(m_peer, &QTcpSocket::disconnected, this, [this] { closed = true; });
            // The connection itself counts as the first event; halting at "<connect>" means the
            // 220 greeting is never written.
            receive(QStringLiteral("<connect>"), "220 halting.test ESMTP");
        });
    }
    // m_server, and the peer socket with it, are destroyed after this body runs. Disconnecting
    // first keeps the peer's lambdas from touching this object during that teardown.
    ~HaltingSmtpServer() override
    {
        if (m_peer)
            m_peer->disconnect(this);
    }

    // Valid once listen has succeeded in the constructor.
    int port() const { return m_server.serverPort(); }

    // halted is set by the halt event itself; closed is set when the peer disconnects.
    bool halted = false;
    bool closed = false;
    // What arrived once the server had halted.
    QStringList afterHalt;

private:
    // Holds partial input in m_buffer and handles each complete CR LF line. While in DATA, lines
    // are message text until a lone ".", with no unstuffing.
    void read()
    {
        m_buffer += m_peer->readAll();
        for (qsizetype end; (end = m_buffer.indexOf("\r\n")) >= 0;) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            if (m_inData) {
                if (line == ".") {
                    m_inData = false;
                    // The end of the message is itself an event, so halting at "<message>"
                    // withholds the 250 acceptance.
                    receive("<message>", "250 2.0.0 accepted");
                }
                continue;
            }
            const QString command = QString::fromLatin1(line);
            // The verb is the first space-separated word, upper-cased, so commands match in any
            // letter case.
            const QString verb = command.section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == "EHLO")
                receive(command, "250-halting.test\r\n250 8BITMIME");
            else if (verb == "DATA")
                m_inData = receive(command, "354 go ahead");
            else if (verb == "QUIT")
                receive(command, "221 bye");
            else
                receive(command, "250 OK");
        }
    }

    // True when the reply went out.
    bool receive(const QString& what, const QByteArray& reply)
    {
        if (halted) {
            afterHalt << what;
            return false;
        }
        if (what.startsWith(m_haltAt)) {
            halted = true;
            return false;
        }
        m_peer->write(reply + "\r\n");
        return true;
    }

    QString m_haltAt;
    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr; // child of m_server
    QByteArray m_buffer;
    bool m_inData = false;
};

// haltAt is where the server stops. mayHaveGone is the expected messageMayHaveGone at that moment.
// ok and error are the expected finished arguments, and afterHalt is what the server should read
// after halting.
struct CancelCase
{
    const char* name;
    const char* haltAt;
    bool mayHaveGone;
    bool ok;
    QString error;
    QStringList afterHalt; // QUIT only where the server reads a command next
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

// script selects which server program runs. replyTimeoutMs and greetingHintMs configure the
// client. error is the exact expected text.
struct MisbehaviourCase
{
    const char* name;
    QStringList options;
    const char* script;
    int replyTimeoutMs;
    int greetingHintMs;
    QString error;
};

void PrintTo(const MisbehaviourCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmtpCancelTest : public ::testing::TestWithParam<CancelCase>
{
};

TEST_P(SmtpCancelTest, EndsAtOnceAndSaysQuitOnlyWhereACommandIsExpected)
{
    const CancelCase& c = GetParam();
    HaltingSmtpServer server(QString::fromLatin1(c.haltAt));
    SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.port();
    SmtpClient client;
    QSignalSpy finished(&client, &SmtpClient::finished);
    // Plain settings with no TLS, pointed straight at the in-process server.
    client.send(settings, "name", sampleMail());
    // The client sends a command only once it has read the reply before, so
    // at the halt it has taken in everything the server said.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.halted; }, kWaitMs));
    // At the halt the client is still mid-exchange, waiting on a reply that never comes.
    ASSERT_TRUE(client.isBusy());
    EXPECT_EQ(client.messageMayHaveGone(), c.mayHaveGone);

    // finished must be emitted inside cancel, as the size check right after it shows.
    client.cancel();

    ASSERT_EQ(finished.size(), 1) << "the end comes at once, without waiting for the server";
    EXPECT_EQ(finished.at(0).at(0).toBool(), c.ok);
    EXPECT_EQ(finished.at(0).at(1).toString(), c.error);
    EXPECT_FALSE(client.isBusy());
    // afterHalt is compared only once the server has seen the disconnect, so every byte the client
    // wrote has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closed; }, kWaitMs))
        << "the connection is dropped";
    EXPECT_EQ(server.afterHalt, c.afterHalt);
    // A repeat cancel on an ended exchange must emit nothing.
    client.cancel();
    EXPECT_EQ(finished.size(), 1) << "a second cancel finds nothing to end";
}

// QUIT is expected only after halts at EHLO and RCPT, where the server reads a command next. It is
// not expected before the greeting, or after DATA or the message, where the server's reply is
// still owed. Once the message has ended, mayHaveGone is true. A halt at QUIT reports success with
// no error, since the message was already accepted.
INSTANTIATE_TEST_SUITE_P(
    Points, SmtpCancelTest,
    ::testing::Values(
        CancelCase{"Welcome", "<connect>", false, false, "Sending was cancelled", {}},
        CancelCase{"Greeting", "EHLO", false, false, "Sending was cancelled", {"QUIT"}},
        CancelCase{"Recipient", "RCPT", false, false, "Sending was cancelled", {"QUIT"}},
        CancelCase{"DataGoAhead", "DATA", false, false, "Sending was cancelled", {}},
        CancelCase{"WholeMessage", "<message>", true, false, "Sending was cancelled", {}},
        CancelCase{"OnlyQuitLeft", "QUIT", true, true, "", {}}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// On an idle client, cancel emits neither signal.
TEST(SmtpClientCancel, DoesNothingWhileIdle)
{
    SmtpClient client;
    QSignalSpy finished(&client, &SmtpClient::finished);
    QSignalSpy status(&client, &SmtpClient::statusChanged);
    client.cancel();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(status.isEmpty());
    EXPECT_FALSE(client.isBusy());
}

TEST(SmtpClientCancel, LeavesTheClientReadyForTheNextExchange)
{
    SmtpTestServer server({"--stall", "connect"});
    ASSERT_TRUE(server.isRunning());
    SmtpClient client;
    QSignalSpy finished(&client, &SmtpClient::finished);
    QSignalSpy status(&client, &SmtpClient::statusChanged);
    client.send(settingsFor(server), "name", sampleMail());
    // The server accepts the connection but never greets, so the client is waiting on the greeting
    // when cancelled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !status.isEmpty() && status.last().at(0).toString() == "Connected."; },
        kWaitMs));
    client.cancel();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(1).toString(), "Sending was cancelled");
    EXPECT_EQ(status.last().at(0).toString(), "Disconnected.");
    // The client is ready for the next exchange.
    SmtpTestServer willing;
    ASSERT_TRUE(willing.isRunning());
    // The same client object must complete a full send to a willing server, giving a second,
    // successful finished.
    client.send(settingsFor(willing), "name", sampleMail());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, kWaitMs));
    EXPECT_TRUE(finished.at(1).at(0).toBool()) << finished.at(1).at(1).toString().toStdString();
}

class SmtpMisbehaviourTest : public ::testing::TestWithParam<MisbehaviourCase>
{
};

// The reply as expected after cleanup: cut to kMaxShownReplyLength characters, the last of which
// is the ellipsis U+2026.
QString expectedControlCharsText()
{
    const QString text = "554 Go away now " + QString(1000, QLatin1Char('x'));
    return text.left(SmtpClient::kMaxShownReplyLength - 1) + QChar(0x2026);
}

// Each server breaks the rules in its own way; the client must end the
// exchange with a message that says what went wrong.
TEST_P(SmtpMisbehaviourTest, EndsTheExchangeWithAClearMessage)
{
    const MisbehaviourCase& c = GetParam();
    QStringList options = c.options;
    // The TLS-from-the-start server also gets every entry of startTlsOptions except the first.
    if (options.contains("--tls-at-once"))
        options += SmtpTestServer::startTlsOptions().mid(1);
    SmtpTestServer server(options, c.script);
    ASSERT_TRUE(server.isRunning());
    SmtpClient client;
    client.setReplyTimeout(c.replyTimeoutMs);
    // How long to wait for a greeting before suggesting SMTPS. The 500 ms cases report it as "0.5
    // seconds".
    client.setGreetingHintTimeout(c.greetingHintMs);
    QSignalSpy finished(&client, &SmtpClient::finished);
    client.send(settingsFor(server), QString::fromLatin1(kGreetingName), sampleMail());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(finished.at(0).at(1).toString(), c.error);
    EXPECT_FALSE(client.isBusy());
}

// TlsRecordInsteadOfAGreeting keeps the greeting wait at kWaitMs, so its SMTPS hint must come from
// recognising the bytes received, not from the timer. The two 500 ms cases get the hint from the
// timer. The flood limit is 1000 lines or 64 KiB, whichever is reached first.
INSTANTIATE_TEST_SUITE_P(
    Servers, SmtpMisbehaviourTest,
    ::testing::Values(
        MisbehaviourCase{"EndlessContinuationLines",
                         {"--flood"},
                         SmtpTestServer::kMisbehavingServer,
                         kWaitMs,
                         kWaitMs,
                         "The mail server sent a reply of more than 1000 lines or 64 KiB; the "
                         "exchange was ended."},
        // The greeting never ends, but a byte arrives every 300 ms: the limit
        // counts from the first byte and is not restarted by the others.
        MisbehaviourCase{"ReplyDrippingByteByByte",
                         {"--drip"},
                         SmtpTestServer::kMisbehavingServer,
                         1500,
                         kWaitMs,
                         "The mail server did not complete its reply within 1.5 seconds."},
        MisbehaviourCase{"ControlCharactersInTheReply",
                         {"--control-chars"},
                         SmtpTestServer::kMisbehavingServer,
                         kWaitMs,
                         kWaitMs,
                         expectedControlCharsText()},
        MisbehaviourCase{"TlsRecordInsteadOfAGreeting",
                         {"--tls-alert"},
                         SmtpTestServer::kMisbehavingServer,
                         kWaitMs,
                         kWaitMs,
                         "The mail server did not send an SMTP greeting; it may expect TLS from "
                         "the start (SMTPS). Use port 587 or 25 with SSL (STARTTLS) instead."},
        MisbehaviourCase{"TlsFromTheStart",
                         {"--tls-at-once"},
                         SmtpTestServer::kMisbehavingServer,
                         kWaitMs,
                         500,
                         "The mail server did not greet within 0.5 seconds; it may expect TLS "
                         "from the start (SMTPS). Use port 587 or 25 with SSL (STARTTLS) "
                         "instead."},
        MisbehaviourCase{"SilentOnAnotherPort",
                         {"--stall", "connect"},
                         SmtpTestServer::kRecordingServer,
                         kWaitMs,
                         500,
                         "The mail server did not greet within 0.5 seconds; it may expect TLS "
                         "from the start (SMTPS). Use port 587 or 25 with SSL (STARTTLS) "
                         "instead."}),
    [](const ::testing::TestParamInfo<MisbehaviourCase>& info) { return info.param.name; });

// Far more than the loopback socket buffers hold: a server that stops
// reading it leaves most of it with the client.
SmtpClient::Mail mailBeyondSocketBuffers()
{
    // 24 MiB divided by 78-byte lines gives 322638 lines, about 25 MB after the header.
    SmtpClient::Mail mail = sampleMail();
    const QByteArray line = QByteArray(76, 'A') + "\r\n";
    mail.data = "Subject: large\r\n\r\n" + line.repeated(24 * 1024 * 1024 / line.size());
    return mail;
}

// A server that takes DATA and then reads nothing more: once the socket
// buffers are full nothing moves, and the pause in writing ends the exchange
// just as a server that does not answer would.
TEST(SmtpStall, EndsWhenTheServerStopsReadingTheMessage)
{
    // The server accepts DATA and then stops reading. With a 1500 ms limit, the client reports
    // that nothing of the message was taken and the server stores nothing.
    SmtpTestServer server({"--stop-reading-in-data"});
    ASSERT_TRUE(server.isRunning());
    const Outcome outcome = runExchange(settingsFor(server), mailBeyondSocketBuffers(), 1500);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "The mail server took nothing of the message for 1.5 seconds.");
    EXPECT_TRUE(server.messages().empty());
}

// An exchange opened before its message is there logs in and waits; the
// message goes once it is supplied, and cancelling meanwhile says QUIT.
TEST(SmtpOpenAhead, WaitsAfterTheLoginUntilTheMessageIsSupplied)
{
    // Each pass uses a fresh server and client: once supplying the message, once cancelling
    // instead.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled while waiting" : "message supplied");
        SmtpTestServer server;
        ASSERT_TRUE(server.isRunning());
        SmtpClient client;
        QSignalSpy finished(&client, &SmtpClient::finished);
        QSignalSpy status(&client, &SmtpClient::statusChanged);
        const SmtpClient::Mail mail = sampleMail();
        // Empty message data: the client greets and then waits, reporting "Waiting for the
        // message.".
        client.open(settingsFor(server), QString::fromLatin1(kGreetingName),
                    {mail.from, mail.recipients, {}});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !status.isEmpty() &&
                       status.last().at(0).toString() == "Waiting for the message.";
            },
            kWaitMs));
        // Only EHLO has gone out, so RSET, MAIL and RCPT come after the message is supplied.
        EXPECT_EQ(server.commands(), QStringList{QStringLiteral("EHLO ") + kGreetingName});
        EXPECT_TRUE(client.isBusy());
        EXPECT_FALSE(client.messageMayHaveGone());

        if (cancelled) {
            // Cancelling while waiting ends the exchange at once, yet QUIT still reaches the
            // server, since a command is expected there.
            client.cancel();
            ASSERT_EQ(finished.size(), 1);
            EXPECT_EQ(finished.at(0).at(1).toString(), "Sending was cancelled");
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return server.commands().contains("QUIT"); }, kWaitMs));
            EXPECT_TRUE(server.messages().empty());
            continue;
        }
        // Once supplied, the message goes through the same full transaction a direct send
        // produces.
        client.supplyMessage(mail.data);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
        EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
        EXPECT_EQ(server.commands(), greetingAndTransaction({}, mail.from));
        ASSERT_EQ(server.messages().size(), 1u);
        EXPECT_EQ(server.messages()[0].message, mail.data);
    }
}

// A server that refuses while the message is still going out reads no more
// of it: the exchange ends at once with its words, without a QUIT it would
// take as message text.
TEST(SmtpRefusal, EndsAtOnceWhenTheServerRefusesWhileTheMessageGoesOut)
{
    // The server replies 552 while the client is still writing the large message. The error must
    // be that reply exactly, and no QUIT may follow, since the server would take it as message
    // text.
    SmtpTestServer server({"--refuse-in-data"});
    ASSERT_TRUE(server.isRunning());
    const Outcome outcome = runExchange(settingsFor(server), mailBeyondSocketBuffers(), kWaitMs);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "552 5.3.4 Message too big for system");
    EXPECT_FALSE(server.commands().contains("QUIT"));
    EXPECT_TRUE(server.messages().empty());
}

// Raw bytes from a server and the text expected for display.
struct PrintableCase
{
    const char* name;
    QByteArray serverText;
    QString shown;
};

void PrintTo(const PrintableCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintableServerTextTest : public ::testing::TestWithParam<PrintableCase>
{
};

TEST_P(PrintableServerTextTest, KeepsOnlyWhatCanBeShown)
{
    EXPECT_EQ(SmtpClient::printableServerText(GetParam().serverText), GetParam().shown);
}

// C string hex escapes take every following hex digit, so literals are split where the next
// character is a hex digit, as in "\x1b" "7done". The explicit length 7 keeps the embedded NUL.
// Expected: escape sequences vanish, other controls become spaces, runs of spaces collapse, ends
// are trimmed and valid UTF-8 survives.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableServerTextTest,
    ::testing::Values(
        PrintableCase{"PlainText", "550 5.1.1 No such user here", "550 5.1.1 No such user here"},
        PrintableCase{"ColourAndCursorSequences",
                      "550 \x1b[1;31mred\x1b[0m \x1b[2J\x1b"
                      "7done",
                      "550 red done"},
        PrintableCase{"WindowTitleSequences", "a\x1b]0;title\x07 b \x1b]2;other\x1b\\c", "a b c"},
        PrintableCase{"BellNulAndDelete",
                      QByteArray("a\x07"
                                 "b\0c\x7f"
                                 "d",
                                 7),
                      "a b c d"},
        PrintableCase{"EightBitControlSequence",
                      "a\x9b"
                      "31mb\x85"
                      "c",
                      "ab c"},
        PrintableCase{"LineBreaksAndTabs", "a\r\nb\tc\n\n", "a b c"},
        PrintableCase{"Utf8Text", "554 \xd0\x9e\xd1\x82\xd0\xba\xd0\xb0\xd0\xb7",
                      QString::fromUtf8("554 Отказ")},
        PrintableCase{"DirectionOverride",
                      "a\xe2\x80\xae"
                      "b",
                      "a b"},
        PrintableCase{"LongTextIsCut", QByteArray(400, 'x'),
                      QString(SmtpClient::kMaxShownReplyLength - 1, QLatin1Char('x')) +
                          QChar(0x2026)},
        PrintableCase{"LengthAtTheLimitStays", QByteArray(SmtpClient::kMaxShownReplyLength, 'y'),
                      QString(SmtpClient::kMaxShownReplyLength, QLatin1Char('y'))}),
    [](const ::testing::TestParamInfo<PrintableCase>& info) { return info.param.name; });

} // namespace

namespace {

// Run only as the child of the test below: starts a server, tells its
// process id and waits to be killed.
TEST(SmtpTestServerProbe, DISABLED_StartsAServerAndWaits)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    // The parent parses lines of the form "server <pid>".
    std::printf("server %lld\n", static_cast<long long>(server.processId()));
    // Flushed at once because stdout is a pipe, not a terminal; otherwise the line could sit
    // buffered through the wait.
    std::fflush(stdout);
    QTest::qWait(kWaitMs);
}

// An unreadable stat file means the process is gone. Otherwise the state letter sits two bytes
// after the last ')', since the command name in parentheses may itself contain ')'.
bool processHasEnded(qint64 pid)
{
    // Gone, or a zombie nobody has reaped yet (a container's first process
    // need not reap orphans).
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype afterName = text.lastIndexOf(')');
    return afterName < 0 || text.mid(afterName + 2, 1) == "Z";
}

TEST(SmtpTestServerLifetime, EndsWhenTheTestProcessDies)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same binary with only the disabled probe enabled.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=SmtpTestServerProbe.DISABLED_StartsAServerAndWaits"});
    qint64 serverPid = 0;
    // Reads lines until the pid appears or the child has exited; in the latter case the pid stays
    // 0 and the next assertion fails.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("server "))
                    serverPid = line.mid(7).toLongLong();
            }
            return serverPid > 0 || child.state() == QProcess::NotRunning;
        },
        kWaitMs));
    ASSERT_GT(serverPid, 0);
    // The server must be alive before the child is killed, or the check after the kill would prove
    // nothing.
    ASSERT_FALSE(processHasEnded(serverPid));

    child.kill(); // no destructor runs in the child
    ASSERT_TRUE(child.waitForFinished(kWaitMs));
    // Nothing here signals the server; it must end on its own once the test process that started
    // it is killed.
    const bool ended = QTest::qWaitFor([&] { return processHasEnded(serverPid); }, kWaitMs);
    EXPECT_TRUE(ended);
    if (!ended)
        ::kill(pid_t(serverPid), SIGKILL); // no orphan, whatever this test found
}

} // namespace
