// How long a later start spends handing its document over, and what the
// owner check costs the server per connection, on this machine as it is and
// with 1,000 more sockets open (a busy desktop, a browser, a mail program).
// Both ways of finding the owner are timed: asking the kernel for the one
// socket, and reading the whole socket tables (the fallback).
// Usage: bench_intake [benchmark options]
#include "intake/core/CommandServer.h"
#include "intake/core/FileHandOff.h"
#include "intake/core/IntakeQueue.h"
#include "intake/core/SocketOwnership.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>

#include <benchmark/benchmark.h>

#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kBusyMachineSockets = 5000;
constexpr int kExtraSocketsOnABusyDesktop = 1000;
constexpr int kListenBacklog = 128;

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

quint16 LocalPort(int descriptor)
{
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// Connected loopback pairs held open while a benchmark runs: each pair puts
// two sockets in the kernel's tables. Failures leave fewer sockets open,
// which the benchmark reports as its counter.
class OpenSockets
{
public:
    explicit OpenSockets(int count)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_listener, kListenBacklog) != 0)
            return;
        address.sin_port = htons(LocalPort(m_listener));
        for (int i = 0; i + 1 < count; i += 2) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (client < 0)
                return;
            m_descriptors.push_back(client);
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
                return;
            const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted < 0)
                return;
            m_descriptors.push_back(accepted);
            m_lastClient = client;
        }
    }
    ~OpenSockets()
    {
        for (const int descriptor : m_descriptors)
            ::close(descriptor);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    OpenSockets(const OpenSockets&) = delete;
    OpenSockets& operator=(const OpenSockets&) = delete;

    int count() const { return static_cast<int>(m_descriptors.size()); }
    // One connection of them, as the server sees its peer.
    quint16 clientPort() const { return m_lastClient < 0 ? 0 : LocalPort(m_lastClient); }
    quint16 serverPort() const { return LocalPort(m_listener); }

private:
    int m_listener = -1;
    int m_lastClient = -1;
    std::vector<int> m_descriptors;
};

// A whole hand-off: connect, send the path, read the reply, disconnect.
void BM_HandOver(benchmark::State& state)
{
    const OpenSockets extra(static_cast<int>(state.range(0)));
    IntakeQueue queue;
    const quint16 port = FreePort();
    CommandServer server(queue, port);
    if (server.Activate().outcome != CommandServer::Activation::Listening) {
        state.SkipWithError("the command server did not start");
        return;
    }
    const QString path = QStringLiteral("/tmp/quillon-spool/printed page.tif");
    for (auto _ : state) {
        if (!FileHandOff::HandOver(path, port).ok())
            state.SkipWithError("hand-off failed");
        queue.DequeueFile();
    }
    state.counters["extra_sockets"] = extra.count();
}
BENCHMARK(BM_HandOver)->Arg(0)->Arg(kExtraSocketsOnABusyDesktop)->Unit(benchmark::kMicrosecond);

// The server's owner check by the socket tables: both read and searched.
void BM_OwnerLookUpTables(benchmark::State& state)
{
    const OpenSockets sockets(static_cast<int>(state.range(0)) + 2);
    const QHostAddress loopback(QHostAddress::LocalHost);
    for (auto _ : state) {
        const auto owner =
            SocketOwnership::ConnectionOwner(SocketOwnership::ReadSystemTables(), loopback,
                                             sockets.clientPort(), loopback, sockets.serverPort());
        if (!owner)
            state.SkipWithError("the connection was not found");
        benchmark::DoNotOptimize(owner);
    }
    state.counters["extra_sockets"] = sockets.count() - 2;
}
BENCHMARK(BM_OwnerLookUpTables)
    ->Arg(0)
    ->Arg(kExtraSocketsOnABusyDesktop)
    ->Unit(benchmark::kMicrosecond);

// The server's owner check by asking the kernel for the one socket.
void BM_OwnerLookUpKernel(benchmark::State& state)
{
    const OpenSockets sockets(static_cast<int>(state.range(0)) + 2);
    const QHostAddress loopback(QHostAddress::LocalHost);
    for (auto _ : state) {
        const auto lookup = SocketOwnership::AskKernel(loopback, sockets.clientPort(), loopback,
                                                       sockets.serverPort());
        if (lookup.answer != SocketOwnership::KernelAnswer::Owner)
            state.SkipWithError("the kernel did not name the owner");
        benchmark::DoNotOptimize(lookup);
    }
    state.counters["extra_sockets"] = sockets.count() - 2;
}
BENCHMARK(BM_OwnerLookUpKernel)
    ->Arg(0)
    ->Arg(kExtraSocketsOnABusyDesktop)
    ->Unit(benchmark::kMicrosecond);

// Parsing the table of a busy machine.
void BM_ParseBusyTable(benchmark::State& state)
{
    QString table = QStringLiteral(
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n");
    for (int i = 0; i < kBusyMachineSockets; ++i) {
        table += QStringLiteral("%1: 0100007F:%2 0100007F:2540 01 00000000:00000000 00:00000000 "
                                "00000000  1000        0 %3 1 0000000000000000 20 4 30 10 -1\n")
                     .arg(i, 4)
                     .arg(1024 + i, 4, 16, QLatin1Char('0'))
                     .arg(100000 + i);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SocketOwnership::ParseTable(table));
    state.SetItemsProcessed(state.iterations() * kBusyMachineSockets);
}
BENCHMARK(BM_ParseBusyTable)->Unit(benchmark::kMillisecond);

// A thousand sockets and more may exceed the usual soft limit on descriptors.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
} // namespace

int main(int argc, char** argv)
{
    RaiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
