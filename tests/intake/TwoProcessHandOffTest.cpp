/*
 * Checks that a second start of the intake probe, or of the program itself, passes its file over a
 * loopback port to the instance already listening there and then exits with code 0. Each case
 * starts a first process, waits for its "listening" line with WaitForLine, starts a second process
 * with another file, then checks how the second exited and which "queued " line the first printed.
 * RunningProbe ties the first process to a scope, so it is killed even when an assertion returns
 * early. A port held by another user is refused, and ProgramStart drives the built program on its
 * fixed port with its own settings folder and no display.
 */
#include "intake/core/FileHandOff.h"
#include "tests/intake/LoopbackHelpers.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QThread>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {
// kStartMs bounds each WaitForLine search and the wait for the program to own its port; kEndMs
// bounds how long a second start may take to exit.
constexpr int kStartMs = 10000;
constexpr int kEndMs = 10000;

// The probe's path is fixed at build time; it is always run with two arguments, a port and a file
// path.
QString ProbePath()
{
    return QStringLiteral(QUILLON_INTAKE_PROBE);
}

// The program's path is also fixed at build time; ProgramStart skips its cases when nothing exists
// there.
QString ProgramPath()
{
    return QStringLiteral(QUILLON2_PROGRAM);
}

// The program itself always serves on its own port.
constexpr quint16 kProgramPort = 9536;

// Reads the probe's output until a line arrives that starts with prefix.
QString WaitForLine(QProcess& process, const QString& prefix)
{
    // The clock bounds the whole search, not each read, so a process that keeps printing other
    // lines still gives up after kStartMs.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartMs) {
        // canReadLine reports only complete lines, so a half-written line stays buffered until its
        // newline comes on a later pass; trimming drops the newline before the prefix test.
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            // The whole line is returned so callers can compare it with the prefix plus the
            // expected text; lines read before the match are consumed and gone.
            if (line.startsWith(prefix))
                return line;
        }
        // Waits at most 100 ms for more output, so the deadline is checked at least that often.
        process.waitForReadyRead(100);
    }
    // An empty string means the deadline passed; callers compare it with the expected line, so a
    // timeout fails as a mismatch.
    return {};
}

