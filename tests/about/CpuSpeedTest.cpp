/*
 * Checks the processor speed measurement against a scripted clock, and LinuxHostFacts against this
 * computer and against substituted system files. ScriptedClock advances one millisecond on each
 * time reading and notes the time of each counter read. That lets a test confirm the two counter
 * reads lie more than a second apart and how many reads the measurement made.
 */
#include "about/core/CycleClock.h"
#include "about/core/LinuxHostFacts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A millisecond clock that moves on one tick per reading, and a cycle
// counter that gives the readings it was told.
class ScriptedClock : public CycleClock
{
public:
    explicit ScriptedClock(std::vector<quint64> counts) : m_counts(std::move(counts)) {}
    // Each reading moves the clock on by one, so a wait of over a second ends after about a
    // thousand readings.
    qint64 milliseconds() override { return ++m_now; }
    quint64 serializedCounter() override
    {
        m_counterReadAt.push_back(m_now);
        // at() throws once the measurement reads the counter more often than the case scripted, so
        // an extra read shows up as an error.
        return m_counts.at(m_counterReadAt.size() - 1);
    }

    qint64 m_now = 1000;
    std::vector<quint64> m_counts;
    std::vector<qint64> m_counterReadAt;
};

} // namespace

TEST(CpuSpeed, CountsCyclesOverMoreThanOneSecond)
{
    struct Case
    {
        quint64 first;
        quint64 last;
        qint64 mhz;
    };
    // The expected speed is the cycle difference in millions with the fraction dropped. For
    // example, 5999999999 cycles gives 5999, and an unchanged counter gives 0.
    const std::vector<Case> cases = {
        // 4.3 GHz: more cycles in a second than a 32-bit count holds.
        {1000, 1000 + 4300000000ULL, 4300},
        {0, 5999999999ULL, 5999},
        // A counter far into its range.
        {0xFFFFFF0000000000ULL, 0xFFFFFF0000000000ULL + 2400000000ULL, 2400},
        {77, 77, 0},
    };
    for (const Case& c : cases) {
        ScriptedClock clock({c.first, c.last});
        const std::atomic_bool cancelled{false};
        EXPECT_EQ(MeasureCpuSpeedMHz(clock, cancelled), std::optional<qint64>(c.mhz));
        ASSERT_EQ(clock.m_counterReadAt.size(), 2u);
        // The two counter reads must be more than 1000 clock ticks apart.
        EXPECT_GT(clock.m_counterReadAt[1] - clock.m_counterReadAt[0], 1000);
    }
}

TEST(CpuSpeed, GivesUpWhenCancelled)
{
    ScriptedClock clock({0, 1});
    const std::atomic_bool cancelled{true};
    // A flag already set before the call makes the measurement return an empty optional.
    EXPECT_FALSE(MeasureCpuSpeedMHz(clock, cancelled));
}

TEST(LinuxHostFacts, DescribesThisComputer)
{
    LinuxHostFacts facts;
    EXPECT_FALSE(facts.osName().isEmpty());
    EXPECT_TRUE(facts.osVersion().startsWith(QStringLiteral("Linux ")))
        << facts.osVersion().toStdString();
    const std::optional<MemoryStatus> memory = facts.memory();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->totalBytes, 0u);
    EXPECT_LE(memory->freeBytes, memory->totalBytes);

    const std::atomic_bool cancelled{false};
    const std::optional<CpuInfo> cpu = facts.cpuInfo(cancelled);
    ASSERT_TRUE(cpu);
    EXPECT_FALSE(cpu->name.isEmpty());
    EXPECT_FALSE(cpu->name.startsWith(QLatin1Char(' ')));
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_GT(cpu->speedMHz, 100);
    EXPECT_EQ(cpu->vendor.size(), 12);
#endif
}

TEST(LinuxHostFacts, FallsBackWhenTheFilesAreMissingOrBroken)
{
    QTemporaryDir dir;
    const QString vendorCopy = dir.filePath(QStringLiteral("os-release"));
    QFile file(vendorCopy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NAME=\"Vendor Linux\"\nVERSION=\"7\"\n");
    file.close();

    LinuxHostFacts facts;
    // The files are tried in order. A missing one is skipped, and NAME and VERSION from the next
    // are joined with a space.
    facts.setOsReleaseFiles({dir.filePath(QStringLiteral("missing")), vendorCopy});
    EXPECT_EQ(facts.osName(), QStringLiteral("Vendor Linux 7"));
    facts.setOsReleaseFiles({dir.filePath(QStringLiteral("missing"))});
    // With no readable file the name falls back to "Linux".
    EXPECT_EQ(facts.osName(), QStringLiteral("Linux"));

    // Without the meminfo file, memory() still reports a nonzero total.
    facts.setMemInfoFile(dir.filePath(QStringLiteral("no-meminfo")));
    const std::optional<MemoryStatus> memory = facts.memory();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->totalBytes, 0u);
}
