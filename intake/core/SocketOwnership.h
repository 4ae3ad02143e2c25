#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// Who owns a TCP socket on this machine. The loopback port of the command
// server is one for all users of a machine, so both ends of a hand-off ask
// this before they trust the other: the server serves only connections of its
// own user, and a start hands its file only to a server of its own user.
//
// The server asks the kernel for the one socket of each connection (socket
// diagnostics over netlink), which costs the same however many sockets the
// machine has open. The socket tables (/proc/net/tcp and /proc/net/tcp6),
// which list every socket, are read only where that interface is missing.
class SocketOwnership
{
public:
    using Uid = unsigned int;

    // The TCP state the kernel writes for a listening socket.
    static constexpr int kStateListen = 0x0A;
    static constexpr int kStateEstablished = 0x01;

    struct Entry
    {
        QHostAddress localAddress;
        quint16 localPort = 0;
        QHostAddress remoteAddress;
        quint16 remotePort = 0;
        int state = 0;
        Uid uid = 0;
        // 0 for a socket no process holds any more: its uid proves nothing.
        quint64 inode = 0;
    };

    // The rows of one table as the kernel writes it (a header line, then one
    // line per socket). Lines that cannot be read are skipped.
    static QList<Entry> ParseTable(const QString& text);

    // The owner of the connected socket whose own end is local and whose
    // other end is remote (addresses compared with IPv4-mapped IPv6 addresses
    // taken as IPv4), while a process still holds it.
    static std::optional<Uid> ConnectionOwner(const QList<Entry>& entries,
                                              const QHostAddress& local, quint16 localPort,
                                              const QHostAddress& remote, quint16 remotePort);
    // The owner of the socket listening on the port at this address or at a
    // wildcard address (which takes the port for the loopback address too).
    static std::optional<Uid> ListenerOwner(const QList<Entry>& entries,
                                            const QHostAddress& address, quint16 port);

    // Both tables of this machine, read now; empty when they cannot be read.
    static QList<Entry> ReadSystemTables();

    // What the kernel's socket diagnostics tell of one connection.
    enum class KernelAnswer {
        Owner,        // a live socket with exactly these ends; uid is its owner
        NoSuchSocket, // none, or one no process holds any more (closing, waiting)
        Unavailable,  // the interface is missing or refused to answer
    };
    struct KernelLookup
    {
        KernelAnswer answer = KernelAnswer::Unavailable;
        Uid uid = 0;
    };
    // Asks the kernel for the TCP socket whose own end is local and whose
    // other end is remote. Listening sockets never answer for a connection.
    static KernelLookup AskKernel(const QHostAddress& local, quint16 localPort,
                                  const QHostAddress& remote, quint16 remotePort);

    // The owner of that connected socket on this machine now: the kernel's
    // answer, or the tables' when the kernel's interface is unavailable.
    static std::optional<Uid> LookUpConnectionOwner(const QHostAddress& local, quint16 localPort,
                                                    const QHostAddress& remote, quint16 remotePort);

    // The user this process runs as.
    static Uid CurrentUser();
};
