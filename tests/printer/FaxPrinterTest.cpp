/*
 * Runs the printer end to end: a private CUPS scheduler holds a queue using the backend and PPD,
 * system users submit jobs with lp through setpriv, and the tests check what lands in the test's
 * own spool root, its folders, owners, modes and names, and how failing jobs end. SetUpTestSuite
 * starts the shared scheduler once and stores any reason it cannot in s_whyNot, which every test's
 * SetUp turns into a skip. finalState waits for a job to end, and filesIn lists what a folder
 * holds, hidden files included. FaxPrinterSession also runs the agent and the program as the
 * printing user and follows a job until the program has read it.
 */
#include "tests/send/CupsTestScheduler.h"
#include "tests/support/PrintedDocuments.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds each lp run and each wait for a job to end.
constexpr int kJobMs = 30000;
const QString kQueue = QStringLiteral("Fax_Printer");
const QString kFullQueue = QStringLiteral("Fax_Printer_Full");
// Existing system users stand for two people printing: the spool root is
// the test's own, so nothing of theirs is touched.
const QString kFirstUser = QStringLiteral("nobody");
const QString kSecondUser = QStringLiteral("daemon");
constexpr int kJobCompleted = IPP_JSTATE_COMPLETED;

struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// Looks the user up with getpwnam; zero ids when there is no entry.
Account AccountOf(const QString& user)
{
    const passwd* entry = ::getpwnam(user.toLocal8Bit().constData());
    return entry ? Account{entry->pw_uid, entry->pw_gid} : Account{};
}

struct FileFacts
{
    bool exists = false;
    uid_t owner = 0;
    mode_t mode = 0;
};

FileFacts FactsOf(const QString& path)
{
    struct stat info
    {
    };
    // lstat reports a symbolic link itself, not its target, so a planted link is seen as a link;
    // an error leaves exists false.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Only the permission and special bits are kept, so a folder's 040700 compares as 0700.
    return {true, info.st_uid, mode_t(info.st_mode & 07777)};
}

// Lets other users enter and read the folder, so jobs of other users and the backend can reach
// what is below.
void OpenToAll(const QString& path)
{
    ::chmod(QFile::encodeName(path).constData(), 0755);
}

