/*
 * Table-driven checks of the text helpers behind the about box's system panel. They cover the
 * caption, the processor row and brand decoding, the memory row, and parsing of os-release,
 * meminfo and cpuinfo text. Each case pairs an input with the exact expected result and prints the
 * input when it fails, so a new format is covered by adding a row.
 */
#include "about/core/SystemPanelText.h"
#include "about/core/TCpuData.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SystemPanelText;

TEST(AboutCaption, QuotesTheProductNameOnce)
{
    struct Case
    {
        const char* productName;
        const char* caption;
    };
    // The name is trimmed. An opening quote is always added, but a closing quote only when the
    // name does not already end in a quote mark of either kind. A blank name gives the caption
    // with no quotes and no trailing space.
    const std::vector<Case> cases = {
        {"Quillon", "О программе \"Quillon\""},
        {"  Quillon  ", "О программе \"Quillon\""},
        {"Quillon \"Pro\"", "О программе \"Quillon \"Pro\""},
        {"Quillon 'Pro'", "О программе \"Quillon 'Pro'"},
        {"\"", "О программе \"\""},
        {"", "О программе"},
        {"   ", "О программе"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AboutCaption(QString::fromUtf8(c.productName)), QString::fromUtf8(c.caption))
            << c.productName;
}

TEST(CpuRow, ShowsTheNameAsTheProcessorGivesItAndTheWholeClock)
{
    struct Case
    {
        QByteArray brand;
        qint64 mhz;
        const char* row;
    };
    // Leading and trailing blanks are dropped, and the name stops at the first zero byte. The
    // clock is shown as given.
    const std::vector<Case> cases = {
        // Older processors right-align their name with leading blanks.
        {QByteArray("       Intel(R) Pentium(R) 4 CPU 3.00GHz") + QByteArray(8, '\0'), 2993,
         "Intel(R) Pentium(R) 4 CPU 3.00GHz at 2993 MHz"},
        {QByteArray("AMD Ryzen 7 5800X 8-Core Processor             ") + '\0', 4300,
         "AMD Ryzen 7 5800X 8-Core Processor at 4300 MHz"},
        // What follows the first zero byte is not part of the name.
        {QByteArray("Some CPU") + '\0' + QByteArray("garbage"), 5125, "Some CPU at 5125 MHz"},
        {QByteArray(48, '\0'), 0, " at 0 MHz"},
    };
    for (const Case& c : cases) {
        CpuInfo cpu;
        cpu.name = CleanBrandString(c.brand);
        cpu.speedMHz = c.mhz;
        EXPECT_EQ(CpuRowText(cpu), QString::fromLatin1(c.row)) << c.row;
    }
}

TEST(CpuRow, BrandAndVendorComeFromTheRegistersInOrder)
{
    // "GenuineIntel" is EBX "Genu", EDX "ineI", ECX "ntel" of leaf 0.
    EXPECT_EQ(TCpuData::VendorText(0x756e6547, 0x49656e69, 0x6c65746e),
              QStringLiteral("GenuineIntel"));
    // Twelve registers make 48 brand bytes in register order. registers[2] is zero, so the cleaned
    // name stops after "ABCD" and the "EFGH" in registers[4] never appears.
    std::array<uint32_t, 12> registers{};
    registers[0] = 0x20202020; // four leading blanks
    registers[1] = 0x44434241; // "ABCD"
    registers[4] = 0x48474645; // "EFGH" at the start of the second leaf
    const QByteArray brand = TCpuData::BrandBytes(registers);
    ASSERT_EQ(brand.size(), 48);
    EXPECT_EQ(CleanBrandString(brand), QStringLiteral("ABCD"));
}

TEST(CpuRow, ProcessorsWithoutBrandStringAreNamedByFamily)
{
    // Families 3 to 5 have their own names. Families 6 and 15 both fall to "Unknown CPU".
    const std::vector<std::pair<int, const char*>> cases = {{3, "Generic 386 CPU"},
                                                            {4, "Generic 486 CPU"},
                                                            {5, "Pentium Class CPU"},
                                                            {6, "Unknown CPU"},
                                                            {15, "Unknown CPU"}};
    for (const auto& [family, name] : cases)
        EXPECT_EQ(TCpuData::GenericName(family), QString::fromLatin1(name)) << family;
}

TEST(MemoryRow, KilobytesWithTheFractionDropped)
{
    // Bytes are divided by 1024 with the remainder dropped: 2047 gives 1 KB, and 8 GiB + 1023
    // gives 8388608 KB.
    EXPECT_EQ(MemoryRowText({2047, 8ULL * 1024 * 1024 * 1024 + 1023}),
              QStringLiteral("Свободно: 1 KB, доступно: 8388608 KB"));
    // Above 4 TB a 32-bit count would wrap.
    EXPECT_EQ(MemoryRowText({0, 6ULL * 1024 * 1024 * 1024 * 1024}),
              QStringLiteral("Свободно: 0 KB, доступно: 6442450944 KB"));
}

TEST(OsRelease, NameAndVersionWithTheQuotingUndone)
{
    struct Case
    {
        const char* file;
        const char* osName;
    };
    // Quotes and backslash escapes are undone, and single quotes keep inner double quotes. Comment
    // lines and lines without a key are ignored. A lone PRETTY_NAME is used as it stands, and NAME
    // with no VERSION stands alone.
    const std::vector<Case> cases = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
         "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Arch\\ Linux\n# VERSION=\"commented out\"\nBUILD_ID=rolling\n", "Arch Linux"},
        {"NAME='Quote \"Linux\"'\nVERSION=\"1 \\\"Q\\\" \\$HOME\"\n",
         "Quote \"Linux\" 1 \"Q\" $HOME"},
        {"PRETTY_NAME=\"Only Pretty 3\"\n", "Only Pretty 3"},
        {"garbage without equals\n=no key\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsNameFromOsRelease(ParseOsRelease(c.file)), QString::fromUtf8(c.osName))
            << c.file;
}

TEST(MemInfo, AvailableAndTotalFromTheKernelsList)
{
    const QByteArray meminfo = "MemTotal:       16318412 kB\n"
                               "MemFree:          512000 kB\n"
                               "MemAvailable:    9000000 kB\n"
                               "Buffers:          100000 kB\n";
    // The free figure comes from MemAvailable, not MemFree. Without MemAvailable no value is
    // returned at all.
    const std::optional<MemoryStatus> memory = ParseMemInfo(meminfo);
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->freeBytes, 9000000ULL * 1024);
    EXPECT_EQ(memory->totalBytes, 16318412ULL * 1024);
    // Kernels before 3.14 have no MemAvailable: the caller asks sysinfo.
    EXPECT_FALSE(ParseMemInfo("MemTotal: 1000 kB\nMemFree: 10 kB\n"));
    EXPECT_FALSE(ParseMemInfo(""));
}

