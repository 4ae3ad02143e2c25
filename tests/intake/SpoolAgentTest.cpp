#include "intake/core/SpoolAgent.h"
#include "intake/core/CommandServer.h"
#include "intake/core/IntakeQueue.h"
#include "tests/intake/LoopbackHelpers.h"
#include "tests/send/QStringPrinter.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;

// A spool folder with jobs, a stand-in for quillon2 that writes down what it
// was started with, and a command server that the test switches on as the
// running instance would.
class SpoolAgentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("spool"));
        m_record = m_root.filePath(QStringLiteral("started.txt"));
        m_program = m_root.filePath(QStringLiteral("quillon2-standin.sh"));
        // Like a start that becomes the running instance, it stays (until this
        // test process ends).
        testfiles::write(m_program, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                        QFile::encodeName(m_record) + "'\nexec tail --pid=" +
                                        QByteArray::number(QCoreApplication::applicationPid()) +
                                        " -f /dev/null\n");
        QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    QString spool(const QString& name = QString()) const
    {
        return name.isEmpty() ? m_root.filePath(QStringLiteral("spool"))
                              : m_root.filePath(QStringLiteral("spool/") + name);
    }

    QString job(const QString& name) const
    {
        testfiles::write(spool(name), "%PDF-1.4\n");
        return spool(name);
    }

    QStringList started() const
    {
        QFile record(m_record);
        if (!record.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    SpoolAgent::Options options(quint16 port) const
    {
        SpoolAgent::Options result;
        result.folder = spool();
        result.program = m_program;
        result.port = port;
        result.rescanMs = 100;
        result.startWaitMs = 5000;
        return result;
    }

    QTemporaryDir m_root;
    QString m_record;
    QString m_program;
};

// Jobs printed while nobody was logged in wait in the folder. At login the
// first one starts the program; the others wait until it serves and are
// then handed to it one by one, oldest first. Unfinished files and the
// editor's working files are never brought in.
TEST_F(SpoolAgentTest, JobsWaitingAtLoginStartTheProgramOnceAndReachIt)
{
    const QString first = job(QStringLiteral("First letter.pdf"));
    QFile older(first);
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
    older.close();
    const QString second = job(QStringLiteral("second.ps"));
    job(QStringLiteral(".job-3-100.part"));
    job(QStringLiteral("file_20240305140709042.pdf"));
    const quint16 port = loopback::freePort();

    SpoolAgent agent(options(port));
    QSignalSpy broughtIn(&agent, &SpoolAgent::jobBroughtIn);
    agent.start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return started().size() == 1; }, kWaitMs));
    EXPECT_EQ(started(), QStringList{first});
    EXPECT_EQ(broughtIn.count(), 1) << "no second start while the first becomes the server";

    IntakeQueue queue;
    CommandServer server(queue, port);
    ASSERT_EQ(server.Activate().outcome, CommandServer::Activation::Listening);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.count() == 1; }, kWaitMs));
    EXPECT_EQ(queue.DequeueFile(), second);

    // A job printed while the user works goes straight to the running program.
    const QString third = job(QStringLiteral("Third.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.count() == 1; }, kWaitMs));
    EXPECT_EQ(queue.DequeueFile(), third);

    // Each job once; the leftovers were never touched, however often it looks.
    QSignalSpy looks(&agent, &SpoolAgent::scanned);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looks.count() >= 3; }, kWaitMs));
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(started(), QStringList{first});
    EXPECT_EQ(broughtIn.count(), 3);
}

// The folder appears only with the first job (the printer makes it).
TEST_F(SpoolAgentTest, FolderMadeAfterTheStartIsWatchedFromThen)
{
    QDir(spool()).removeRecursively();
    const quint16 port = loopback::freePort();
    SpoolAgent agent(options(port));
    agent.start();
    QDir().mkpath(spool());
    const QString letter = job(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started().isEmpty(); }, kWaitMs));
    EXPECT_EQ(started(), QStringList{letter});
}

} // namespace
