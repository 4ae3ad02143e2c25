#pragma once

#include "about/core/CycleClock.h"
#include "about/core/HostFacts.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// Identifies the processor: on x86 through its identification instruction
// and its cycle counter, elsewhere through what the kernel lists in
// /proc/cpuinfo.
class TCpuData
{
public:
    TCpuData();
    explicit TCpuData(std::unique_ptr<CycleClock> clock);
    ~TCpuData();

    // Fills info and measures the speed. False when cancelled, or when
    // nothing could be found out about the processor.
    bool GetCpuInfo(CpuInfo& info, const std::atomic_bool& cancelled);

    // The 48 bytes of the brand string from the EAX, EBX, ECX and EDX of the
    // three brand leaves, in that order.
    static QByteArray BrandBytes(const std::array<uint32_t, 12>& registers);
    // The 12 vendor characters from leaf 0's EBX, EDX and ECX.
    static QString VendorText(uint32_t ebx, uint32_t edx, uint32_t ecx);
    // The name of a processor without a brand string, by its family.
    static QString GenericName(int family);

private:
    bool identifyX86(CpuInfo& info, const std::atomic_bool& cancelled);
    bool identifyFromKernel(CpuInfo& info);

    std::unique_ptr<CycleClock> m_clock;
};
