#include "intake/core/SocketOwnership.h"
#include "tests/intake/LoopbackHelpers.h"

#include "tests/support/TestFiles.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Tables as a little-endian machine writes them: 127.0.0.1 is "0100007F",
// port 9536 is "2540". A server on 9536, one client of uid 1001 connected to
// it from port 54321 (0xD431), a wildcard listener on 8080 (0x1F90), and a
// closed client from port 54322 (0xD432) waiting out its time (no process
// holds it: inode 0, and uid 0 whoever had it).
const char* const kTcpTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n"
    "   0: 0100007F:2540 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        "
    "0 12345 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:2540 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000        "
    "0 12346 1 0000000000000000 20 4 30 10 -1\n"
    "   2: 0100007F:D431 0100007F:2540 01 00000000:00000000 00:00000000 00000000  1001        "
    "0 12347 1 0000000000000000 20 4 30 10 -1\n"
    "   3: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        "
    "0 777 1 0000000000000000 100 0 0 10 0\n"
    "   4: garbage line that is not a socket\n"
    "   5: 0100007F:D432 0100007F:2540 06 00000000:00000000 03:00001000 00000000     0        "
    "0 0 3 0000000000000000\n";

// An IPv4 client on a dual-stack socket (::ffff:127.0.0.1, port 50000 =
// 0xC350) connected to the server on 9536, and ::1 listening on 9537.
const char* const kTcp6Table =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:C350 0000000000000000FFFF00000100007F:2540 01 "
    "00000000:00000000 00:00000000 00000000  1002        0 999 1 0000000000000000 20 4 0 10 -1\n"
    "   1: 00000000000000000000000001000000:2541 00000000000000000000000000000000:0000 0A "
    "00000000:00000000 00:00000000 00000000  1003        0 998 1 0000000000000000 100 0 0 10 0\n";

const QHostAddress kLoopback(QHostAddress::LocalHost);
constexpr quint16 kServerPort = 9536;

class SocketOwnershipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            GTEST_SKIP() << "Skipped: the sample tables are written as a little-endian machine "
                            "writes them";
        entries = SocketOwnership::ParseTable(QString::fromLatin1(kTcpTable)) +
                  SocketOwnership::ParseTable(QString::fromLatin1(kTcp6Table));
    }

    QList<SocketOwnership::Entry> entries;
};

TEST_F(SocketOwnershipTest, ReadsEverySocketRowAndSkipsTheRest)
{
    ASSERT_EQ(entries.size(), 7);
    const auto& client = entries.at(2);
    EXPECT_EQ(client.localAddress, kLoopback);
    EXPECT_EQ(client.localPort, 54321);
    EXPECT_EQ(client.remoteAddress, kLoopback);
    EXPECT_EQ(client.remotePort, kServerPort);
    EXPECT_EQ(client.state, SocketOwnership::kStateEstablished);
    EXPECT_EQ(client.uid, 1001u);
    EXPECT_EQ(entries.at(4).inode, 0u);
    EXPECT_EQ(entries.at(6).localAddress, QHostAddress(QHostAddress::LocalHostIPv6));
}

TEST_F(SocketOwnershipTest, ConnectionOwnerIsTheUserOfThePeersEnd)
{
    // Seen from the server, the peer's end is its remote end: the owner is
    // that of the socket whose local end it is, not the server's own socket.
    EXPECT_EQ(SocketOwnership::ConnectionOwner(entries, kLoopback, 54321, kLoopback, kServerPort),
              1001u);
    EXPECT_EQ(SocketOwnership::ConnectionOwner(entries, kLoopback, kServerPort, kLoopback, 54321),
              1000u);
    EXPECT_EQ(SocketOwnership::ConnectionOwner(entries, kLoopback, 50000, kLoopback, kServerPort),
              1002u);
    // Only a socket a process still holds has an owner: the closed one
    // would pass for root's.
    EXPECT_FALSE(
        SocketOwnership::ConnectionOwner(entries, kLoopback, 54322, kLoopback, kServerPort));
    EXPECT_FALSE(
        SocketOwnership::ConnectionOwner(entries, kLoopback, 54323, kLoopback, kServerPort));
}