// One scheduler for the whole suite: the queue "Fax_Printer" with our backend
// and PPD, delivering into a spool root of the test's own.
class FaxPrinter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_whyNot.clear();
        // The backend must run as root and jobs come from other users, so without root the whole
        // suite is skipped.
        if (::geteuid() != 0) {
            s_whyNot = "the backend must run as root and the jobs come from other users";
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
            s_whyNot = "setpriv (package util-linux) is missing";
            return;
        }
        s_base = std::make_unique<QTemporaryDir>();
        // The base folder is opened before anything goes in, so paths below it stay reachable for
        // other users.
        OpenToAll(s_base->path());
        s_scheduler = std::make_unique<CupsTestScheduler>();
        s_scheduler->addBackend(QStringLiteral("quillon2"), QStringLiteral(QUILLON2_BACKEND));
        if (!s_scheduler->start()) {
            s_whyNot = "no scheduler: " + s_scheduler->whyNot().toStdString();
            return;
        }
        // Points this process's own CUPS calls, such as listing jobs, at the private scheduler.
        cupsSetServer(s_scheduler->server().toUtf8().constData());
        // A failed queue only records the reason; the scheduler stays up and each test skips.
        if (!addQueue(kQueue, spoolRoot()))
            s_whyNot = "lpadmin: " + s_scheduler->whyNot().toStdString();
    }

    static void TearDownTestSuite()
    {
        // The scheduler goes first, then the base folder it delivers into.
        s_scheduler.reset();
        s_base.reset();
    }

    void SetUp() override
    {
        if (!s_whyNot.empty())
            GTEST_SKIP() << "Skipped: " << s_whyNot;
    }

    // -E enables the queue and accepts jobs, -v sets the device address the backend parses its
    // root from, -P sets the PPD.
    static bool addQueue(const QString& name, const QString& root)
    {
        // abort-job: a job that fails fails alone; the queue goes on.
        return s_scheduler->administer(
            {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
             QStringLiteral("quillon2:") + root, QStringLiteral("-P"), QStringLiteral(QUILLON2_PPD),
             QStringLiteral("-D"), QStringLiteral("Fax Printer"), QStringLiteral("-o"),
             QStringLiteral("printer-error-policy=abort-job")});
    }

    static QString spoolRoot() { return s_base->filePath(QStringLiteral("spool")); }
    static QString folderOf(const QString& user) { return spoolRoot() + QLatin1Char('/') + user; }

    // A document anyone may read, as a user's program would print it.
    static QString document(const QString& name)
    {
        // A two-page PDF made world-readable, so the printing user can submit it.
        const QString path = s_base->filePath(name);
        EXPECT_TRUE(printeddocs::MakeGhostscriptPdf(path, 2));
        ::chmod(QFile::encodeName(path).constData(), 0644);
        return path;
    }

    // lp as the user (setpriv: no rights of ours left); the job number, 0
    // when lp refused.
    static int printAs(const QString& user, const QString& file, const QString& title,
                       const QString& queue = kQueue)
    {
        const Account account = AccountOf(user);
        QProcess lp;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), s_scheduler->server());
        lp.setProcessEnvironment(environment);
        lp.setProcessChannelMode(QProcess::MergedChannels);
        // lp runs with the user's ids and no supplementary groups, so the scheduler records that
        // user as the job's owner.
        lp.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=%1").arg(account.uid),
                  QStringLiteral("--regid=%1").arg(account.gid), QStringLiteral("--clear-groups"),
                  QStringLiteral("lp"), QStringLiteral("-d"), queue, QStringLiteral("-t"), title,
                  file});
        // An lp that does not finish in time counts as refused.
        if (!lp.waitForFinished(kJobMs))
            return 0;
        const QString output = QString::fromLocal8Bit(lp.readAll());
        // lp prints the queue name, a dash and the number; "request id is Fax_Printer-12" gives
        // 12.
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("request id is \\S+-(\\d+)")).match(output);
        EXPECT_TRUE(id.hasMatch()) << output.toStdString();
        return id.hasMatch() ? id.captured(1).toInt() : 0;
    }

    // lp as root on behalf of a user name the system does not know.
    static int printForUnknownUser(const QString& file)
    {
        QProcess lp;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), s_scheduler->server());
        lp.setProcessEnvironment(environment);
        lp.setProcessChannelMode(QProcess::MergedChannels);
        // -U names the job's user; lp runs as root here because no such account exists to switch
        // to.
        lp.start(QStringLiteral("lp"), {QStringLiteral("-U"), QStringLiteral("no-such-user-q2"),
                                        QStringLiteral("-d"), kQueue, file});
        lp.waitForFinished(kJobMs);
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("request id is \\S+-(\\d+)"))
                .match(QString::fromLocal8Bit(lp.readAll()));
        return id.hasMatch() ? id.captured(1).toInt() : 0;
    }

    // Waits until the scheduler is done with the job; its final state.
    static int finalState(int jobId)
    {
        int state = 0;
        // A job still running at the deadline reports its state, which fails the test.
        const bool ended = QTest::qWaitFor(
            [&] {
                // Every poll scans all jobs; state stays 0 until the job is listed.
                for (const CupsTestScheduler::Job& job : s_scheduler->allJobs()) {
                    if (job.id == jobId)
                        state = job.state;
                }
                // Canceled, aborted and completed are the IPP job states from canceled upward, the
                // ones in which the scheduler is done.
                return state >= IPP_JSTATE_CANCELED;
            },
            kJobMs);
        // A job still running at the deadline returns its state negated, so processing 5 becomes
        // -5 and never equals a final state.
        return ended ? state : -state;
    }

    static QStringList filesIn(const QString& folder)
    {
        // Hidden files are listed too, so a left-over temporary starting with a dot shows; sorted
        // by name for stable comparisons.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Inline statics shared by every test of the suite and of FaxPrinterSession.
    static inline std::string s_whyNot;
    static inline std::unique_ptr<QTemporaryDir> s_base;
    static inline std::unique_ptr<CupsTestScheduler> s_scheduler;
};

