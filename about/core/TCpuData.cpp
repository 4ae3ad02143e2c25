/*
 * Identifies the processor and times its clock. GetCpuInfo chooses a path at build time. On x86 it
 * reads the vendor, family, model and stepping with the identification instruction, and takes the
 * name from the brand leaves or a generic name by family. It then times the clock with
 * MeasureCpuSpeedMHz, using the CycleClock the object owns. On other builds it parses
 * /proc/cpuinfo instead. A clock can be passed in so the timing runs against another clock.
 */
#include "about/core/TCpuData.h"

#include "about/core/SystemPanelText.h"

#include <QElapsedTimer>
#include <QFile>

#if defined(__i386__) || defined(__x86_64__)
#define QUILLON_X86 1
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

constexpr qint64 kSettleMs = 2;
constexpr qint64 kMeasureMs = 1000;
constexpr quint64 kCyclesPerMHz = 1000000;
constexpr uint32_t kExtendedBase = 0x80000000;
constexpr int kFirstMeasuredFamily = 5;

#ifdef QUILLON_X86
class TimeStampClock : public CycleClock
{
public:
    TimeStampClock() { m_timer.start(); }
    qint64 milliseconds() override { return m_timer.elapsed(); }
    // Leaf 0 of the identification instruction serializes, so every instruction before it finishes
    // before the cycle counter is read.
    quint64 serializedCounter() override
    {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid(0, a, b, c, d);
        return __rdtsc();
    }

private:
    QElapsedTimer m_timer;
};
#endif

// Processors without a cycle counter are not measured.
class NoCycleClock : public CycleClock
{
public:
    // Both readings stay 0. On builds without x86, GetCpuInfo goes to identifyFromKernel, which
    // does not use the clock.
    qint64 milliseconds() override { return 0; }
    quint64 serializedCounter() override { return 0; }
};

std::unique_ptr<CycleClock> DefaultClock()
{
#ifdef QUILLON_X86
    return std::make_unique<TimeStampClock>();
#else
    return std::make_unique<NoCycleClock>();
#endif
}

} // namespace

std::optional<qint64> MeasureCpuSpeedMHz(CycleClock& clock, const std::atomic_bool& cancelled)
{
    // Start on a fresh tick of the millisecond clock, so that the interval is
    // not cut short by a tick already under way.
    const qint64 start = clock.milliseconds();
    while (clock.milliseconds() - start < kSettleMs) {
        if (cancelled)
            return std::nullopt;
    }
    const qint64 from = clock.milliseconds();
    const quint64 first = clock.serializedCounter();
    // The loop ends on the first reading more than 1000 ms after from, so a little over one second
    // of cycles is counted. Cancelling in either loop gives nothing.
    while (clock.milliseconds() - from <= kMeasureMs) {
        if (cancelled)
            return std::nullopt;
    }
    const quint64 last = clock.serializedCounter();
    // The unsigned difference is divided by a million and the whole part kept: 2,403,567,000
    // cycles gives 2403.
    return static_cast<qint64>((last - first) / kCyclesPerMHz);
}

TCpuData::TCpuData() : m_clock(DefaultClock()) {}

TCpuData::TCpuData(std::unique_ptr<CycleClock> clock) : m_clock(std::move(clock)) {}

TCpuData::~TCpuData() = default;

bool TCpuData::GetCpuInfo(CpuInfo& info, const std::atomic_bool& cancelled)
{
#ifdef QUILLON_X86
    return identifyX86(info, cancelled);
#else
    Q_UNUSED(cancelled);
    return identifyFromKernel(info);
#endif
}

QByteArray TCpuData::BrandBytes(const std::array<uint32_t, 12>& registers)
{
    QByteArray bytes;
    for (uint32_t value : registers) {
        // Each register is laid out low byte first, so 12 registers give 48 bytes, and 0x64636261
        // becomes "abcd".
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
}

QString TCpuData::VendorText(uint32_t ebx, uint32_t edx, uint32_t ecx)
{
    return QString::fromLatin1(BrandBytes({ebx, edx, ecx}).left(12));
}

QString TCpuData::GenericName(int family)
{
    switch (family) {
    case 3:
        return QStringLiteral("Generic 386 CPU");
    case 4:
        return QStringLiteral("Generic 486 CPU");
    case 5:
        return QStringLiteral("Pentium Class CPU");
    default:
        return QStringLiteral("Unknown CPU");
    }
}

bool TCpuData::identifyX86(CpuInfo& info, const std::atomic_bool& cancelled)
{
#ifdef QUILLON_X86
    // __get_cpuid_max gives 0 when the identification flag cannot be toggled.
    unsigned a = 0, b = 0, c = 0, d = 0;
    // A processor without leaf support still counts as found. It gets identified false, speed 0,
    // and zeroed family, model and stepping.
    if (__get_cpuid_max(0, nullptr) == 0) {
        info = CpuInfo{};
        info.name = QStringLiteral("Unidentified CPU");
        info.vendor = QStringLiteral("Unidentified");
        info.identified = false;
        return true;
    }
    __cpuid(0, a, b, c, d);
    info.vendor = VendorText(b, d, c);
    __cpuid(1, a, b, c, d);
    // Leaf 1's EAX holds the stepping in bits 0–3, the model in bits 4–7 and the family in bits
    // 8–11. For example, 0x000306A9 gives family 6, model 10 and stepping 9.
    info.family = static_cast<int>((a >> 8) & 0xF);
    info.model = static_cast<int>((a >> 4) & 0xF);
    info.stepping = static_cast<int>(a & 0xF);

    const unsigned highest = __get_cpuid_max(kExtendedBase, nullptr);
    bool measure = true;
    // Any extended leaf above the base means the brand string is read from leaves base+2 to
    // base+4. Each leaf contributes EAX, EBX, ECX and EDX, in that order.
    if ((highest & ~kExtendedBase) != 0) {
        std::array<uint32_t, 12> registers{};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __cpuid(kExtendedBase + 2 + leaf, a, b, c, d);
            registers[leaf * 4] = a;
            registers[leaf * 4 + 1] = b;
            registers[leaf * 4 + 2] = c;
            registers[leaf * 4 + 3] = d;
        }
        info.name = SystemPanelText::CleanBrandString(BrandBytes(registers));
    } else {
        info.name = GenericName(info.family);
        // Without a brand string, only family 5 and above is timed, so a 386 or 486 keeps speed 0.
        measure = info.family >= kFirstMeasuredFamily;
    }
    info.speedMHz = 0;
    if (measure) {
        const std::optional<qint64> speed = MeasureCpuSpeedMHz(*m_clock, cancelled);
        // Cancelling fails the whole identification, even though the name and family are already
        // filled.
        if (!speed)
            return false;
        info.speedMHz = *speed;
    }
    return true;
#else
    Q_UNUSED(info);
    Q_UNUSED(cancelled);
    return false;
#endif
}

bool TCpuData::identifyFromKernel(CpuInfo& info)
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The kernel's text replaces info whole, so family, model and stepping are 0 and the speed is
    // the kernel's figure.
    info = SystemPanelText::ParseProcCpuInfo(file.readAll());
    return true;
}