TEST_F(SocketOwnershipTest, ListenerOwnerTakesWildcardsIntoAccount)
{
    EXPECT_EQ(SocketOwnership::ListenerOwner(entries, kLoopback, kServerPort), 1000u);
    EXPECT_EQ(SocketOwnership::ListenerOwner(entries, kLoopback, 8080), 0u);
    EXPECT_EQ(
        SocketOwnership::ListenerOwner(entries, QHostAddress(QHostAddress::LocalHostIPv6), 9537),
        1003u);
    // ::1 does not take the port for 127.0.0.1.
    EXPECT_FALSE(SocketOwnership::ListenerOwner(entries, kLoopback, 9537));
    // A connected socket is no listener.
    EXPECT_FALSE(SocketOwnership::ListenerOwner(entries, kLoopback, 54321));
}

TEST(SocketOwnershipSystem, FindsOurOwnListenerAndConnection)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(kLoopback, loopback::freePort()));
    QTcpSocket client;
    client.connectToHost(kLoopback, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(3000));

    const auto entries = SocketOwnership::ReadSystemTables();
    EXPECT_EQ(SocketOwnership::ListenerOwner(entries, kLoopback, server.serverPort()),
              SocketOwnership::CurrentUser());
    EXPECT_EQ(SocketOwnership::ConnectionOwner(entries, kLoopback, client.localPort(), kLoopback,
                                               server.serverPort()),
              SocketOwnership::CurrentUser());
}

// ---- The kernel asked for one socket, with real sockets ----

using Answer = SocketOwnership::KernelAnswer;

// A listening server and one connection to it; the server's end accepted.
class KernelLookUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto probe = SocketOwnership::AskKernel(kLoopback, 1, kLoopback, 2);
        if (probe.answer == Answer::Unavailable)
            GTEST_SKIP() << "Skipped: this kernel offers no socket diagnostics; the tables "
                            "serve instead";
    }

    // Connects a client to a new server at the address; false when the
    // address cannot be used here.
    bool connect(const QHostAddress& address)
    {
        accepted.reset();
        client.abort();
        server.close();
        if (!server.listen(address, 0))
            return false;
        client.connectToHost(address, server.serverPort());
        EXPECT_TRUE(client.waitForConnected(3000)) << client.errorString().toStdString();
        EXPECT_TRUE(server.waitForNewConnection(3000));
        accepted.reset(server.nextPendingConnection());
        return accepted != nullptr;
    }

    SocketOwnership::KernelLookup askForClient() const
    {
        return SocketOwnership::AskKernel(accepted->peerAddress(), accepted->peerPort(),
                                          accepted->localAddress(), accepted->localPort());
    }

    QTcpServer server;
    QTcpSocket client;
    std::unique_ptr<QTcpSocket> accepted;
};

TEST_F(KernelLookUp, NamesTheOwnerOfEitherEnd)
{
    struct Case
    {
        const char* name;
        QHostAddress address;
    };
    for (const Case& c :
         {Case{"IPv4", kLoopback}, Case{"IPv6", QHostAddress(QHostAddress::LocalHostIPv6)}}) {
        SCOPED_TRACE(c.name);
        // A machine without an IPv6 loopback cannot listen there at all.
        if (!connect(c.address)) {
            EXPECT_NE(c.address, kLoopback) << "the IPv4 loopback must work";
            EXPECT_FALSE(server.isListening());
            continue;
        }
        const auto peer = askForClient();
        EXPECT_EQ(peer.answer, Answer::Owner);
        EXPECT_EQ(peer.uid, SocketOwnership::CurrentUser());
        const auto own = SocketOwnership::AskKernel(accepted->localAddress(), accepted->localPort(),
                                                    accepted->peerAddress(), accepted->peerPort());
        EXPECT_EQ(own.answer, Answer::Owner);
        EXPECT_EQ(
            SocketOwnership::LookUpConnectionOwner(accepted->peerAddress(), accepted->peerPort(),
                                                   accepted->localAddress(), accepted->localPort()),
            SocketOwnership::CurrentUser());
    }
}

