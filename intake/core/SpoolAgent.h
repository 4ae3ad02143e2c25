#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

// The user's side of the Fax Printer: watches the user's spool folder and
// brings every finished job into Quillon, through the same command protocol a
// second start of the program uses. When Quillon is running for this user the
// job is handed to it (the intake dialog offers it); otherwise the program is
// started with the job, becomes the running instance and opens an editor.
// Jobs already waiting when the agent starts (printed while the user had no
// session) are brought in at once.
//
// Each job is brought in once per agent life: the editor takes the file over
// (renames and deletes it); a job the user cancelled in the intake dialog
// stays in the folder and is offered again at the next login.
class SpoolAgent : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString folder;  // the spool folder to watch
        QString program; // quillon2
        quint16 port = 0;
        // The folder may not exist before the first job (the printer makes it),
        // and a watcher can miss changes: look again this often.
        int rescanMs = 2000;
        // How long a start of the program that is still running may take to
        // begin serving before the next job starts another one.
        int startWaitMs = 15000;
    };

    explicit SpoolAgent(Options options, QObject* parent = nullptr);

    void start();

signals:
    // A job was handed to the running instance or given to a new start.
    void jobBroughtIn(const QString& path, bool startedProgram);
    // One look at the folder is over.
    void scanned();

private:
    void scan();
    void bringInWaitingJobs();
    bool startingProgram() const;

    Options m_options;
    QFileSystemWatcher m_watcher;
    QTimer m_rescan;
    QStringList m_waiting; // oldest first
    QSet<QString> m_broughtIn;
    QElapsedTimer m_programStart; // valid while a start is becoming the server
    qint64 m_startedPid = 0;
};
