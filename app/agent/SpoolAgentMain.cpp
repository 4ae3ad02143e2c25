// quillon2-printer-agent: started with the user's desktop session (XDG
// autostart); brings the Fax Printer's jobs into Quillon.
#include "foundation/core/TempFolder.h"
#include "intake/core/CommandServer.h"
#include "intake/core/PrinterSpool.h"
#include "intake/core/SpoolAgent.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Prefers a quillon2 executable beside the agent's own. Failing that, it searches PATH. If neither
// is found, the bare name is returned, so the agent can still start and the program is looked up
// again when it is run.
QString DefaultProgram()
{
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quillon2"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("quillon2"));
    return found.isEmpty() ? QStringLiteral("quillon2") : found;
}

// One agent per user, however many sessions: two would bring each job in twice.
QString LockPath()
{
    // The runtime location can be empty when the session provides none; the lock then goes to the
    // temporary folder.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = runtime.isEmpty() ? TempFolder::path() : runtime;
    // The user's name in the file name keeps the locks of users who share the temporary folder
    // apart.
    return QDir(folder).filePath(
        QStringLiteral("quillon2-printer-agent-%1.lock").arg(PrinterSpool::CurrentUserName()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillon2-printer-agent"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opens the Fax Printer's jobs in Quillon as they arrive."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          QStringLiteral("Spool folder to watch."),
                                          QStringLiteral("FOLDER"), PrinterSpool::UserFolder());
    const QCommandLineOption programOption(QStringLiteral("program"),
                                           QStringLiteral("The Quillon program to start."),
                                           QStringLiteral("PROGRAM"), DefaultProgram());
    parser.addOption(folderOption);
    parser.addOption(programOption);
    parser.process(app);

    QLockFile lock(LockPath());
    // A stale time of 0 means a lock held by a running agent is never taken over because of its
    // age.
    lock.setStaleLockTime(0);
    if (!lock.tryLock()) {
        std::fprintf(stderr, "quillon2-printer-agent is already running for this user.\n");
        // A second agent is expected, for example one per session, so it leaves with status 0
        // rather than an error.
        return 0;
    }

    SpoolAgent::Options options;
    // A relative --folder is resolved once here, against the directory the agent was started in.
    options.folder = QDir(parser.value(folderOption)).absolutePath();
    options.program = parser.value(programOption);
    options.port = CommandServer::kDefaultPort;
    SpoolAgent agent(options);
    // One line per job, "started" or "handed" and the path, flushed at once so that a reader on a
    // pipe sees it without delay.
    QObject::connect(&agent, &SpoolAgent::jobBroughtIn, [](const QString& path, bool started) {
        std::printf("%s %s\n", started ? "started" : "handed", qPrintable(path));
        std::fflush(stdout);
    });
    agent.start();
    return QCoreApplication::exec();
}
