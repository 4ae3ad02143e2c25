#pragma once

#include <QString>

#include <atomic>
#include <optional>

// What the processor identification found. The about box shows the name and
// the speed; the rest is kept for whoever wants to know more.
struct CpuInfo
{
    // At most 48 characters from the processor itself, or a generic name.
    QString name;
    // 12 characters, such as "GenuineIntel".
    QString vendor;
    int family = 0;
    int model = 0;
    int stepping = 0;
    // Measured, in whole MHz; 0 when it was not measured.
    qint64 speedMHz = 0;
    // False when the processor cannot identify itself at all; the name then
    // says "Unidentified CPU".
    bool identified = true;
};

// Physical memory as the kernel counts it, in bytes.
struct MemoryStatus
{
    // What programs can still get without swapping.
    quint64 freeBytes = 0;
    quint64 totalBytes = 0;
};

// The facts about the computer the about box shows. The real one asks the
// operating system and the processor; a test supplies its own.
class HostFacts
{
public:
    virtual ~HostFacts() = default;

    // The distribution and its version, such as "Debian GNU/Linux 12 (bookworm)".
    virtual QString osName() = 0;
    // The kernel the system runs, such as "Linux 6.1.0-18-amd64".
    virtual QString osVersion() = 0;
    // Identifies the processor and measures its clock, which takes a little
    // more than a second: call it away from the user interface thread. Gives
    // up early, with nothing, once cancelled is set.
    virtual std::optional<CpuInfo> cpuInfo(const std::atomic_bool& cancelled) = 0;
    virtual std::optional<MemoryStatus> memory() = 0;
};
