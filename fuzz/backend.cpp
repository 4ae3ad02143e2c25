// The printer backend's arguments and device address, as the scheduler hands
// them over (the backend runs with raised rights, so whatever a print job's
// title or user name holds must not lead it out of the spool folder). The
// input is NUL-separated fields: the device address, then the arguments.
#include "fuzz/FuzzSupport.h"
#include "printer/backend/BackendRequest.h"

#include <string>
#include <vector>

namespace {
// Always at least one field: n NUL bytes give n+1 fields, so "a\0b\0" gives "a", "b" and an empty
// third, and empty input gives one empty field.
std::vector<std::string> split(const uint8_t* data, size_t size)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back().push_back(static_cast<char>(data[i]));
    }
    return fields;
}

QString shown(const std::string& text)
{
    return fuzz::visible(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool isValidUtf8(const std::string& text)
{
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Invalid sequences decode to replacement characters, so encoding again differs from the input
    // only when it was not valid UTF-8.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

void checkStem(const std::string& title, int jobId)
{
    const std::string stem = faxprinter::JobFileStem(title, jobId);
    fuzz::check(!stem.empty(), "a job file has a name", shown(title));
    // A leading dot is refused as well, which covers "." and "..", since such names would hide the
    // file or leave the spool folder.
    fuzz::check(stem != "." && stem != ".." && stem.front() != '.',
                "a job file is never hidden and never a folder", shown(stem));
    for (const char c : stem)
        fuzz::check(c != '/' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                    "a job file name holds no separator or control character", shown(stem));
    // A title that is not valid UTF-8 may fairly give any bytes, so only valid titles are held to
    // this.
    if (isValidUtf8(title))
        fuzz::check(isValidUtf8(stem), "a title in UTF-8 gives a name in UTF-8", shown(stem));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> fields = split(data, size);
    // front() always exists, since split returns at least one field.
    const std::string deviceUri = fields.front();
    const std::vector<std::string> arguments(fields.begin() + 1, fields.end());
    const faxprinter::BackendRequest request =
        faxprinter::ParseBackendRequest(arguments, deviceUri, "/var/spool/quillon2");
    // A refusal must carry a reason and a non-success exit code; only a job goes on to the name
    // checks.
    if (request.kind == faxprinter::BackendRequest::Kind::Refused) {
        fuzz::check(!request.message.empty(), "a refusal says why");
        fuzz::check(request.refusal != faxprinter::ExitCode::Ok, "a refusal is not success");
    }
    if (request.kind != faxprinter::BackendRequest::Kind::Job)
        return 0;
    fuzz::check(faxprinter::IsPlainUserName(request.userName), "a job's user name is plain",
                shown(request.userName));
    fuzz::check(request.userName.find('/') == std::string::npos && request.userName != "." &&
                    request.userName != "..",
                "a user's folder stays in the spool root", shown(request.userName));
    fuzz::check(faxprinter::IsCleanAbsoluteFolder(request.spoolRoot),
                "the spool root is a clean absolute folder", shown(request.spoolRoot));
    checkStem(request.title, request.jobId);
    return 0;
}
