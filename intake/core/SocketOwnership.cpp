#include "intake/core/SocketOwnership.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
const QStringList kSystemTables = {QStringLiteral("/proc/net/tcp"),
                                   QStringLiteral("/proc/net/tcp6")};

constexpr int kIpv4HexDigits = 8;
constexpr int kIpv6HexDigits = 32;
constexpr int kHexDigitsPerWord = 8;
constexpr int kBytesPerWord = 4;

// Columns of a table row: "sl local rem st queues timer retrnsmt uid ...".
constexpr int kLocalColumn = 1;
constexpr int kRemoteColumn = 2;
constexpr int kStateColumn = 3;
constexpr int kUidColumn = 7;
constexpr int kInodeColumn = 9;

// The kernel prints an address as 32-bit words in the machine's own byte
// order; copying each parsed word back into memory restores the bytes in the
// order they stand in the address.
std::optional<QHostAddress> ParseAddress(const QString& hex)
{
    if (hex.size() != kIpv4HexDigits && hex.size() != kIpv6HexDigits)
        return std::nullopt;
    std::array<quint8, 16> bytes{};
    const int words = static_cast<int>(hex.size()) / kHexDigitsPerWord;
    for (int word = 0; word < words; ++word) {
        bool ok = false;
        const quint32 value = hex.mid(word * kHexDigitsPerWord, kHexDigitsPerWord).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        std::memcpy(bytes.data() + word * kBytesPerWord, &value, kBytesPerWord);
    }
    if (words == 1) {
        quint32 networkOrder = 0;
        std::memcpy(&networkOrder, bytes.data(), kBytesPerWord);
        return QHostAddress(qFromBigEndian(networkOrder));
    }
    return QHostAddress(bytes.data());
}

// "0100007F:2584" -> 127.0.0.1, 9604.
bool ParseEndpoint(const QString& text, QHostAddress& address, quint16& port)
{
    const int colon = static_cast<int>(text.indexOf(QLatin1Char(':')));
    if (colon < 0)
        return false;
    const auto parsed = ParseAddress(text.left(colon));
    bool ok = false;
    const uint portValue = text.mid(colon + 1).toUInt(&ok, 16);
    if (!parsed || !ok || portValue > 0xFFFF)
        return false;
    address = *parsed;
    port = static_cast<quint16>(portValue);
    return true;
}

std::optional<SocketOwnership::Entry> ParseRow(const QString& line)
{
    const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (columns.size() <= kInodeColumn || !columns.first().endsWith(QLatin1Char(':')))
        return std::nullopt;
    SocketOwnership::Entry entry;
    bool stateOk = false;
    bool uidOk = false;
    bool inodeOk = false;
    entry.state = columns.at(kStateColumn).toInt(&stateOk, 16);
    entry.uid = columns.at(kUidColumn).toUInt(&uidOk, 10);
    entry.inode = columns.at(kInodeColumn).toULongLong(&inodeOk, 10);
    if (!stateOk || !uidOk || !inodeOk ||
        !ParseEndpoint(columns.at(kLocalColumn), entry.localAddress, entry.localPort) ||
        !ParseEndpoint(columns.at(kRemoteColumn), entry.remoteAddress, entry.remotePort))
        return std::nullopt;
    return entry;
}

bool SameAddress(const QHostAddress& a, const QHostAddress& b)
{
    // Not TolerantConversion: that takes ::1 for 127.0.0.1, which are two
    // different sockets.
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

bool IsWildcard(const QHostAddress& address)
{
    return SameAddress(address, QHostAddress(QHostAddress::AnyIPv4)) ||
           address == QHostAddress(QHostAddress::AnyIPv6);
}

// ---- The kernel's socket diagnostics ----

// A socket whose last process has closed it (closing, or waiting out the
// time after the close) has no inode, and the kernel reports uid 0 for some
// of them: it belongs to nobody any more and proves nothing.
constexpr quint64 kNoInode = 0;

// The longest the kernel may take to answer before the tables are read instead.
constexpr int kKernelTimeoutMs = 1000;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kMicrosecondsPerMillisecond = 1000;
// Room for one socket's answer and the attributes the kernel adds unasked.
constexpr size_t kReplyBufferSize = 8192;

constexpr quint32 kExactLookupSequence = 1;
constexpr quint32 kProbeSequence = 2;

// Closes the descriptor it owns.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1))
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    int get() const { return m_descriptor; }
    bool isValid() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

// An address as the kernel's socket id holds it: 32-bit words in network
// order, one for IPv4, four for IPv6.
struct KernelAddress
{
    int family = AF_UNSPEC;
    std::array<quint32, 4> words{};
};

// IPv4-mapped IPv6 addresses are asked as IPv4: the kernel finds a
// dual-stack socket connected to an IPv4 address under its IPv4 ends.
std::optional<KernelAddress> ToKernelAddress(const QHostAddress& address)
{
    KernelAddress result;
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4) {
        result.family = AF_INET;
        result.words[0] = qToBigEndian(ipv4);
        return result;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    const Q_IPV6ADDR ipv6 = address.toIPv6Address();
    result.family = AF_INET6;
    std::memcpy(result.words.data(), ipv6.c, sizeof(ipv6.c));
    return result;
}

QHostAddress FromKernelAddress(int family, const quint32 (&words)[4])
{
    if (family == AF_INET)
        return QHostAddress(qFromBigEndian(words[0]));
    std::array<quint8, 16> bytes{};
    std::memcpy(bytes.data(), words, bytes.size());
    return QHostAddress(bytes.data());
}

struct DiagRequest
{
    nlmsghdr header;
    inet_diag_req_v2 body;
};

FileDescriptor OpenDiagSocket()
{
    FileDescriptor socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!socket.isValid())
        return socket;
    timeval timeout{};
    timeout.tv_sec = kKernelTimeoutMs / kMillisecondsPerSecond;
    timeout.tv_usec = (kKernelTimeoutMs % kMillisecondsPerSecond) * kMicrosecondsPerMillisecond;
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
        return FileDescriptor(-1);
    return socket;
}

