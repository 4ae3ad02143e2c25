/*
 * Turns the scheduler's arguments and device address into a BackendRequest, and shapes job titles
 * into file stems, using string checks alone. ParseBackendRequest checks in a fixed order
 * (argument count, job id, user name, input file, device address, spool folder) and returns at the
 * first failure with the exit code that suits it. IsPlainUserName and IsCleanAbsoluteFolder are
 * the gates that make the user name and spool root fit to be used later as parts of a path.
 * JobFileStem stands apart and needs only the title and the job id.
 */
#include "printer/backend/BackendRequest.h"

#include <cctype>
#include <cstdlib>

namespace faxprinter {
namespace {

// An empty argument list means discovery; any count other than these two is refused.
constexpr std::size_t kJobArguments = 5; // job-id user title copies options
constexpr std::size_t kJobArgumentsWithFile = 6;
constexpr std::size_t kMaxUserNameBytes = 64; // longer than any system allows
constexpr std::size_t kMaxFolderBytes = 1024;
constexpr char kWorkingFilePrefix[] = "file_";

BackendRequest Refuse(ExitCode code, std::string message)
{
    BackendRequest request;
    request.kind = BackendRequest::Kind::Refused;
    request.refusal = code;
    request.message = std::move(message);
    return request;
}

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// A positive decimal number without sign, blanks or leading zeros.
bool ParseJobId(const std::string& text, int& id)
{
    // Nine digits at most keeps the value below 1,000,000,000, so atoi cannot overflow an int; a
    // leading zero rejects both "0" and padded forms like "007".
    if (text.empty() || text.size() > 9 || text[0] == '0')
        return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    id = std::atoi(text.c_str());
    return id > 0;
}

// The folder named by the device address, or "" when the address is not ours.
// "quillon2:" and "quillon2://" mean the default root.
bool SpoolRootFromUri(const std::string& uri, const std::string& fallback, std::string& root)
{
    const std::string scheme = std::string(kDeviceScheme) + ":";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return false;
    std::string rest = uri.substr(scheme.size());
    if (rest.compare(0, 2, "//") == 0)
        rest.erase(0, 2);
    root = rest.empty() ? fallback : rest;
    return true;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // Only the text side is lowered, so tail must be given in lower case, as the extension
        // list is.
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            tail[i])
            return false;
    }
    return true;
}

// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
void CutUtf8(std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return;
    std::size_t end = limit;
    // Steps back over continuation bytes (10xxxxxx) so the cut lands on the start of a sequence;
    // text[end] exists because the size exceeds limit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

void TrimBlanksAndDots(std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '.'))
        ++start;
    text.erase(0, start);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
}

} // namespace

bool IsPlainUserName(const std::string& name)
{
    // The length and "."/".." checks come first because the character loop below would accept both
    // dot names.
    if (name.empty() || name.size() > kMaxUserNameBytes || name == "." || name == ".." ||
        name[0] == '-')
        return false;
    for (char c : name) {
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
                             c == '-' || c == '@' || c == '$';
        if (!allowed)
            return false;
    }
    return true;
}

bool IsCleanAbsoluteFolder(const std::string& path)
{
    if (path.empty() || path[0] != '/' || path.size() > kMaxFolderBytes)
        return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        // Walks the components between slashes: for "/a/b", start goes 1, 3, 5 and the loop ends;
        // "/" and "/a/" produce an empty last component and are refused.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        // "/" alone is no place for a spool, and "a//b" or "a/" hides mistakes.
        if (component.empty() || component == "." || component == "..")
            return false;
        for (char c : component) {
            if (IsControl(static_cast<unsigned char>(c)))
                return false;
        }
        start = end + 1;
    }
    return true;
}

std::string JobFileStem(const std::string& title, int jobId)
{
    std::string stem;
    stem.reserve(title.size());
    for (char c : title) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Separators are replaced so the title cannot name another folder.
        stem.push_back(c == '/' || c == '\\' || IsControl(u) ? '_' : c);
    }
    // A title is often the printed file's name; the job is a PDF whatever it was.
    for (const char* extension : {".pdf", ".ps", ".txt", ".tif", ".tiff", ".png", ".jpg"}) {
        if (EndsWithNoCase(stem, extension)) {
            stem.resize(stem.size() - std::string(extension).size());
            break;
        }
    }
    // The extension goes before the cut and the trim after it, so a cut that ends in a blank or
    // dot is cleaned too.
    CutUtf8(stem, kMaxStemBytes);
    TrimBlanksAndDots(stem);
    const std::string numbered = "job-" + std::to_string(jobId);
    // E.g. title "Report.PDF" with job 42 gives "Report"; title "..." trims to empty and gives
    // "job-42".
    if (stem.empty())
        return numbered;
    // The editor renames the files it takes over to file_<time stamp>; a job
    // must never pass for one of those.
    if (stem.compare(0, sizeof(kWorkingFilePrefix) - 1, kWorkingFilePrefix) == 0)
        return numbered + " " + stem;
    return stem;
}

BackendRequest ParseBackendRequest(const std::vector<std::string>& arguments,
                                   const std::string& deviceUri,
                                   const std::string& defaultSpoolRoot)
{
    if (arguments.empty()) {
        BackendRequest request;
        request.kind = BackendRequest::Kind::Discover;
        return request;
    }
    if (arguments.size() != kJobArguments && arguments.size() != kJobArgumentsWithFile)
        return Refuse(ExitCode::Failed, "Usage: quillon2 job-id user title copies options [file]");

    BackendRequest request;
    request.kind = BackendRequest::Kind::Job;
    if (!ParseJobId(arguments[0], request.jobId))
        return Refuse(ExitCode::Failed, "The job number \"" + arguments[0] + "\" is not valid.");
    request.userName = arguments[1];
    if (!IsPlainUserName(request.userName))
        return Refuse(ExitCode::Cancel, "The job's user name is not one of this system's users.");
    request.title = arguments[2];
    if (arguments.size() == kJobArgumentsWithFile) {
        request.inputFile = arguments[5];
        if (request.inputFile.empty())
            return Refuse(ExitCode::Failed, "The job's file name is empty.");
    }
    // Address problems return Stop, which holds the whole queue, while a bad user name returns
    // Cancel for this one job.
    if (!SpoolRootFromUri(deviceUri, defaultSpoolRoot, request.spoolRoot))
        return Refuse(ExitCode::Stop,
                      "The device address \"" + deviceUri + "\" is not a Fax Printer address.");
    if (!IsCleanAbsoluteFolder(request.spoolRoot))
        return Refuse(ExitCode::Stop, "The spool folder \"" + request.spoolRoot +
                                          "\" is not a clean absolute path.");
    return request;
}

} // namespace faxprinter
