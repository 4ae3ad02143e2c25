/*
 * Lists Qt's installed printers and keeps a process-wide current printer name, read lazily from
 * the system default; makeCurrent ignores names that are not installed.
 */
#include "platform/ui/QtPrinterService.h"

QStringList QtPrinterService::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtPrinterService::currentName() const
{
    if (!m_current)
        m_current = QPrinterInfo::defaultPrinterName();
    return *m_current;
}

void QtPrinterService::makeCurrent(const QString& name)
{
    if (printerNames().contains(name, Qt::CaseSensitive))
        m_current = name;
}

QPrinterInfo QtPrinterService::currentPrinter() const
{
    return QPrinterInfo::printerInfo(currentName());
}
