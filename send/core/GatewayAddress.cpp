/*
 * Decides which gateway address this build sends to: the compiled-in value unless it is a
 * placeholder, otherwise the "GatewayAddress=" line of the system settings file. Current joins
 * SystemFile and Resolve, and Resolve reads the file only when IsPlaceholder holds.
 */
#include "send/core/GatewayAddress.h"

#include "BuildInfo.h"

#include <QFile>

namespace {
const QString kReservedDomain = QStringLiteral(".invalid");
const QByteArray kKey = "GatewayAddress";
// A settings file of a few lines; anything bigger is not ours to read.
constexpr qint64 kMaxFileBytes = 64 * 1024;
} // namespace

bool GatewayAddress::IsPlaceholder(const QString& address)
{
    const QString domain = address.section(QLatin1Char('@'), -1).trimmed();
    // The leading "." makes both "gw.invalid" and a bare "invalid" match (".gw.invalid" and
    // ".invalid"), while "notinvalid" does not. section(-1) of text without "@" is the whole text,
    // so the "@" is tested on its own.
    return !address.contains(QLatin1Char('@')) || domain.isEmpty() ||
           (QLatin1Char('.') + domain).endsWith(kReservedDomain, Qt::CaseInsensitive);
}

QString GatewayAddress::ReadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('#') || line.startsWith(';'))
            continue;
        const int equals = line.indexOf('=');
        // Requiring equals > 0 skips lines that start with "=". The key must match exactly, case
        // included, and the first matching line wins.
        if (equals > 0 && line.left(equals).trimmed() == kKey)
            return QString::fromUtf8(line.mid(equals + 1).trimmed());
    }
    return {};
}

QString GatewayAddress::Resolve(const QString& buildValue, const QString& systemFile)
{
    if (!IsPlaceholder(buildValue))
        return buildValue;
    const QString site = ReadFromFile(systemFile);
    return site.isEmpty() ? buildValue : site;
}

QString GatewayAddress::SystemFile()
{
    return QString::fromUtf8(quillon::build::kSystemSettingsFile);
}

QString GatewayAddress::Current()
{
    return Resolve(QString::fromUtf8(quillon::build::kGatewayAddress), SystemFile());
}
