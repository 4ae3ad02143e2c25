#pragma once

#include "printer/backend/BackendRequest.h"

#include <csignal>
#include <string>

namespace faxprinter {

struct Delivery
{
    ExitCode code = ExitCode::Failed;
    std::string message;  // for the scheduler's log and the job's state
    std::string fileName; // the job's name in the user's folder, once delivered
};

// Writes one job into <spool root>/<user>/, creating that folder for the user
// (owner the user, mode 0700) when it is missing. Every folder is opened
// component by component without following links, the job is written under a
// hidden temporary name as the user (rights are dropped first), made 0600 and
// only then given its final name, which never replaces another file. On any
// failure nothing but what was there before is left behind.
//
// inputFd is the job's data, opened before the rights are dropped. cancelled
// is raised by the signal the scheduler sends when the job is cancelled.
Delivery DeliverJob(const BackendRequest& request, int inputFd,
                    const volatile std::sig_atomic_t& cancelled);

} // namespace faxprinter
