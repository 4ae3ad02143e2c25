#pragma once

#include "about/core/HostFacts.h"

#include <QString>
#include <QStringList>

// The facts of a Linux system: the distribution from os-release, the kernel
// from uname, the processor from TCpuData and memory from /proc/meminfo.
class LinuxHostFacts : public HostFacts
{
public:
    LinuxHostFacts();

    QString osName() override;
    QString osVersion() override;
    std::optional<CpuInfo> cpuInfo(const std::atomic_bool& cancelled) override;
    std::optional<MemoryStatus> memory() override;

    // Where os-release is looked for, in order: /etc first, the vendor's
    // copy under /usr/lib when /etc has none.
    void setOsReleaseFiles(const QStringList& paths) { m_osReleaseFiles = paths; }
    void setMemInfoFile(const QString& path) { m_memInfoFile = path; }

private:
    QStringList m_osReleaseFiles;
    QString m_memInfoFile;
};
