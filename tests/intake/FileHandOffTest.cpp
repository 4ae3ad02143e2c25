/*
 * Tests the hand-over of a file path from one start of the program to a running command server
 * over the loopback. One test checks the bytes of the command line, and the others hand paths to
 * servers and check the result. Most of them build an IntakeQueue and a CommandServer on a port
 * from loopback::freePort, activate the server, call FileHandOff::HandOver and poll the queue.
 * Other tests use Python child processes that listen silently, listen as another uid, or refuse
 * with a 500 line.
 */
#include "intake/core/FileHandOff.h"
#include "intake/core/CommandServer.h"
#include "intake/core/IntakeQueue.h"
#include "tests/intake/LoopbackHelpers.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {
// One row of the formatting table: a name for the failure message, the path passed in and the
// exact bytes expected back.
struct CommandCase
{
    const char* name;
    QString path;
    QByteArray line;
};

TEST(FileHandOffCommand, QuotesThePathAndEndsTheLine)
{
    // In QuoteDoubled each quote inside the path is doubled, so /tmp/"x".tif goes out as
    // "/tmp/""x"".tif" between the outer quotes. The Utf8 row builds its expected bytes with
    // toUtf8, so the non-ASCII letters are compared as UTF-8.
    const std::vector<CommandCase> table{
        {"Plain", QStringLiteral("/tmp/a.tif"), "open\t\"/tmp/a.tif\"\r\n"},
        {"Blanks", QStringLiteral("/tmp/my faxes/a b.tif"), "open\t\"/tmp/my faxes/a b.tif\"\r\n"},
        {"QuoteDoubled", QStringLiteral("/tmp/\"x\".tif"), "open\t\"/tmp/\"\"x\"\".tif\"\r\n"},
        {"Utf8", QStringLiteral("/tmp/Факс.tif"),
         QStringLiteral("open\t\"/tmp/Факс.tif\"\r\n").toUtf8()},
    };
    for (const CommandCase& row : table)
        EXPECT_EQ(FileHandOff::OpenCommand(row.path), row.line) << row.name;
}

TEST(FileHandOff, PathReachesTheQueueExactlyAsPassed)
{
    IntakeQueue queue;
    const quint16 port = loopback::freePort();
    CommandServer server(queue, port);
    // Another test program may take the port between freePort and this call; the ASSERT then ends
    // the test instead of handing paths to a stranger.
    ASSERT_EQ(server.Activate().outcome, CommandServer::Activation::Listening);

    const QStringList paths{QStringLiteral("/tmp/Spool/Page.TIF"),
                            QStringLiteral("/tmp/a \"quoted\" name.tif"),
                            QStringLiteral("/tmp/Факс №2.png")};
    for (const QString& path : paths)
        EXPECT_TRUE(FileHandOff::HandOver(path, port).ok()) << path.toStdString();

    // The client stops listening for "200 OK" after its time limit, so on a
    // busy machine a path may still be on its way to the queue, and paths
    // served on separate threads may arrive in either order.
    QDeadlineTimer deadline(10000);
    // Waits at most 10000 ms, checking every 5 ms, until every path has been queued.
    while (queue.count() < paths.size() && !deadline.hasExpired())
        QThread::msleep(5);
    QStringList arrived;
    while (queue.count() > 0)
        arrived << queue.DequeueFile();
    // Sorting both lists makes the comparison independent of the order in which the server threads
    // queued the paths.
    arrived.sort();
    QStringList expected = paths;
    expected.sort();
    EXPECT_EQ(arrived, expected);
}

TEST(FileHandOff, NoServerIsAFailure)
{
    const Status handedOver =
        FileHandOff::HandOver(QStringLiteral("/tmp/a.tif"), loopback::freePort());
    EXPECT_FALSE(handedOver.ok());
    // A failed hand-over must also carry a non-empty explanation.
    EXPECT_FALSE(handedOver.text().isEmpty());
}

TEST(FileHandOff, SilentServerIsNoFailure)
{
    // The kernel accepts the connection into the backlog; nobody ever
    // answers. Not hearing back within the limit is not a failure.
    QTcpServer silent;
    // QTcpServer::listen only starts listening, and nothing here ever calls nextPendingConnection
    // or replies.
    ASSERT_TRUE(silent.listen(QHostAddress(QHostAddress::LocalHost), loopback::freePort()));
    EXPECT_TRUE(FileHandOff::HandOver(QStringLiteral("/tmp/a.tif"), silent.serverPort()).ok());
}

TEST(FileHandOff, PathWithLineBreakIsNotSent)
{
    IntakeQueue queue;
    const quint16 port = loopback::freePort();
    CommandServer server(queue, port);
    ASSERT_EQ(server.Activate().outcome, CommandServer::Activation::Listening);
    // A line break inside the path cannot be carried within one line-based command, so the
    // hand-over must fail and nothing may reach the queue.
    EXPECT_FALSE(FileHandOff::HandOver(QStringLiteral("/tmp/a\nhelp.tif"), port).ok());
    EXPECT_EQ(queue.count(), 0);
}