TEST_F(KernelLookUp, FindsADualStackClientUnderItsIpv4Ends)
{
    ASSERT_TRUE(server.listen(kLoopback, 0));
    // An IPv6 socket connected to 127.0.0.1 through its mapped address.
    const int descriptor = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = qToBigEndian(server.serverPort());
    ASSERT_EQ(::inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr), 1);
    const bool connected =
        ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ASSERT_TRUE(connected && server.waitForNewConnection(3000));
    accepted.reset(server.nextPendingConnection());
    const auto peer = askForClient();
    // The mapped form of the same ends names the same socket.
    const QHostAddress mapped(QStringLiteral("::ffff:127.0.0.1"));
    const auto asMapped =
        SocketOwnership::AskKernel(mapped, accepted->peerPort(), mapped, accepted->localPort());
    ::close(descriptor);
    EXPECT_EQ(peer.answer, Answer::Owner);
    EXPECT_EQ(peer.uid, SocketOwnership::CurrentUser());
    EXPECT_EQ(asMapped.answer, Answer::Owner);
}

TEST_F(KernelLookUp, NothingButALiveConnectionWithExactlyTheseEndsCounts)
{
    ASSERT_TRUE(connect(kLoopback));
    const quint16 serverPort = server.serverPort();
    const quint16 clientPort = accepted->peerPort();
    const struct
    {
        const char* name;
        QHostAddress local;
        quint16 localPort;
        QHostAddress remote;
        quint16 remotePort;
    } cases[] = {
        // The kernel's look-up falls back to a listener on the local end.
        {"ListenerAsked", kLoopback, serverPort, QHostAddress(QHostAddress::AnyIPv4), 0},
        {"ListenerWithAnotherPeer", kLoopback, serverPort, kLoopback,
         static_cast<quint16>(clientPort + 1)},
        {"PortNobodyUses", kLoopback, clientPort, kLoopback, static_cast<quint16>(serverPort + 1)},
        {"OtherLoopbackAddress", QHostAddress(QStringLiteral("127.0.0.2")), clientPort, kLoopback,
         serverPort},
        {"MixedFamilies", kLoopback, clientPort, QHostAddress(QHostAddress::LocalHostIPv6),
         serverPort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SocketOwnership::AskKernel(c.local, c.localPort, c.remote, c.remotePort).answer,
                  Answer::NoSuchSocket)
            << c.name;
        EXPECT_EQ(
            SocketOwnership::LookUpConnectionOwner(c.local, c.localPort, c.remote, c.remotePort),
            std::nullopt)
            << c.name;
    }
}

TEST_F(KernelLookUp, ClosedClientHasNoOwner)
{
    // Closed by its process, the client's socket lingers (closing, then
    // waiting out its time) and the kernel may report it as uid 0: to a
    // server run by root it would pass for its own.
    ASSERT_TRUE(connect(kLoopback));
    client.abort();
    client.close();
    EXPECT_EQ(askForClient().answer, Answer::NoSuchSocket);
}

TEST_F(KernelLookUp, NamesAnotherUsersClient)
{
    const QString why = loopback::whyNoOtherUser();
    if (!why.isEmpty())
        GTEST_SKIP() << "Skipped: a client of another user " << why.toStdString();
    ASSERT_TRUE(server.listen(kLoopback, 0));
    const QString id = QString::number(loopback::kOtherUid);
    QProcess theirs;
    theirs.start(QStringLiteral("/usr/bin/setpriv"),
                 {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                  QStringLiteral("--clear-groups"), testfiles::systemPython(), QStringLiteral("-c"),
                  QStringLiteral("import socket,sys\n"
                                 "s=socket.create_connection(('127.0.0.1',%1))\n"
                                 "sys.stdin.read()\n")
                      .arg(server.serverPort())});
    ASSERT_TRUE(server.waitForNewConnection(10000)) << theirs.readAllStandardError().toStdString();
    accepted.reset(server.nextPendingConnection());
    const auto peer = askForClient();
    theirs.closeWriteChannel();
    theirs.waitForFinished();
    EXPECT_EQ(peer.answer, Answer::Owner);
    EXPECT_EQ(peer.uid, loopback::kOtherUid);
}
} // namespace
