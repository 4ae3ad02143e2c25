// The Fax Printer's backend: the scheduler hands it each job (as PDF, by our
// PPD) and it puts the job into the folder of the user who printed it. It
// reads and renders nothing; the user's own Quillon does that.

#include "printer/backend/BackendRequest.h"
#include "printer/backend/SpoolDelivery.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef QUILLON_SPOOL_ROOT
#define QUILLON_SPOOL_ROOT "/var/spool/quillon2"
#endif

namespace {

volatile std::sig_atomic_t g_cancelled = 0;

void OnTerminate(int)
{
    g_cancelled = 1;
}

// Without SA_RESTART, so that a read waiting for the job's data returns.
void CatchCancellation()
{
    struct sigaction action
    {
    };
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void Tell(const char* level, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", level, text.c_str());
}

int Finish(faxprinter::ExitCode code, const std::string& message)
{
    Tell(code == faxprinter::ExitCode::Ok ? "INFO" : "ERROR", message);
    return static_cast<int>(code);
}

} // namespace

int main(int argc, char* argv[])
{
    CatchCancellation();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* uri = std::getenv("DEVICE_URI");
    const std::string deviceUri = uri ? uri : (argc > 0 ? argv[0] : "");

    const faxprinter::BackendRequest request =
        faxprinter::ParseBackendRequest(arguments, deviceUri, QUILLON_SPOOL_ROOT);
    switch (request.kind) {
    case faxprinter::BackendRequest::Kind::Discover:
        std::printf("direct %s \"Quillon Fax Printer\" \"Fax Printer\"\n",
                    faxprinter::kDeviceScheme);
        return static_cast<int>(faxprinter::ExitCode::Ok);
    case faxprinter::BackendRequest::Kind::Refused:
        return Finish(request.refusal, request.message);
    case faxprinter::BackendRequest::Kind::Job:
        break;
    }

    int input = STDIN_FILENO;
    if (!request.inputFile.empty()) {
        // Opened while the backend still has the scheduler's rights.
        input = ::open(request.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0)
            return Finish(faxprinter::ExitCode::Failed,
                          "Cannot read the job's file: " + std::string(std::strerror(errno)));
    }
    const faxprinter::Delivery delivery = faxprinter::DeliverJob(request, input, g_cancelled);
    return Finish(delivery.code, delivery.message);
}
