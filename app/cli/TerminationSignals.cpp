#include "app/cli/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kHandled[] = {SIGINT, SIGTERM};

// The write end for the signal handler. A handler receives nothing but the
// signal's number, so this one value has to live outside any object; it is
// set before the handlers are installed and cleared after they are removed.
volatile sig_atomic_t g_writeFd = -1;

extern "C" void writeSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: a full pipe (a flood of signals) loses repeats, which
    // say nothing new.
    [[maybe_unused]] const ssize_t written = ::write(g_writeFd, &byte, 1);
    errno = savedErrno;
}

void setHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_writeFd != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0)
        return;
    ::fcntl(m_fds[0], F_SETFL, ::fcntl(m_fds[0], F_GETFL) | O_NONBLOCK);
    g_writeFd = m_fds[0];
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    for (const int signalNumber : kHandled)
        setHandler(signalNumber, writeSignalNumber);
}

TerminationSignals::~TerminationSignals()
{
    if (m_notifier) {
        for (const int signalNumber : kHandled)
            setHandler(signalNumber, SIG_DFL);
        g_writeFd = -1;
    }
    for (const int fd : m_fds) {
        if (fd != -1)
            ::close(fd);
    }
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(m_fds[1], &byte, 1) == 1)
        emit received(byte);
}