// Starts the probe as the first, listening instance on the given port, handing it a file of its
// own.
class RunningProbe
{
public:
    explicit RunningProbe(quint16 port)
    {
        m_process.start(ProbePath(), {QString::number(port), QStringLiteral("/tmp/first.tif")});
    }
    // The first instance does not end by itself; killing and waiting here removes it when the
    // scope closes, also after a failed ASSERT.
    ~RunningProbe()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

TEST(TwoProcesses, SecondStartHandsItsFileToTheFirstAndEnds)
{
    const quint16 port = loopback::freePort();
    RunningProbe first(port);
    ASSERT_EQ(WaitForLine(first.process(), QStringLiteral("listening")),
              QStringLiteral("listening"));

    // The path holds a space, double quotes and non-ASCII letters, so any quoting or encoding lost
    // in the hand-off shows as a mismatch in the "queued " line.
    const QString handed = QStringLiteral("/tmp/second \"copy\" Факс.tif");
    QProcess second;
    QElapsedTimer clock;
    clock.start();
    second.start(ProbePath(), {QString::number(port), handed});
    ASSERT_TRUE(second.waitForFinished(kEndMs));
    // took covers the whole second start, from process launch to exit.
    const qint64 took = clock.elapsed();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The hand-off itself is the subject here; how long it takes is printed
    // for the record, not asserted.
    std::cout << "[ figure   ] second start handed over and ended in " << took << " ms\n";

    // The handed file must reach the first instance, which must still be running afterwards.
    EXPECT_EQ(WaitForLine(first.process(), QStringLiteral("queued ")),
              QStringLiteral("queued ") + handed);
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(TwoProcesses, PortHeldByAnotherUserIsNotHandedTo)
{
    // A non-empty reason means no second user can be used here, so the case is skipped with that
    // reason.
    const QString why = loopback::whyNoOtherUser();
    if (!why.isEmpty())
        GTEST_SKIP() << "Skipped: a first instance of another user " << why.toStdString();
    const quint16 port = loopback::freePort();
    // The same number serves as both user id and group id for setpriv.
    const QString id = QString::number(loopback::kOtherUid);
    // The probe must be reachable for the other user: the build folder may
    // not be, so a copy goes to a folder everyone can read.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Owner gets full rights and everyone else read and search, so the other user can reach the
    // copied probe inside.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    const QString probe = folder.filePath(QStringLiteral("probe"));
    ASSERT_TRUE(QFile::copy(ProbePath(), probe));

    QProcess theirs;
    // setpriv sets real and effective user and group ids and clears supplementary groups, so this
    // probe listens as the other user.
    theirs.start(QStringLiteral("/usr/bin/setpriv"),
                 {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                  QStringLiteral("--clear-groups"), probe, QString::number(port),
                  QStringLiteral("/tmp/theirs.tif")});
    // On failure the other process's error output shows why setpriv or the probe did not start.
    ASSERT_EQ(WaitForLine(theirs, QStringLiteral("listening")), QStringLiteral("listening"))
        << theirs.readAllStandardError().toStdString();

    QProcess ours;
    ours.start(ProbePath(), {QString::number(port), QStringLiteral("/tmp/ours.tif")});
    ASSERT_TRUE(ours.waitForFinished(kEndMs));
    EXPECT_EQ(ours.exitCode(), 3); // kPortOfAnotherUser: it keeps its file
    // Killing and waiting first means all of its output is in before it is searched; no "queued"
    // there shows our file was kept, not handed over.
    theirs.kill();
    theirs.waitForFinished();
    EXPECT_FALSE(theirs.readAllStandardOutput().contains("queued"));
}

// The program itself, started as the printer starts it, in folders of its own:
// settings below a temporary XDG_CONFIG_HOME (written beforehand, so that no
// first-start wizard comes up) and no display.
class ProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips rather than fails when the program was not built or its fixed port is taken, since
        // neither says anything about the hand-off.
        if (!QFileInfo::exists(ProgramPath()))
            GTEST_SKIP() << "Skipped: quillon2 has not been built";
        if (!loopback::portIsFree(kProgramPort))
            GTEST_SKIP() << "Skipped: port " << kProgramPort
                         << " is taken on this machine, so the program cannot serve on it here";
        ASSERT_TRUE(m_root.isValid());
        const QString settings = m_root.filePath(QStringLiteral("config/Vornik/Quillon2"));
        QDir().mkpath(settings);
        testfiles::write(settings + QStringLiteral("/quillon2.ini"), "[Common]\nLanguageID=1033\n");
        // Starts from the system environment so paths still apply, then overrides only the
        // settings folder and the Qt platform.
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                             m_root.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // Uses the environment prepared in SetUp, with the document as the only argument.
    void startProgram(QProcess& process, const QString& document)
    {
        process.setProcessEnvironment(m_environment);
        process.start(ProgramPath(), {document});
    }

    // A small but real picture document.
    QString document(const QString& name)
    {
        // Writes a one-bit 64 by 90 PNG; EXPECT rather than ASSERT because the function returns a
        // value.
        const QString path = m_root.filePath(name);
        QImage page(64, 90, QImage::Format_Mono);
        page.fill(0);
        EXPECT_TRUE(page.save(path, "PNG"));
        return path;
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
};

// Both halves in one test: the program's port is fixed, so no two tests may
// use it at once.
TEST_F(ProgramStart, LaterStartHandsOverAndEndsWhileTheFirstKeepsServing)
{
    {
        // The stand-in as the running instance shows what arrives.
        RunningProbe first(kProgramPort);
        ASSERT_EQ(WaitForLine(first.process(), QStringLiteral("listening")),
                  QStringLiteral("listening"));
        const QString handed = document(QStringLiteral("Printed Page.png"));
        QProcess second;
        QElapsedTimer clock;
        clock.start();
        startProgram(second, handed);
        ASSERT_TRUE(second.waitForFinished(kEndMs)) << "the handing start must end by itself";
        std::cout << "[ figure   ] quillon2 handed over and ended in " << clock.elapsed()
                  << " ms\n";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(WaitForLine(first.process(), QStringLiteral("queued ")),
                  QStringLiteral("queued ") + handed);
        // The handed file must still exist after the second start has ended.
        EXPECT_TRUE(QFile::exists(handed))
            << "the running instance takes the file over, not the handing start";
    }
    {
        // The program as the running instance keeps serving.
        QProcess first;
        startProgram(first, document(QStringLiteral("first.png")));
        ASSERT_TRUE(first.waitForStarted(kStartMs));
        QElapsedTimer clock;
        clock.start();
        // Polls every 50 ms until a server owned by the current user answers on the port or
        // kStartMs passes; the assertion after the loop turns a timeout into a failure.
        while (FileHandOff::OwnerOfServer(kProgramPort) != FileHandOff::ServerOwner::CurrentUser &&
               clock.elapsed() < kStartMs)
            QThread::msleep(50);
        ASSERT_EQ(FileHandOff::OwnerOfServer(kProgramPort), FileHandOff::ServerOwner::CurrentUser);

        QProcess second;
        startProgram(second, document(QStringLiteral("second.png")));
        EXPECT_TRUE(second.waitForFinished(kEndMs));
        EXPECT_EQ(second.exitCode(), 0);
        // waitForFinished returning false after 200 ms means the first instance is still running.
        EXPECT_FALSE(first.waitForFinished(200)) << "the first instance must keep running";
        EXPECT_EQ(FileHandOff::OwnerOfServer(kProgramPort), FileHandOff::ServerOwner::CurrentUser);
        // The program keeps serving by itself, so it is killed and reaped here.
        first.kill();
        first.waitForFinished();
    }
}
} // namespace