// Two users print at the same time: each job lands, whole and as a PDF, in
// its own user's folder (the user's, 0700), owned by that user and readable
// by nobody else (0600); neither sees the other's.
TEST_F(FaxPrinter, EachUsersJobArrivesInTheirOwnFolderOnly)
{
    const QString letter = document(QStringLiteral("letter.pdf"));
    const int first = printAs(kFirstUser, letter, QStringLiteral("Letter to Bob.pdf"));
    // The slash in this title checks that a title cannot reach a path outside the user's folder.
    const int second = printAs(kSecondUser, letter, QStringLiteral("Invoice/12"));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(finalState(first), kJobCompleted) << s_scheduler->errorLog().toStdString();
    EXPECT_EQ(finalState(second), kJobCompleted) << s_scheduler->errorLog().toStdString();

    struct Expected
    {
        QString user;
        QString file;
    };
    const Expected expected[] = {{kFirstUser, QStringLiteral("Letter to Bob.pdf")},
                                 {kSecondUser, QStringLiteral("Invoice_12.pdf")}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.user.toStdString());
        const Account account = AccountOf(e.user);
        const FileFacts folder = FactsOf(folderOf(e.user));
        ASSERT_TRUE(folder.exists);
        EXPECT_EQ(folder.owner, account.uid);
        EXPECT_EQ(folder.mode, mode_t(0700));
        EXPECT_EQ(filesIn(folderOf(e.user)), QStringList{e.file}) << "one job, nothing else";
        const FileFacts job = FactsOf(folderOf(e.user) + QLatin1Char('/') + e.file);
        EXPECT_EQ(job.owner, account.uid);
        EXPECT_EQ(job.mode, mode_t(0600));
        EXPECT_TRUE(
            testfiles::read(folderOf(e.user) + QLatin1Char('/') + e.file).startsWith("%PDF-"));
    }
    // 0711 lets users pass through the root to their own folder without listing anyone else's.
    EXPECT_EQ(FactsOf(spoolRoot()).mode, mode_t(0711)) << "users cannot list each other";

    // The same title again does not replace the waiting job.
    const int again = printAs(kFirstUser, letter, QStringLiteral("Letter to Bob"));
    EXPECT_EQ(finalState(again), kJobCompleted);
    // The second job of the same stem gets " (2)"; name order puts it before the first.
    EXPECT_EQ(filesIn(folderOf(kFirstUser)), (QStringList{QStringLiteral("Letter to Bob (2).pdf"),
                                                          QStringLiteral("Letter to Bob.pdf")}));
    // The spool outlives each test, so each user's folder is removed for the tests that follow.
    for (const QString& user : {kFirstUser, kSecondUser})
        QDir(folderOf(user)).removeRecursively();
}

// A link planted where a user's folder belongs is never followed.
TEST_F(FaxPrinter, LinkInPlaceOfTheUsersFolderFailsTheJob)
{
    const QString elsewhere = s_base->filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    ::mkdir(QFile::encodeName(spoolRoot()).constData(), 0711); // as the backend makes it
    ASSERT_TRUE(QFile::link(elsewhere, folderOf(kFirstUser)));

    const int job =
        printAs(kFirstUser, document(QStringLiteral("planted.pdf")), QStringLiteral("planted"));
    // The job must abort and nothing may appear in the link's target.
    EXPECT_EQ(finalState(job), IPP_JSTATE_ABORTED);
    EXPECT_TRUE(filesIn(elsewhere).isEmpty());
    // QFile::remove deletes the link, not the folder it points at.
    QFile::remove(folderOf(kFirstUser));
}

TEST_F(FaxPrinter, JobOfAnUnknownUserFailsAndLeavesNothing)
{
    const int job = printForUnknownUser(document(QStringLiteral("unknown.pdf")));
    ASSERT_GT(job, 0);
    // An unknown user cancels the job rather than aborting it, and no folder is made for that
    // name.
    EXPECT_EQ(finalState(job), IPP_JSTATE_CANCELED);
    EXPECT_FALSE(QFileInfo::exists(folderOf(QStringLiteral("no-such-user-q2"))));
    EXPECT_TRUE(s_scheduler->errorLog().contains(QStringLiteral("not known on this system")))
        << s_scheduler->errorLog().toStdString();
}

// A spool on a full file system: the job fails in the queue, and neither a
// half-written job nor its temporary file is left for the user's side.
TEST_F(FaxPrinter, FullSpoolDiskFailsTheJobAndLeavesNoPartialFile)
{
    const QString full = s_base->filePath(QStringLiteral("full"));
    QDir().mkpath(full);
    QProcess mount;
    mount.setProcessChannelMode(QProcess::MergedChannels);
    // A 64 kB tmpfs, made 0711 like the normal root, so a job overflows it; mounting needs root.
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=64k,mode=0711"), QStringLiteral("quillon2-test-full"), full});
    // Containers and such may forbid mounting, so that is a skip, not a failure.
    if (!mount.waitForFinished(kJobMs) || mount.exitCode() != 0)
        GTEST_SKIP() << "Skipped: cannot mount a small file system here: "
                     << mount.readAll().toStdString();
    struct Unmount
    {
        QString path;
        // Lazy unmount on scope exit, also after a failed assertion, so the mount never outlives
        // the test.
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path}); }
    } unmount{full};
    // A second queue whose spool root is the small file system.
    ASSERT_TRUE(addQueue(kFullQueue, full)) << s_scheduler->whyNot().toStdString();

    const QString big = s_base->filePath(QStringLiteral("noise.pdf"));
    testfiles::write(big, printeddocs::NoisePdf(400)); // 160 kB against 64 kB
    ::chmod(QFile::encodeName(big).constData(), 0644);
    const int job = printAs(kFirstUser, big, QStringLiteral("too big"), kFullQueue);

    EXPECT_EQ(finalState(job), IPP_JSTATE_ABORTED) << s_scheduler->errorLog().toStdString();
    // No file of any kind may remain in the user's folder; a folder that was never made lists
    // empty too.
    EXPECT_TRUE(filesIn(full + QLatin1Char('/') + kFirstUser).isEmpty())
        << filesIn(full + QLatin1Char('/') + kFirstUser).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(s_scheduler->errorLog().contains(QStringLiteral("No space left")))
        << s_scheduler->errorLog().toStdString();
}

