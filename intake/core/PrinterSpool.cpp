#include "intake/core/PrinterSpool.h"

#include "BuildInfo.h"

#include <QDir>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

QString PrinterSpool::Root()
{
    const QString chosen = qEnvironmentVariable("QUILLON2_SPOOL_ROOT");
    return chosen.isEmpty() ? QString::fromUtf8(quillon::build::kPrinterSpoolRoot) : chosen;
}

QString PrinterSpool::CurrentUserName()
{
    // The folder is named after the entry the printer found for the job's
    // user, so ask the same database, not $USER.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

QString PrinterSpool::UserFolder()
{
    return QDir(Root()).filePath(CurrentUserName());
}

bool PrinterSpool::IsWaitingJob(const QString& fileName)
{
    static const QRegularExpression workingFile(QStringLiteral("^file_\\d{17}"));
    if (fileName.startsWith(QLatin1Char('.')) || workingFile.match(fileName).hasMatch())
        return false;
    const QString lower = fileName.toLower();
    return lower.endsWith(QLatin1String(".pdf")) || lower.endsWith(QLatin1String(".ps"));
}