TEST(FileHandOffOwner, OurOwnServerAndNoServer)
{
    IntakeQueue queue;
    const quint16 port = loopback::freePort();
    // Before Activate nothing listens on the port, and the expected answer is Unknown rather than
    // OtherUser.
    EXPECT_EQ(FileHandOff::OwnerOfServer(port), FileHandOff::ServerOwner::Unknown);
    CommandServer server(queue, port);
    ASSERT_EQ(server.Activate().outcome, CommandServer::Activation::Listening);
    EXPECT_EQ(FileHandOff::OwnerOfServer(port), FileHandOff::ServerOwner::CurrentUser);
}

TEST(FileHandOffOwner, ServerOfAnotherUser)
{
    // An empty answer means this process is root and has setpriv, so a child can run as kOtherUid.
    const QString why = loopback::whyNoOtherUser();
    if (!why.isEmpty())
        GTEST_SKIP() << "Skipped: a listener of another user " << why.toStdString();
    const quint16 port = loopback::freePort();
    const QString id = QString::number(loopback::kOtherUid);
    QProcess listener;
    // Python runs under uid and gid kOtherUid with no supplementary groups. It binds the port,
    // listens, prints "ready" and then sleeps 30 s so the listener stays open.
    listener.start(QStringLiteral("/usr/bin/setpriv"),
                   {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                    QStringLiteral("--clear-groups"), testfiles::systemPython(),
                    QStringLiteral("-c"),
                    QStringLiteral("import socket,sys,time\n"
                                   "s=socket.socket()\n"
                                   "s.bind(('127.0.0.1',%1))\n"
                                   "s.listen(1)\n"
                                   "print('ready',flush=True)\n"
                                   "time.sleep(30)\n")
                        .arg(port)});
    // The "ready" line arrives only after listen, so the owner query below sees the socket; on a
    // timeout stderr tells why.
    ASSERT_TRUE(listener.waitForReadyRead(10000)) << listener.readAllStandardError().toStdString();
    EXPECT_EQ(FileHandOff::OwnerOfServer(port), FileHandOff::ServerOwner::OtherUser);
    // Killing the child avoids waiting out its 30 s sleep.
    listener.kill();
    listener.waitForFinished();
}
} // namespace

TEST(FileHandOff, RelativePathIsSentAsAnAbsoluteOne)
{
    // The running instance has a working folder of its own.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString previous = QDir::currentPath();
    // Relative paths resolve against the current directory, so "scan.tif" stands for a file in the
    // temporary folder from here on.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    IntakeQueue queue;
    const quint16 port = loopback::freePort();
    CommandServer server(queue, port);
    ASSERT_EQ(server.Activate().outcome, CommandServer::Activation::Listening);
    const bool handedOver = FileHandOff::HandOver(QStringLiteral("scan.tif"), port).ok();
    // The old directory is restored before the checks, so a failing EXPECT does not leave the
    // process inside a folder that is removed afterwards.
    QDir::setCurrent(previous);
    EXPECT_TRUE(handedOver);
    // The client stops listening for "200 OK" after its time limit.
    QDeadlineTimer deadline(10000);
    while (queue.count() == 0 && !deadline.hasExpired())
        QThread::msleep(5);
    // The queued path must be absolute: the folder's path joined with scan.tif.
    EXPECT_EQ(queue.DequeueFile(), QDir(folder.path()).filePath(QStringLiteral("scan.tif")));
}

TEST(FileHandOff, ServerThatRefusesUsIsAFailure)
{
    // A server that answers 500 at once (as one of another user does) has
    // not taken the document: the start must open it itself.
    const quint16 port = loopback::freePort();
    QProcess refusing;
    // SO_REUSEADDR lets the child bind a port that was just probed. It accepts one connection,
    // sends the 500 line at once and closes.
    refusing.start(
        testfiles::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import socket,sys\n"
                        "s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, "
                        "socket.SO_REUSEADDR, 1)\n"
                        "s.bind(('127.0.0.1', %1)); s.listen(1)\n"
                        "print('ready', flush=True)\n"
                        "c,_=s.accept(); c.sendall(b'500 Unknown Internal Error\\r\\n')\n"
                        "c.close()\n")
             .arg(port)});
    // Waits for "ready", so HandOver cannot connect before the child listens.
    ASSERT_TRUE(refusing.waitForReadyRead(10000)) << refusing.errorString().toStdString();
    const Status handedOver = FileHandOff::HandOver(QStringLiteral("/tmp/a.tif"), port);
    EXPECT_FALSE(handedOver.ok());
    // The refusal's text must start with the server's reply code.
    EXPECT_TRUE(handedOver.text().startsWith(QStringLiteral("500")))
        << handedOver.text().toStdString();
    // The child exits after its single connection; this waits up to 5 s for it.
    refusing.waitForFinished(5000);
}
