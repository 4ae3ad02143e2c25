/*
 * Supplies the loopback test helpers: picking ports, checking whether a child can run as another
 * user, and running a short Python client that talks to a server on the loopback. talkAs
 * optionally runs that client under setpriv as kOtherUid.
 */
#include "tests/intake/LoopbackHelpers.h"

#include "tests/support/TestFiles.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <unistd.h>

namespace loopback {
namespace {
const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");
// This is longer than the 5 s socket timeout inside the script, so the script normally ends first.
constexpr int kClientTimeoutMs = 10000;

// Reads the greeting before it sends: a server that refuses a peer closes at
// once, and a line sent into a closing socket could reset the connection
// before the refusal is read.
const char* const kClientScript = R"(
import socket, sys
out = b''
try:
    s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=5)
    f = s.makefile('rb')
    out += f.readline()
    s.sendall(sys.argv[2].encode('utf-8', 'surrogateescape'))
    while True:
        d = f.read1(4096)
        if not d:
            break
        out += d
except Exception as e:
    out += ('EXCEPTION ' + repr(e)).encode()
sys.stdout.buffer.write(out)
)";
} // namespace

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the kernel pick a free port. The probe closes on return, so the port is only
    // free at that moment.
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

bool portIsFree(quint16 port)
{
    QTcpServer probe;
    // The listen succeeds only if nothing holds the port; the probe closes at once and frees it
    // again.
    return probe.listen(QHostAddress(QHostAddress::LocalHost), port);
}

QString whyNoOtherUser()
{
    // setpriv can change the uid and gid only when run by root.
    if (::getuid() != 0)
        return QStringLiteral("needs root to start a program as another user");
    if (!QFileInfo(kSetpriv).isExecutable())
        return QStringLiteral("needs setpriv (util-linux) to start a program as another user");
    return {};
}

QByteArray talkAs(bool asOtherUser, quint16 port, const QByteArray& line)
{
    QStringList arguments;
    QString program = testfiles::systemPython();
    // For another user, setpriv becomes the program and Python one of its arguments: setpriv
    // --reuid=65534 --regid=65534 --clear-groups python -c script port line.
    if (asOtherUser) {
        const QString id = QString::number(kOtherUid);
        arguments << QStringLiteral("--reuid=") + id << QStringLiteral("--regid=") + id
                  << QStringLiteral("--clear-groups") << program;
        program = kSetpriv;
    }
    arguments << QStringLiteral("-c") << QString::fromUtf8(kClientScript) << QString::number(port)
              << QString::fromUtf8(line);
    QProcess client;
    client.start(program, arguments);
    // A client that overruns the limit is killed, and waitForFinished then reaps it.
    if (!client.waitForFinished(kClientTimeoutMs)) {
        client.kill();
        client.waitForFinished();
    }
    // stderr is appended after stdout, so a Python traceback shows up in the returned bytes.
    return client.readAllStandardOutput() + client.readAllStandardError();
}
} // namespace loopback