bool SendToKernel(const FileDescriptor& socket, const DiagRequest& request)
{
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const ssize_t sent = ::sendto(socket.get(), &request, sizeof(request), 0,
                                  reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel));
    return sent == static_cast<ssize_t>(sizeof(request));
}

// One datagram from the kernel itself (never from another process that
// writes to our netlink address), whole.
struct KernelReply
{
    bool received = false;
    std::array<char, kReplyBufferSize> bytes{};
    size_t size = 0;
};

void ReceiveFromKernel(const FileDescriptor& socket, KernelReply& reply)
{
    reply.received = false;
    sockaddr_nl sender{};
    socklen_t senderSize = sizeof(sender);
    ssize_t size = -1;
    do {
        size = ::recvfrom(socket.get(), reply.bytes.data(), reply.bytes.size(), 0,
                          reinterpret_cast<sockaddr*>(&sender), &senderSize);
    } while (size < 0 && errno == EINTR);
    if (size <= 0 || static_cast<size_t>(size) > reply.bytes.size() ||
        sender.nl_family != AF_NETLINK || sender.nl_pid != 0)
        return;
    reply.size = static_cast<size_t>(size);
    reply.received = true;
}

// The messages of a reply that answer the given request, in order.
template <typename Visit>
void ForEachMessage(const KernelReply& reply, quint32 sequence, Visit visit)
{
    size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= reply.size) {
        nlmsghdr header{};
        std::memcpy(&header, reply.bytes.data() + offset, sizeof(header));
        if (header.nlmsg_len < sizeof(nlmsghdr) || offset + header.nlmsg_len > reply.size)
            return;
        const char* payload = reply.bytes.data() + offset + NLMSG_HDRLEN;
        const size_t payloadSize = header.nlmsg_len - NLMSG_HDRLEN;
        if (header.nlmsg_seq == sequence && !visit(header, payload, payloadSize))
            return;
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
}

// The error a kernel's error message carries (0 for an acknowledgement),
// or -1 when the message is too short to carry one.
int ErrorOf(const char* payload, size_t payloadSize)
{
    nlmsgerr error{};
    if (payloadSize < sizeof(error.error))
        return -1;
    std::memcpy(&error.error, payload, sizeof(error.error));
    return -error.error;
}

DiagRequest ExactLookupRequest(const KernelAddress& local, quint16 localPort,
                               const KernelAddress& remote, quint16 remotePort)
{
    DiagRequest request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = kExactLookupSequence;
    request.body.sdiag_family = static_cast<__u8>(local.family);
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    request.body.id.idiag_sport = qToBigEndian(localPort);
    request.body.id.idiag_dport = qToBigEndian(remotePort);
    std::memcpy(request.body.id.idiag_src, local.words.data(), sizeof(request.body.id.idiag_src));
    std::memcpy(request.body.id.idiag_dst, remote.words.data(), sizeof(request.body.id.idiag_dst));
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return request;
}

// The kernel answers "no such entry" both for a socket it does not have and
// for a family or protocol it has no diagnostics for. A listing that asks
// for no states at all tells the two apart at no cost: it ends at once
// where the diagnostics exist and fails where they do not.
bool KernelListsSockets(const FileDescriptor& socket, int family)
{
    DiagRequest request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = kProbeSequence;
    request.body.sdiag_family = static_cast<__u8>(family);
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = 0;
    if (!SendToKernel(socket, request))
        return false;
    KernelReply reply;
    ReceiveFromKernel(socket, reply);
    if (!reply.received)
        return false;
    bool lists = false;
    ForEachMessage(reply, kProbeSequence, [&lists](const nlmsghdr& header, const char*, size_t) {
        lists = header.nlmsg_type != NLMSG_ERROR;
        return false;
    });
    return lists;
}

