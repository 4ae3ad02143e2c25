#include "intake/core/SpoolAgent.h"

#include "intake/core/FileHandOff.h"
#include "intake/core/PrinterSpool.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

SpoolAgent::SpoolAgent(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SpoolAgent::scan);
    m_rescan.setInterval(m_options.rescanMs);
    connect(&m_rescan, &QTimer::timeout, this, &SpoolAgent::scan);
}

void SpoolAgent::start()
{
    m_rescan.start();
    scan();
}

void SpoolAgent::scan()
{
    const QDir folder(m_options.folder);
    if (!folder.exists()) {
        emit scanned();
        return;
    }
    if (!m_watcher.directories().contains(m_options.folder))
        m_watcher.addPath(m_options.folder);

    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    QSet<QString> present;
    for (const QFileInfo& entry : entries) {
        if (!PrinterSpool::IsWaitingJob(entry.fileName()))
            continue;
        const QString path = entry.absoluteFilePath();
        present.insert(path);
        if (!m_broughtIn.contains(path) && !m_waiting.contains(path))
            m_waiting.append(path);
    }
    // A name the editor has taken over may come back as a new job.
    m_broughtIn.intersect(present);
    bringInWaitingJobs();
    emit scanned();
}

bool SpoolAgent::startingProgram() const
{
    // A start that has ended (it handed over, failed or was closed) serves
    // nobody: the next job need not wait for it.
    return m_programStart.isValid() && m_programStart.elapsed() < m_options.startWaitMs &&
           m_startedPid > 0 && ::kill(pid_t(m_startedPid), 0) == 0;
}

void SpoolAgent::bringInWaitingJobs()
{
    while (!m_waiting.isEmpty()) {
        const QString path = m_waiting.first();
        if (!QFileInfo::exists(path)) {
            m_waiting.removeFirst();
            continue;
        }
        const bool serving =
            FileHandOff::OwnerOfServer(m_options.port) == FileHandOff::ServerOwner::CurrentUser;
        if (serving) {
            m_programStart.invalidate();
            if (!FileHandOff::HandOver(path, m_options.port).ok())
                return; // the instance is ending; try again at the next look
            m_waiting.removeFirst();
            m_broughtIn.insert(path);
            emit jobBroughtIn(path, false);
            continue;
        }
        // One start at a time: a second one would only hand over to the
        // first once that serves, so wait for it instead.
        if (startingProgram())
            return;
        if (!QProcess::startDetached(m_options.program, {path}, QString(), &m_startedPid))
            return;
        m_programStart.start();
        m_waiting.removeFirst();
        m_broughtIn.insert(path);
        emit jobBroughtIn(path, true);
    }
}