// The user's side for real: the agent and quillon2 run as the user who
// printed (offscreen), in folders of their own. The program's port is fixed,
// so this test needs it free.
class FaxPrinterSession : public FaxPrinter
{
protected:
    // The program's fixed port, the same one the hand-off tests use.
    static constexpr quint16 kProgramPort = 9536;

    void SetUp() override
    {
        FaxPrinter::SetUp();
        // When the base fixture skipped, nothing here may be prepared.
        if (IsSkipped())
            return;
        if (!portIsFree())
            GTEST_SKIP() << "Skipped: port " << kProgramPort << " is taken on this machine";
        ASSERT_TRUE(m_home.isValid());
        const Account account = AccountOf(kFirstUser);
        // Settings, temporary, runtime and pid folders for the user's side, below the test's own
        // home.
        for (const char* folder : {"config/Vornik/Quillon2", "tmp", "runtime", "pids"})
            QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
        testfiles::write(m_home.filePath(QStringLiteral("config/Vornik/Quillon2/quillon2.ini")),
                         "[Common]\nLanguageID=1033\n");
        // The started programs end with this test process, whatever ends it.
        testfiles::write(m_home.filePath(QStringLiteral("quillon2-under-test.sh")),
                         "#!/bin/sh\n"
                         "\"$QUILLON2_UNDER_TEST\" \"$@\" &\n"
                         "child=$!\n"
                         "echo \"$child\" >> \"$QUILLON2_PIDS\"\n"
                         "( tail --pid=\"$QUILLON2_TEST_PID\" -f /dev/null; kill \"$child\" ) "
                         ">/dev/null 2>&1 &\n"
                         "wait \"$child\"\n");
        ::chmod(QFile::encodeName(m_home.filePath(QStringLiteral("quillon2-under-test.sh")))
                    .constData(),
                0755);
        // The whole home goes to the printing user, so the agent and program running as that user
        // can write in it.
        QProcess::execute(QStringLiteral("chown"),
                          {QStringLiteral("-R"),
                           QStringLiteral("%1:%2").arg(account.uid).arg(account.gid),
                           m_home.path()});
        // The home is opened for everyone; the next line narrows the runtime folder back to 0700.
        OpenToAll(m_home.path());
        ::chmod(QFile::encodeName(m_home.filePath(QStringLiteral("runtime"))).constData(), 0700);
    }

    void TearDown() override
    {
        // The agent is asked to end and is reaped before the programs it started are killed.
        if (m_agent.state() != QProcess::NotRunning) {
            m_agent.terminate();
            m_agent.waitForFinished();
        }
        endStartedPrograms();
        // s_base is null when the suite was skipped before making it.
        if (s_base)
            QDir(folderOf(kFirstUser)).removeRecursively();
    }

    void endStartedPrograms()
    {
        QFile pids(m_home.filePath(QStringLiteral("pids/started")));
        if (pids.open(QIODevice::ReadOnly)) {
            // The wrapper script appends one pid per line; blank lines give 0 and are skipped.
            for (const QByteArray& pid : pids.readAll().split('\n')) {
                if (pid.toInt() > 0)
                    ::kill(pid.toInt(), SIGKILL);
            }
        }
    }

    static bool portIsFree()
    {
        QTcpServer probe;
        // Binding succeeds only while nobody listens on the port; the probe server closes when it
        // goes out of scope.
        return probe.listen(QHostAddress::LocalHost, kProgramPort);
    }