// The answer for exactly the socket asked for. The kernel's look-up falls
// back to a listening socket on the local end when no connection matches,
// so the ends of the answer are checked as well.
SocketOwnership::KernelLookup ReadDiagMessage(const char* payload, size_t payloadSize,
                                              const QHostAddress& local, quint16 localPort,
                                              const QHostAddress& remote, quint16 remotePort)
{
    using Lookup = SocketOwnership::KernelLookup;
    using Answer = SocketOwnership::KernelAnswer;
    inet_diag_msg message{};
    if (payloadSize < sizeof(message))
        return Lookup{Answer::Unavailable, 0};
    std::memcpy(&message, payload, sizeof(message));
    const int family = message.idiag_family;
    if (family != AF_INET && family != AF_INET6)
        return Lookup{Answer::NoSuchSocket, 0};
    const bool sameEnds = qFromBigEndian(message.id.idiag_sport) == localPort &&
                          qFromBigEndian(message.id.idiag_dport) == remotePort &&
                          SameAddress(FromKernelAddress(family, message.id.idiag_src), local) &&
                          SameAddress(FromKernelAddress(family, message.id.idiag_dst), remote);
    if (!sameEnds || message.idiag_state == SocketOwnership::kStateListen ||
        message.idiag_inode == kNoInode)
        return Lookup{Answer::NoSuchSocket, 0};
    return Lookup{Answer::Owner, message.idiag_uid};
}
} // namespace

QList<SocketOwnership::Entry> SocketOwnership::ParseTable(const QString& text)
{
    QList<Entry> entries;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (const auto entry = ParseRow(line))
            entries.append(*entry);
    }
    return entries;
}

std::optional<SocketOwnership::Uid>
SocketOwnership::ConnectionOwner(const QList<Entry>& entries, const QHostAddress& local,
                                 quint16 localPort, const QHostAddress& remote, quint16 remotePort)
{
    for (const Entry& entry : entries) {
        if (entry.state != kStateListen && entry.inode != kNoInode &&
            entry.localPort == localPort && entry.remotePort == remotePort &&
            SameAddress(entry.localAddress, local) && SameAddress(entry.remoteAddress, remote))
            return entry.uid;
    }
    return std::nullopt;
}

std::optional<SocketOwnership::Uid> SocketOwnership::ListenerOwner(const QList<Entry>& entries,
                                                                   const QHostAddress& address,
                                                                   quint16 port)
{
    for (const Entry& entry : entries) {
        if (entry.state == kStateListen && entry.localPort == port &&
            (SameAddress(entry.localAddress, address) || IsWildcard(entry.localAddress)))
            return entry.uid;
    }
    return std::nullopt;
}

QList<SocketOwnership::Entry> SocketOwnership::ReadSystemTables()
{
    QList<Entry> entries;
    for (const QString& path : kSystemTables) {
        QFile table(path);
        // The tables are generated on reading: their size is unknown
        // beforehand, so read until the end rather than by size.
        if (table.open(QIODevice::ReadOnly | QIODevice::Text))
            entries += ParseTable(QString::fromLatin1(table.readAll()));
    }
    return entries;
}

SocketOwnership::KernelLookup SocketOwnership::AskKernel(const QHostAddress& local,
                                                         quint16 localPort,
                                                         const QHostAddress& remote,
                                                         quint16 remotePort)
{
    const auto localEnd = ToKernelAddress(local);
    const auto remoteEnd = ToKernelAddress(remote);
    // An IPv4 end and an IPv6 end never make one connection.
    if (!localEnd || !remoteEnd || localEnd->family != remoteEnd->family)
        return {KernelAnswer::NoSuchSocket, 0};

    const FileDescriptor socket = OpenDiagSocket();
    if (!socket.isValid() ||
        !SendToKernel(socket, ExactLookupRequest(*localEnd, localPort, *remoteEnd, remotePort)))
        return {KernelAnswer::Unavailable, 0};
    KernelReply reply;
    ReceiveFromKernel(socket, reply);
    if (!reply.received)
        return {KernelAnswer::Unavailable, 0};

    KernelLookup lookup;
    ForEachMessage(reply, kExactLookupSequence,
                   [&](const nlmsghdr& header, const char* payload, size_t payloadSize) {
                       if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY) {
                           lookup = ReadDiagMessage(payload, payloadSize, local, localPort, remote,
                                                    remotePort);
                       } else if (header.nlmsg_type == NLMSG_ERROR) {
                           const bool noEntry = ErrorOf(payload, payloadSize) == ENOENT;
                           lookup.answer = noEntry && KernelListsSockets(socket, localEnd->family)
                                               ? KernelAnswer::NoSuchSocket
                                               : KernelAnswer::Unavailable;
                       }
                       return false;
                   });
    return lookup;
}

std::optional<SocketOwnership::Uid>
SocketOwnership::LookUpConnectionOwner(const QHostAddress& local, quint16 localPort,
                                       const QHostAddress& remote, quint16 remotePort)
{
    const KernelLookup kernel = AskKernel(local, localPort, remote, remotePort);
    switch (kernel.answer) {
    case KernelAnswer::Owner:
        return kernel.uid;
    case KernelAnswer::NoSuchSocket:
        return std::nullopt;
    case KernelAnswer::Unavailable:
        break;
    }
    return ConnectionOwner(ReadSystemTables(), local, localPort, remote, remotePort);
}

SocketOwnership::Uid SocketOwnership::CurrentUser()
{
    return static_cast<Uid>(::getuid());
}
