#pragma once

#include <string>
#include <vector>

// What the scheduler asked of the backend, worked out from its arguments and
// the device address alone: no file, user database or folder is touched here,
// so the same function serves the backend and a fuzzing harness.
namespace faxprinter {

// The exit codes the scheduler understands (the values of cups/backend.h).
enum class ExitCode : int {
    Ok = 0,     // the job was delivered
    Failed = 1, // this job failed; the queue's error policy decides the rest
    AuthRequired = 2,
    Hold = 3,
    Stop = 4,
    Cancel = 5, // this job can never succeed: the scheduler cancels it
};

struct BackendRequest
{
    enum class Kind {
        Discover, // no job: list the device for lpinfo / lpadmin
        Job,      // deliver one job
        Refused   // the arguments cannot describe a job; see message
    };

    Kind kind = Kind::Refused;
    ExitCode refusal = ExitCode::Failed;
    std::string message; // why it was refused

    int jobId = 0;
    std::string userName; // checked for its characters, not yet for existence
    std::string title;
    std::string inputFile; // empty: the job comes on standard input
    std::string spoolRoot; // absolute, clean folder holding one folder per user
};

// The scheme of our device address: "quillon2:" alone (the default spool
// root) or "quillon2:" followed by an absolute folder.
constexpr char kDeviceScheme[] = "quillon2";

// arguments are argv without argv[0]; deviceUri is $DEVICE_URI (or argv[0]
// when the variable is missing); defaultSpoolRoot the build's spool root.
BackendRequest ParseBackendRequest(const std::vector<std::string>& arguments,
                                   const std::string& deviceUri,
                                   const std::string& defaultSpoolRoot);

// A user name we are willing to turn into a folder name: the characters user
// names are made of, never "." or "..", never starting with "-".
bool IsPlainUserName(const std::string& name);

// An absolute folder without "." or ".." components, empty components or
// control characters.
bool IsCleanAbsoluteFolder(const std::string& path);

// The job's file name without extension, made from its title: separators and
// control characters become "_", leading dots and blanks go, a trailing
// document extension goes, at most kMaxStemBytes bytes (never cutting a UTF-8
// character). An empty result, or one that looks like the editor's working
// files, becomes "job-<id>" (or gets that prefix).
std::string JobFileStem(const std::string& title, int jobId);
constexpr std::size_t kMaxStemBytes = 120;

} // namespace faxprinter