    void startAgent()
    {
        const Account account = AccountOf(kFirstUser);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           m_home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
        // Points the agent at the test's spool root instead of the default one.
        environment.insert(QStringLiteral("QUILLON2_SPOOL_ROOT"), spoolRoot());
        // The three variables below are read by the wrapper script: the program to run, the pid
        // file, and the pid whose end kills the program.
        environment.insert(QStringLiteral("QUILLON2_UNDER_TEST"), QStringLiteral(QUILLON2_PROGRAM));
        environment.insert(QStringLiteral("QUILLON2_PIDS"),
                           m_home.filePath(QStringLiteral("pids/started")));
        environment.insert(QStringLiteral("QUILLON2_TEST_PID"), QString::number(::getpid()));
        m_agent.setProcessEnvironment(environment);
        m_agent.setProcessChannelMode(QProcess::MergedChannels);
        // --pdeathsig=TERM makes the agent get SIGTERM if this test process dies; --program makes
        // it start the wrapper script.
        m_agent.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=%1").arg(account.uid),
                       QStringLiteral("--regid=%1").arg(account.gid),
                       QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=TERM"),
                       QStringLiteral(QUILLON2_AGENT), QStringLiteral("--program"),
                       m_home.filePath(QStringLiteral("quillon2-under-test.sh"))});
        ASSERT_TRUE(m_agent.waitForStarted());
    }

    // What the agent reported, one line each.
    bool agentSaid(const QString& line)
    {
        // readAll consumes output, so it is collected across calls; a line matches only as a
        // whole.
        m_agentOutput += QString::fromLocal8Bit(m_agent.readAll());
        return m_agentOutput.split(QLatin1Char('\n')).contains(line);
    }

    // Nothing left in the folder: the editor took the job over (renamed it to
    // its working name), read every page and deleted it.
    bool pagesRead() const { return filesIn(folderOf(kFirstUser)).isEmpty(); }

    QTemporaryDir m_home;
    QProcess m_agent;
    QString m_agentOutput;
};

// A job printed while the user had no session waits; at login it opens in a
// new Quillon. A job printed while Quillon runs is handed to it.
TEST_F(FaxPrinterSession, JobsOpenInQuillonAtLoginAndWhileItRuns)
{
    const QString letter = document(QStringLiteral("session.pdf"));
    const int waiting = printAs(kFirstUser, letter, QStringLiteral("Waiting letter"));
    ASSERT_EQ(finalState(waiting), kJobCompleted) << s_scheduler->errorLog().toStdString();
    // The expected name is the title plus .pdf, as in the first test.
    const QString waitingFile = folderOf(kFirstUser) + QStringLiteral("/Waiting letter.pdf");
    ASSERT_TRUE(QFileInfo::exists(waitingFile));

    QElapsedTimer clock;
    clock.start();
    // The agent starts only after the job has completed, so the job was already waiting at login.
    startAgent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return agentSaid(QStringLiteral("started ") + waitingFile); },
                                kJobMs))
        << m_agentOutput.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pagesRead(); }, kJobMs))
        << filesIn(folderOf(kFirstUser)).join(QLatin1Char(' ')).toStdString();
    std::cout << "[ figure   ] login to pages read in Quillon: " << clock.elapsed() << " ms\n";

    // Quillon ends; the next job starts it again.
    endStartedPrograms();
    // Waiting for the port to be free ensures the next job finds no program running and must start
    // one.
    ASSERT_TRUE(QTest::qWaitFor([] { return portIsFree(); }, kJobMs));
    clock.restart();
    const int fresh = printAs(kFirstUser, letter, QStringLiteral("Fresh letter"));
    ASSERT_GT(fresh, 0);
    const QString freshFile = folderOf(kFirstUser) + QStringLiteral("/Fresh letter.pdf");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return agentSaid(QStringLiteral("started ") + freshFile); }, kJobMs))
        << m_agentOutput.toStdString();
    std::cout << "[ figure   ] lp to Quillon started with the job: " << clock.elapsed() << " ms\n";
    ASSERT_TRUE(QTest::qWaitFor([&] { return pagesRead(); }, kJobMs));
    std::cout << "[ figure   ] lp to pages read in a new Quillon: " << clock.elapsed() << " ms\n";

    clock.restart();
    // The program started for the previous job still runs, so this job must be handed to it, not
    // started.
    const int next = printAs(kFirstUser, letter, QStringLiteral("Next letter"));
    ASSERT_GT(next, 0);
    const QString nextFile = folderOf(kFirstUser) + QStringLiteral("/Next letter.pdf");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return agentSaid(QStringLiteral("handed ") + nextFile); }, kJobMs))
        << m_agentOutput.toStdString();
    std::cout << "[ figure   ] lp to the job handed to the running Quillon: " << clock.elapsed()
              << " ms\n";
}

} // namespace
