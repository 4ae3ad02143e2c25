/*
 * Answers the about box's questions on Linux. The os-release files are tried in order and parsed
 * by SystemPanelText. uname supplies the kernel and the fallback system name, and TCpuData
 * identifies the processor. Memory comes from /proc/meminfo, with sysinfo used when that file
 * yields nothing.
 */
#include "about/core/LinuxHostFacts.h"

#include "about/core/SystemPanelText.h"
#include "about/core/TCpuData.h"

#include <QFile>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

// An unreadable or missing file gives an empty array, which each parser used here turns into
// "nothing found", so the callers need no separate error path.
QByteArray ReadSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::optional<MemoryStatus> MemoryFromSysInfo()
{
    struct sysinfo info
    {
    };
    if (sysinfo(&info) != 0)
        return std::nullopt;
    // sysinfo counts in units of mem_unit bytes, and a zero unit is taken as 1: freeram 1000 with
    // mem_unit 4096 gives 4,096,000 free bytes.
    const quint64 unit = info.mem_unit ? info.mem_unit : 1;
    return MemoryStatus{static_cast<quint64>(info.freeram) * unit,
                        static_cast<quint64>(info.totalram) * unit};
}

} // namespace

LinuxHostFacts::LinuxHostFacts()
    : m_osReleaseFiles{QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")},
      m_memInfoFile(QStringLiteral("/proc/meminfo"))
{
}

QString LinuxHostFacts::osName()
{
    for (const QString& path : m_osReleaseFiles) {
        const QString name = SystemPanelText::OsNameFromOsRelease(
            SystemPanelText::ParseOsRelease(ReadSmallFile(path)));
        if (!name.isEmpty())
            return name;
    }
    // A system without os-release is still the kernel's.
    struct utsname names
    {
    };
    return uname(&names) == 0 ? QString::fromLocal8Bit(names.sysname) : QString();
}

QString LinuxHostFacts::osVersion()
{
    struct utsname names
    {
    };
    if (uname(&names) != 0)
        return {};
    return QString::fromLocal8Bit(names.sysname) + QLatin1Char(' ') +
           QString::fromLocal8Bit(names.release);
}

std::optional<CpuInfo> LinuxHostFacts::cpuInfo(const std::atomic_bool& cancelled)
{
    CpuInfo info;
    TCpuData cpu;
    if (!cpu.GetCpuInfo(info, cancelled))
        return std::nullopt;
    return info;
}

std::optional<MemoryStatus> LinuxHostFacts::memory()
{
    // MemAvailable counts the caches the kernel gives back on demand, as
    // free memory should; the older sysinfo count leaves them out.
    if (const auto fromFile = SystemPanelText::ParseMemInfo(ReadSmallFile(m_memInfoFile)))
        return fromFile;
    return MemoryFromSysInfo();
}
