/*
 * Delivers one job into a per-user spool folder. DeliverJob keeps a fixed order: it looks up the
 * user and opens the spool root and the user's folder while still privileged, since creating and
 * handing over the folder need root, and only then drops to the user's rights before any job data
 * is written. The data goes to a hidden, exclusively created temporary file, which is forced to
 * 0600 and synced; Publish then links it under a free final name. Fd holds each descriptor so
 * early returns close it, and any failure after the temporary file exists removes that file again.
 */
#include "printer/backend/SpoolDelivery.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace faxprinter {
namespace {

constexpr mode_t kRootFolderMode = 0711; // users reach their folder, nobody lists the others
constexpr mode_t kUserFolderMode = 0700;
constexpr mode_t kJobFileMode = 0600;
// Publish gives up once every name from "stem.pdf" to "stem (1000).pdf" is taken.
constexpr int kMaxNameAttempts = 1000;
constexpr std::size_t kCopyBlock = 64 * 1024;
constexpr char kJobExtension[] = ".pdf";

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Hands the descriptor to the caller; the open helpers return it this way so that their own Fd
    // does not close it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports whether the data reached the file system.
    bool closeChecked()
    {
        const int fd = m_fd;
        m_fd = -1;
        // m_fd is cleared before closing so the destructor never closes it a second time, even
        // when close fails.
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

struct User
{
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
};

Delivery Fail(ExitCode code, std::string message)
{
    Delivery delivery;
    delivery.code = code;
    delivery.message = std::move(message);
    return delivery;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

bool LookUpUser(const std::string& name, User& user)
{
    errno = 0;
    const passwd* entry = ::getpwnam(name.c_str());
    // An entry whose name differs from the one asked for is refused, so the folder is named
    // exactly as the account.
    if (!entry || name != entry->pw_name)
        return false;
    user.uid = entry->pw_uid;
    user.gid = entry->pw_gid;
    user.name = entry->pw_name;
    return true;
}

int OpenFolderAt(int parent, const std::string& name)
{
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, and O_DIRECTORY makes it
    // fail when the name is anything but a folder.
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens an absolute folder one component at a time, never through a link;
// the last component is made (owned by us) when it is missing.
int OpenSpoolRoot(const std::string& path, std::string& problem)
{
    // The path must already have passed IsCleanAbsoluteFolder: it starts with "/" and has no
    // empty, "." or ".." component.
    Fd current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::size_t start = 1;
    while (current.valid()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        const bool last = end == path.size();
        int next = OpenFolderAt(current.get(), component);
        bool made = false;
        // Only the last component may be created; a missing parent fails.
        if (next < 0 && errno == ENOENT && last &&
            ::mkdirat(current.get(), component.c_str(), kRootFolderMode) == 0) {
            made = true;
            next = OpenFolderAt(current.get(), component);
        }
        if (next < 0) {
            problem = "cannot open \"" + path.substr(0, end) + "\": " + ErrnoText(errno);
            return -1;
        }
        current.reset(next);
        // The scheduler's umask would close the root to the users' own agents.
        if (made && ::fchmod(current.get(), kRootFolderMode) != 0) {
            problem = "cannot open \"" + path + "\" to its users: " + ErrnoText(errno);
            return -1;
        }
        if (last) {
            struct stat info
            {
            };
            // Whoever could write here could plant a user's folder.
            if (::fstat(current.get(), &info) != 0 || info.st_uid != ::geteuid() ||
                (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
                problem = "\"" + path +
                          "\" must belong to the backend's user and be writable "
                          "by it alone";
                return -1;
            }
            return current.release();
        }
        start = end + 1;
    }
    // Reached only when "/" itself cannot be opened, since every failure inside the loop returns.
    problem = "cannot open \"/\": " + ErrnoText(errno);
    return -1;
}

// The user's folder below the root: made for the user when missing; an
// existing one must already be the user's.
int OpenUserFolder(int root, const User& user, std::string& problem)
{
    // mkdirat comes first and EEXIST is tolerated, so an existing folder and a new one take the
    // same path below.
    const bool created = ::mkdirat(root, user.name.c_str(), kUserFolderMode) == 0;
    if (!created && errno != EEXIST) {
        problem = "cannot make the folder of " + user.name + ": " + ErrnoText(errno);
        return -1;
    }
    Fd folder(OpenFolderAt(root, user.name));
    if (!folder.valid()) {
        problem = "cannot open the folder of " + user.name + ": " + ErrnoText(errno);
        return -1;
    }
    struct stat info
    {
    };
    if (::fstat(folder.get(), &info) != 0) {
        problem = "cannot examine the folder of " + user.name + ": " + ErrnoText(errno);
        return -1;
    }
    // Only a folder made here is given away; an existing one must already be the user's, which is
    // checked next.
    if (created && info.st_uid != user.uid && ::fchown(folder.get(), user.uid, user.gid) != 0) {
        problem = "cannot give the folder to " + user.name + ": " + ErrnoText(errno);
        return -1;
    }
    if (!created && info.st_uid != user.uid) {
        problem = "the folder of " + user.name + " belongs to someone else";
        return -1;
    }
    // A mode such as 0755 on the user's existing folder is narrowed to 0700 here.
    if ((info.st_mode & 07777) != kUserFolderMode && ::fchmod(folder.get(), kUserFolderMode) != 0) {
        problem = "cannot close the folder of " + user.name + " to others: " + ErrnoText(errno);
        return -1;
    }
    return folder.release();
}

// From here on the job is written as the user: the file is theirs, and no
// mistake below can touch anything the user could not touch.
bool BecomeUser(const User& user, std::string& problem)
{
    // When both ids already match the user there are no rights to drop.
    if (::geteuid() == user.uid && ::getuid() == user.uid)
        return true;
    if (::geteuid() != 0) {
        problem = "the backend must run as root to write for " + user.name +
                  " (install it with mode 0700)";
        return false;
    }
    // The order matters: the supplementary groups and the group must be set while still root,
    // because after setuid the process can no longer change them.
    if (::setgroups(1, &user.gid) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
        problem = "cannot take the rights of " + user.name + ": " + ErrnoText(errno);
        return false;
    }
    // A successful setuid(0) proves root could be regained, so delivery stops; for uid 0 the check
    // is skipped because root is the target.
    if (user.uid != 0 && ::setuid(0) == 0) {
        problem = "the rights of root could not be given up";
        return false;
    }
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        // Interrupted writes are retried; short writes advance data and size until every byte is
        // out.
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies the job; false with errno set (ECANCELED when the job was cancelled).
bool CopyJob(int from, int to, const volatile std::sig_atomic_t& cancelled)
{
    char block[kCopyBlock];
    for (;;) {
        // Checked before each read: a SIGTERM interrupts the read with EINTR, the loop comes back
        // here and reports ECANCELED.
        if (cancelled) {
            errno = ECANCELED;
            return false;
        }
        const ssize_t got = ::read(from, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, block, static_cast<std::size_t>(got)))
            return false;
    }
}

std::string CandidateName(const std::string& stem, int attempt)
{
    // Attempt 1 gives "Report.pdf" and attempt 2 gives "Report (2).pdf".
    return attempt == 1 ? stem + kJobExtension
                        : stem + " (" + std::to_string(attempt) + ")" + kJobExtension;
}

// Gives the finished file its final name without ever replacing a file.
bool Publish(int folder, const std::string& temporary, const std::string& stem,
             std::string& published)
{
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const std::string name = CandidateName(stem, attempt);
        // linkat fails with EEXIST when the name is taken instead of replacing it, so the next
        // number is tried; any other error ends the search.
        if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) {
            ::unlinkat(folder, temporary.c_str(), 0);
            published = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

} // namespace

Delivery DeliverJob(const BackendRequest& request, int inputFd,
                    const volatile std::sig_atomic_t& cancelled)
{
    User user;
    // An unknown user returns Cancel: retrying the job cannot make the account appear.
    if (!LookUpUser(request.userName, user))
        return Fail(ExitCode::Cancel, "The user \"" + request.userName +
                                          "\" is not known on this system; the fax job is "
                                          "cancelled.");
    std::string problem;
    const Fd root(OpenSpoolRoot(request.spoolRoot, problem));
    if (!root.valid())
        return Fail(ExitCode::Stop, "Fax Printer spool: " + problem);
    const Fd folder(OpenUserFolder(root.get(), user, problem));
    if (!folder.valid())
        return Fail(ExitCode::Failed, "Fax Printer spool: " + problem);
    if (!BecomeUser(user, problem))
        return Fail(ExitCode::Failed, "Fax Printer: " + problem);

    // E.g. job 42 in process 1234 writes ".job-42-1234.part"; the leading dot hides it and the pid
    // keeps two runs apart.
    const std::string temporary =
        ".job-" + std::to_string(request.jobId) + "-" + std::to_string(::getpid()) + ".part";
    Fd file(::openat(folder.get(), temporary.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kJobFileMode));
    if (!file.valid())
        return Fail(ExitCode::Failed,
                    "Fax Printer: cannot write the job for " + user.name + ": " + ErrnoText(errno));

    // fchmod runs after the copy so the file ends as 0600 whatever the umask made of the open's
    // mode; fsync puts the data on disk before the file gets its visible name.
    const bool written = CopyJob(inputFd, file.get(), cancelled) &&
                         ::fchmod(file.get(), kJobFileMode) == 0 && ::fsync(file.get()) == 0;
    // errno is saved at once because closeChecked below may overwrite it.
    const int writeError = errno;
    if (!written || !file.closeChecked()) {
        // When the write succeeded the failure came from close, whose errno is current; otherwise
        // the saved error is reported.
        const int error = written ? errno : writeError;
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        if (error == ECANCELED)
            return Fail(ExitCode::Cancel, "The fax job was cancelled.");
        return Fail(ExitCode::Failed, "Fax Printer: the job for " + user.name +
                                          " could not be written: " + ErrnoText(error));
    }

    Delivery delivery;
    if (!Publish(folder.get(), temporary, JobFileStem(request.title, request.jobId),
                 delivery.fileName)) {
        // Saved before unlinkat, which may change errno.
        const int error = errno;
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return Fail(ExitCode::Failed, "Fax Printer: the job for " + user.name +
                                          " could not be named: " + ErrnoText(error));
    }
    delivery.code = ExitCode::Ok;
    delivery.message =
        "The fax job is waiting for " + user.name + " as \"" + delivery.fileName + "\".";
    return delivery;
}

} // namespace faxprinter
