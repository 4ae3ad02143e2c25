/*
 * Checks how the printer backend turns its argument list and device address into a request:
 * discovery when there are no arguments, a job with a spool root and an optional input file, or a
 * refusal carrying an exit code and a message. Every case goes through one parameterized test, and
 * each case is named by its name field so a failure shows which input broke. JobFileStem is tested
 * for turning job titles into file names, including cutting long titles at a byte limit.
 */
#include "printer/backend/BackendRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using faxprinter::BackendRequest;
using faxprinter::ExitCode;

namespace {

// Passed to every parse as the fallback root; a job whose address names no path is expected to get
// it.
const std::string kDefaultRoot = "/var/spool/quillon2";

// Five arguments in the order of a CUPS backend's: job number 17, user, title, copies and an empty
// options string, with no input file, so the job reads standard input.
std::vector<std::string> JobArguments(const std::string& user, const std::string& title = "t")
{
    return {"17", user, title, "1", ""};
}

// Only the fields for the case's kind are checked: refusal for refused cases, root and input for
// jobs.
struct RequestCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::string deviceUri;
    BackendRequest::Kind kind;
    ExitCode refusal;  // when refused
    std::string root;  // when a job
    std::string input; // when a job
};

class BackendRequestTest : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(BackendRequestTest, ArgumentsAndDeviceAddress)
{
    const RequestCase& c = GetParam();
    const BackendRequest request =
        faxprinter::ParseBackendRequest(c.arguments, c.deviceUri, kDefaultRoot);
    // The parser's message is printed when the kind differs, which shows why a case was refused.
    ASSERT_EQ(request.kind, c.kind) << request.message;
    if (c.kind == BackendRequest::Kind::Refused) {
        EXPECT_EQ(request.refusal, c.refusal);
        // A refusal must come with a message; its text is not compared.
        EXPECT_FALSE(request.message.empty());
    }
    if (c.kind == BackendRequest::Kind::Job) {
        EXPECT_EQ(request.jobId, 17);
        EXPECT_EQ(request.spoolRoot, c.root);
        EXPECT_EQ(request.inputFile, c.input);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackendRequestTest,
    ::testing::Values(
        RequestCase{"NoArgumentsListsTheDevice",
                    {},
                    "",
                    BackendRequest::Kind::Discover,
                    ExitCode::Ok,
                    "",
                    ""},
        RequestCase{"DefaultRoot", JobArguments("alice"), "quillon2:", BackendRequest::Kind::Job,
                    ExitCode::Ok, kDefaultRoot, ""},
        RequestCase{"EmptyAuthority", JobArguments("alice"), "quillon2://",
                    BackendRequest::Kind::Job, ExitCode::Ok, kDefaultRoot, ""},
        RequestCase{"RootFromAddress", JobArguments("alice"), "quillon2:/srv/fax spool",
                    BackendRequest::Kind::Job, ExitCode::Ok, "/srv/fax spool", ""},
        RequestCase{"RootAfterAuthority", JobArguments("alice"), "quillon2:///srv/fax",
                    BackendRequest::Kind::Job, ExitCode::Ok, "/srv/fax", ""},
        RequestCase{"FileArgument",
                    {"17", "alice", "t", "1", "", "/var/spool/cups/d00017-001"},
                    "quillon2:",
                    BackendRequest::Kind::Job,
                    ExitCode::Ok,
                    kDefaultRoot,
                    "/var/spool/cups/d00017-001"},
        RequestCase{"TooFewArguments",
                    {"17", "alice", "t"},
                    "quillon2:",
                    BackendRequest::Kind::Refused,
                    ExitCode::Failed,
                    "",
                    ""},
        RequestCase{"JobNumberNotANumber",
                    {"1x", "alice", "t", "1", ""},
                    "quillon2:",
                    BackendRequest::Kind::Refused,
                    ExitCode::Failed,
                    "",
                    ""},
        RequestCase{"JobNumberZero",
                    {"0", "alice", "t", "1", ""},
                    "quillon2:",
                    BackendRequest::Kind::Refused,
                    ExitCode::Failed,
                    "",
                    ""},
        RequestCase{"UserWithSlash", JobArguments("../root"),
                    "quillon2:", BackendRequest::Kind::Refused, ExitCode::Cancel, "", ""},
        RequestCase{"UserDotDot", JobArguments(".."), "quillon2:", BackendRequest::Kind::Refused,
                    ExitCode::Cancel, "", ""},
        RequestCase{"UserLikeAnOption", JobArguments("-rf"),
                    "quillon2:", BackendRequest::Kind::Refused, ExitCode::Cancel, "", ""},
        RequestCase{"UserEmpty", JobArguments(""), "quillon2:", BackendRequest::Kind::Refused,
                    ExitCode::Cancel, "", ""},
        RequestCase{"OtherScheme", JobArguments("alice"), "file:/tmp",
                    BackendRequest::Kind::Refused, ExitCode::Stop, "", ""},
        RequestCase{"RelativeRoot", JobArguments("alice"), "quillon2:spool",
                    BackendRequest::Kind::Refused, ExitCode::Stop, "", ""},
        RequestCase{"RootClimbsOut", JobArguments("alice"), "quillon2:/var/spool/../../etc",
                    BackendRequest::Kind::Refused, ExitCode::Stop, "", ""},
        RequestCase{"RootIsSlash", JobArguments("alice"), "quillon2:/",
                    BackendRequest::Kind::Refused, ExitCode::Stop, "", ""},
        RequestCase{"RootWithControlCharacter", JobArguments("alice"), "quillon2:/var/a\nb",
                    BackendRequest::Kind::Refused, ExitCode::Stop, "", ""}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(JobFileStemTest, TitlesBecomeSafeFileNames)
{
    // An extension is dropped, slashes and control characters become underscores, leading spaces
    // and dots go, an empty title or ".." falls back to "job-" plus the job number, and non-ASCII
    // letters stay as they are.
    const std::pair<std::string, std::string> titles[] = {
        {"Letter to Bob", "Letter to Bob"},
        {"Letter to Bob.PDF", "Letter to Bob"},
        {"/home/alice/report.ps", "_home_alice_report"},
        {"..", "job-5"},
        {"", "job-5"},
        {"  .hidden", "hidden"},
        {"a\nb\tc", "a_b_c"},
        {"file_20240305140709042", "job-5 file_20240305140709042"},
        {"Счёт №12", "Счёт №12"},
    };
    for (const auto& [title, stem] : titles)
        EXPECT_EQ(faxprinter::JobFileStem(title, 5), stem) << title;
}

TEST(JobFileStemTest, LongTitlesAreCutWithoutBreakingACharacter)
{
    // "x" plus 100 two-byte letters is 201 bytes; a cut between whole letters leaves one byte plus
    // an even count, so the odd size shows no letter was split.
    std::string title;
    for (int i = 0; i < 100; ++i)
        title += "ж"; // two bytes each
    const std::string stem = faxprinter::JobFileStem("x" + title, 5);
    EXPECT_LE(stem.size(), faxprinter::kMaxStemBytes);
    EXPECT_EQ(stem.size() % 2, 1u) << "the cut falls between two characters";
}

} // namespace
