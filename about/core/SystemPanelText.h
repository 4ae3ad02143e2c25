#pragma once

#include "about/core/HostFacts.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The texts of the about box that are worked out from data: its caption and
// the rows of the system panel, and the readers of the kernel's text files
// they come from. The box's own texts are Russian on purpose and are not
// translated.
namespace SystemPanelText {

// "О программе" and the product name in quotes; a name that already ends
// with a quote gets no second one.
QString AboutCaption(const QString& productName);

// A processor's own name as it reports it: cut at the first zero byte, with
// the blanks some makers put in front of it removed.
QString CleanBrandString(const QByteArray& brand);

// "<name> at <speed> MHz", the speed in full.
QString CpuRowText(const CpuInfo& cpu);

// "Свободно: <free> KB, доступно: <total> KB".
QString MemoryRowText(const MemoryStatus& memory);

// The keys and values of an os-release file, with the shell quoting undone.
QHash<QString, QString> ParseOsRelease(const QByteArray& text);
// The distribution and its version from os-release values; empty when they
// name none.
QString OsNameFromOsRelease(const QHash<QString, QString>& values);

// MemAvailable and MemTotal of /proc/meminfo; nothing when either is missing.
std::optional<MemoryStatus> ParseMemInfo(const QByteArray& text);

// The first processor of /proc/cpuinfo, for processors without the x86
// identification instruction: its name and the clock the kernel reports.
CpuInfo ParseProcCpuInfo(const QByteArray& text);

} // namespace SystemPanelText
