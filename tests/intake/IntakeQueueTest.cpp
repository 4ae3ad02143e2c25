/*
 * Tests IntakeQueue: first-in-first-out order with trimming of paths and dropping of blank ones,
 * appends from several threads at once, and which kinds of file system entry IsIntakeFile accepts.
 * The tests are independent, and each builds its own queue or temporary folder.
 */
#include "intake/core/IntakeQueue.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
TEST(IntakeQueue, FirstInFirstOutTrimmedAndWithoutEmptyPaths)
{
    IntakeQueue queue;
    // Spaces around the path are trimmed. The all-blank and null paths that follow are dropped,
    // which leaves a count of 2.
    queue.EnqueueFile(QStringLiteral("  /tmp/a.tif "));
    queue.EnqueueFile(QStringLiteral("   "));
    queue.EnqueueFile(QString());
    queue.EnqueueFile(QStringLiteral("/tmp/b.tif"));
    EXPECT_EQ(queue.count(), 2);
    EXPECT_EQ(queue.DequeueFile(), QStringLiteral("/tmp/a.tif"));
    EXPECT_EQ(queue.DequeueFile(), QStringLiteral("/tmp/b.tif"));
    // An empty queue yields an empty string; the drain loops in these tests use that as their end
    // mark.
    EXPECT_EQ(queue.DequeueFile(), QString());
}

TEST(IntakeQueue, ThreadsAppendingAtOnceLoseNothing)
{
    constexpr int kThreads = 4;
    // 4 threads times 2000 paths gives 8000, and each path differs because it holds the thread
    // index and the counter.
    constexpr int kPathsEach = 2000;
    IntakeQueue queue;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([&queue, t] {
            for (int i = 0; i < kPathsEach; ++i)
                queue.EnqueueFile(QStringLiteral("/tmp/%1-%2.tif").arg(t).arg(i));
        }));
        threads.back()->start();
    }
    int taken = 0;
    // Every thread is joined before the drain, so the count taken is final.
    for (auto& thread : threads)
        thread->wait();
    while (!queue.DequeueFile().isEmpty())
        ++taken;
    EXPECT_EQ(taken, kThreads * kPathsEach);
}

TEST(IntakeQueue, OnlyReadableRegularFilesAreTakenIn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("page.tif"));
    // The content does not matter here; only the kind of entry and its readability are checked.
    testfiles::write(file, "II*\0");
    const QString link = folder.filePath(QStringLiteral("link.tif"));
    ASSERT_TRUE(QFile::link(file, link));
    const QString pipe = folder.filePath(QStringLiteral("pipe.tif"));
    // mkfifo makes a named pipe with mode 0600, which is not a regular file; the test stops if it
    // cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    struct Case
    {
        const char* name;
        QString path;
        bool taken;
    };
    // A symbolic link counts as the regular file it points to. Missing entries, directories,
    // pipes, devices and empty paths are all refused.
    const std::vector<Case> table{
        {"RegularFile", file, true},
        {"LinkToRegularFile", link, true},
        {"Gone", folder.filePath(QStringLiteral("gone.tif")), false},
        {"Directory", folder.path(), false},
        {"Pipe", pipe, false},
        {"Device", QStringLiteral("/dev/null"), false},
        {"Empty", QString(), false},
    };
    for (const Case& row : table)
        EXPECT_EQ(IntakeQueue::IsIntakeFile(row.path), row.taken) << row.name;
}
} // namespace