TEST(ProcCpuInfo, FirstProcessorsNameAndClock)
{
    struct Case
    {
        const char* file;
        const char* name;
        qint64 mhz;
    };
    // Only the first processor block counts, and MHz loses its fraction. Without a model name, the
    // Hardware or cpu line supplies the name, and a clock field may carry an MHz suffix. Empty
    // text gives "Unknown CPU" at 0.
    const std::vector<Case> cases = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU\n"
         "cpu MHz\t\t: 4300.112\n\nprocessor\t: 1\nmodel name\t: Other\ncpu MHz\t: 800.0\n",
         "Intel(R) Xeon(R) CPU", 4300},
        {"processor\t: 0\nBogoMIPS\t: 108.00\nCPU implementer\t: 0x41\n\n"
         "Hardware\t: BCM2835\n",
         "BCM2835", 0},
        {"processor\t: 0\ncpu\t\t: POWER9 (architected)\nclock\t\t: 2750.000000MHz\n",
         "POWER9 (architected)", 2750},
        {"", "Unknown CPU", 0},
    };
    for (const Case& c : cases) {
        const CpuInfo cpu = ParseProcCpuInfo(c.file);
        EXPECT_EQ(cpu.name, QString::fromLatin1(c.name)) << c.file;
        EXPECT_EQ(cpu.speedMHz, c.mhz) << c.file;
    }
}
