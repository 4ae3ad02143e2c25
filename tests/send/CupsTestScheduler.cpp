/*
 * Runs a private CUPS scheduler for tests. start writes a configuration tree under a temporary
 * base folder, launches cupsd in the foreground on a free loopback port and waits until it accepts
 * connections, recording in m_whyNot why a failing step failed. Queues are then added through
 * lpadmin pointed at that server: a PDF printer whose files land in the output folder, or one that
 * drops its jobs. Jobs are read back through the CUPS library. Backends passed to addBackend must
 * be registered before start, since the server-bin folder is built only there. The destructor
 * stops cupsd and removes any cups-pdf settings file written to the system folder.
 */
#include "tests/send/CupsTestScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cups/cups.h>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
const QString kSystemCupsFolder = QStringLiteral("/etc/cups");
const QString kCupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kCupsPdfModel = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
// A PDF printer of the CUPS filters: jobs pass through its PDF filter to
// the device, where a queue without any filter would write nothing.
const QString kGenericPdfModel =
    QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
// Prefix of the cups-pdf settings files written into /etc/cups; the test process id follows it,
// which lets removeStaleCupsPdfConfigurations tell which process owns each file.
const QString kConfigPrefix = QStringLiteral("cups-pdf-quillon-test-");
// System folder whose subfolders and backends are linked into the private server-bin folder.
const QString kSystemProgramFolder = QStringLiteral("/usr/lib/cups");

// Listening on port 0 makes the system pick a free port, which is released when probe is destroyed
// so cupsd can bind that number; 0 is returned if listening fails.
int FreeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString FindTool(const QString& name)
{
    // Falls back to the sbin folders for tools that are installed but not on the PATH.
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(
                                 name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                           : found;
}

bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    // Succeeds only if the file opened and the whole UTF-8 text was written; a short write counts
    // as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

// The scheduler's filters run as its unprivileged user and must reach the
// spool; QTemporaryDir makes folders for its owner alone.
void OpenToAll(const QString& path, bool sticky = false)
{
    // Gives rwxr-xr-x; with the flag set, group and others also get write, giving 0777 in the
    // permission bits.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther |
                                    (sticky ? QFileDevice::WriteGroup | QFileDevice::WriteOther
                                            : QFileDevice::Permissions()));
}
} // namespace

CupsTestScheduler::CupsTestScheduler() = default;

CupsTestScheduler::~CupsTestScheduler()
{
    // terminate asks cupsd to stop and allows ten seconds before kill; the last wait gives the
    // killed process time to be reaped.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
    // Set only when addPdfPrinter chose cups-pdf, so the system folder is touched only then.
    if (!m_cupsPdfConfig.isEmpty())
        QFile::remove(m_cupsPdfConfig);
}

QString CupsTestScheduler::server() const
{
    // A port of 40123, for example, gives "localhost:40123".
    return QStringLiteral("localhost:%1").arg(m_port);
}

QString CupsTestScheduler::outputFolder() const
{
    return m_base.filePath(QStringLiteral("output"));
}

QString CupsTestScheduler::cupsPdfQueue() const
{
    // The process id keeps parallel test runs apart; the settings file written in addPdfPrinter is
    // named cups-pdf- followed by exactly this queue name.
    return QStringLiteral("quillon-test-%1").arg(QCoreApplication::applicationPid());
}

bool CupsTestScheduler::start()
{
    const QString cupsd = FindTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty()) {
        m_whyNot = QStringLiteral("cupsd is not installed (Debian package cups)");
        return false;
    }
    // The folder tree and cups-files.conf come first; cupsd.conf is written only after a port is
    // chosen, because its Listen line needs it.
    if (!m_base.isValid() || !writeConfiguration()) {
        m_whyNot = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }
    m_port = FreeLoopbackPort();
    const QString conf = m_base.filePath(QStringLiteral("conf"));
    QString cupsdConf = QStringLiteral("Listen 127.0.0.1:%1\n").arg(m_port);
    // Every location and operation is open to anyone without authentication, so lpadmin can add
    // queues with no password; browsing and the web interface are off.
    cupsdConf += QStringLiteral("LogLevel warn\nBrowsing No\nWebInterface No\n"
                                "DefaultAuthType None\nJobRetryLimit 0\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                "  </Limit>\n</Policy>\n");
    if (!WriteText(conf + QStringLiteral("/cupsd.conf"), cupsdConf)) {
        m_whyNot = QStringLiteral("cannot write cupsd.conf");
        return false;
    }
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // Ends with the test process, however that ends.
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -f keeps cupsd in the foreground as a child of this QProcess, so its state and output stay
    // visible; -c and -s name the two configuration files written above.
    m_cupsd.start(cupsd,
                  {QStringLiteral("-f"), QStringLiteral("-c"), conf + QStringLiteral("/cupsd.conf"),
                   QStringLiteral("-s"), conf + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000)) {
        m_whyNot = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        return false;
    }
    // On failure the reason carries cupsd's own output and its error log.
    if (!waitUntilListening()) {
        m_whyNot = QStringLiteral("cupsd did not answer on port %1: %2 %3")
                       .arg(m_port)
                       .arg(QString::fromLocal8Bit(m_cupsd.readAll()), errorLog());
        return false;
    }
    return true;
}

bool CupsTestScheduler::writeConfiguration()
{
    const QDir base(m_base.path());
    for (const char* folder :
         {"conf", "spool", "spool/tmp", "cache", "state", "log", "output", "cups-pdf-spool"}) {
        // Only spool/tmp is opened for writing by everyone; the other folders get read and search
        // rights.
        if (!base.mkpath(QString::fromLatin1(folder)))
            return false;
        OpenToAll(base.filePath(QString::fromLatin1(folder)), QByteArray(folder) == "spool/tmp");
    }
    // The base folder is opened too, since without search rights on it none of the folders inside
    // could be reached.
    OpenToAll(base.path());
    // arg fills every %1, so each path sits under the base folder; FileDevice Yes permits the
    // file: device URIs used by the queues below.
    const QString files = QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\n"
                                         "TempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                         "StateDir %1/state\nErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                         "FileDevice Yes\nSandboxing Relaxed\n")
                              .arg(base.path());
    QString programFolder;
    // The line stays empty when no backends were added, and then cupsd uses its own ServerBin.
    if (!writeProgramFolder(programFolder))
        return false;
    return WriteText(base.filePath(QStringLiteral("conf/cups-files.conf")), files + programFolder);
}

void CupsTestScheduler::addBackend(const QString& scheme, const QString& program)
{
    m_backends.emplace_back(scheme, program);
}

// The system's program folder, linked piece by piece, with our backends added
// to its backend folder.
bool CupsTestScheduler::writeProgramFolder(QString& line)
{
    if (m_backends.empty())
        return true;
    const QDir base(m_base.path());
    const QString folder = base.filePath(QStringLiteral("serverbin"));
    if (!QDir().mkpath(folder + QStringLiteral("/backend")))
        return false;
    OpenToAll(folder);
    OpenToAll(folder + QStringLiteral("/backend"));
    const QDir system(kSystemProgramFolder);
    // Each system subfolder except backend becomes a symlink, so filters and other helpers come
    // from the system installation unchanged.
    for (const QString& entry : system.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry != QLatin1String("backend") &&
            !QFile::link(system.filePath(entry), folder + QLatin1Char('/') + entry))
            return false;
    }
    const QDir systemBackends(system.filePath(QStringLiteral("backend")));
    // System backends are linked file by file rather than as a folder, so the added backends can
    // sit beside them.
    for (const QString& entry : systemBackends.entryList(QDir::Files)) {
        if (!QFile::link(systemBackends.filePath(entry),
                         folder + QStringLiteral("/backend/") + entry))
            return false;
    }
    for (const auto& [scheme, program] : m_backends) {
        const QString target = folder + QStringLiteral("/backend/") + scheme;
        // Added backends are copied, not linked, and limited to their owner (0700); QFile::copy
        // does not overwrite, so a scheme that matches an existing system backend makes this fail.
        if (!QFile::copy(program, target) ||
            !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner))
            return false;
    }
    // For a base of /tmp/x, this gives "ServerBin /tmp/x/serverbin".
    line = QStringLiteral("ServerBin %1\n").arg(folder);
    return true;
}

bool CupsTestScheduler::waitUntilListening()
{
    QElapsedTimer clock;
    clock.start();
    // Polls for up to 20 seconds: each round tries a connection for up to 500 ms, then pauses; a
    // cupsd that has already exited ends the wait at once with failure.
    while (clock.elapsed() < 20000) {
        if (m_cupsd.state() == QProcess::NotRunning)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(500))
            return true;
        m_cupsd.waitForFinished(100); // a pause that ends early if cupsd dies
    }
    return false;
}

bool CupsTestScheduler::runLpadmin(const QStringList& arguments)
{
    QProcess lpadmin;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CUPS_SERVER aims lpadmin at this scheduler instead of the system one.
    environment.insert(QStringLiteral("CUPS_SERVER"), server());
    lpadmin.setProcessEnvironment(environment);
    lpadmin.setProcessChannelMode(QProcess::MergedChannels);
    lpadmin.start(FindTool(QStringLiteral("lpadmin")), arguments);
    // Fails on a timeout after 30 seconds or on any nonzero exit code, recording the arguments and
    // the tool's merged output.
    if (!lpadmin.waitForFinished(30000) || lpadmin.exitCode() != 0) {
        m_whyNot =
            QStringLiteral("lpadmin %1 failed: %2")
                .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(lpadmin.readAll()));
        return false;
    }
    return true;
}

void CupsTestScheduler::removeStaleCupsPdfConfigurations()
{
    const QDir folder(kSystemCupsFolder);
    const QRegularExpression ours(QStringLiteral("^") + kConfigPrefix +
                                  QStringLiteral("(\\d+)\\.conf$"));
    for (const QString& name : folder.entryList({kConfigPrefix + QStringLiteral("*.conf")})) {
        // A file is removed only if its whole name matches and kill with signal 0, which sends
        // nothing, reports ESRCH for the captured id; any other error, such as a process owned by
        // another user, keeps the file.
        const QRegularExpressionMatch match = ours.match(name);
        // A test process that died left it; a running one still needs it.
        if (match.hasMatch() && ::kill(match.captured(1).toInt(), 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

bool CupsTestScheduler::addPdfPrinter(const QString& name)
{
    // The backend must run as root to write as the job's owner; the
    // scheduler runs it so only when it runs as root itself.
    const bool canUseCupsPdf = ::geteuid() == 0 && QFileInfo::exists(kCupsPdfBackend) &&
                               QFileInfo::exists(kCupsPdfModel) &&
                               QFileInfo(kSystemCupsFolder).isWritable();
    // Only as root, with both cups-pdf files present and /etc/cups writable; otherwise the generic
    // PDF queue below is used.
    if (canUseCupsPdf) {
        removeStaleCupsPdfConfigurations();
        m_cupsPdfConfig = kSystemCupsFolder + QLatin1Char('/') + kConfigPrefix +
                          QString::number(QCoreApplication::applicationPid()) +
                          QStringLiteral(".conf");
        // Out and AnonDirName both point at the output folder, so PDFs land there whichever user
        // owns the job; spool and log stay inside the base folder.
        const QString settings =
            QStringLiteral("Out %1\nAnonDirName %1\nSpool %2\nLog %3\n")
                .arg(outputFolder(), m_base.filePath(QStringLiteral("cups-pdf-spool")),
                     m_base.filePath(QStringLiteral("log")));
        // If the settings file cannot be written, m_usesCupsPdf stays false and the queue falls
        // back to the generic PDF model.
        if (WriteText(m_cupsPdfConfig, settings)) {
            m_usesCupsPdf = true;
            return runLpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"),
                               QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + cupsPdfQueue(),
                               QStringLiteral("-P"), kCupsPdfModel});
        }
    }
    // The CUPS filters' PDF printer writes the job's PDF to a file.
    return runLpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("file://") + outputFolder() + QStringLiteral("/") + name +
                           QStringLiteral(".pdf"),
                       QStringLiteral("-P"), kGenericPdfModel});
}

bool CupsTestScheduler::addDiscardingPrinter(const QString& name)
{
    // With no -P model the queue is raw, and its /dev/null device accepts every job and drops the
    // data.
    return runLpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("file:///dev/null")});
}

bool CupsTestScheduler::setServerDefault(const QString& name)
{
    // -d makes the queue the scheduler's default destination.
    return runLpadmin({QStringLiteral("-d"), name});
}

QStringList CupsTestScheduler::pdfFiles() const
{
    QStringList files;
    const QFileInfoList found =
        QDir(outputFolder()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : found)
        files << file.absoluteFilePath();
    return files;
}

void CupsTestScheduler::clearOutput() const
{
    // Removes just the PDFs listed by pdfFiles, so other files in the output folder are kept.
    for (const QString& file : pdfFiles())
        QFile::remove(file);
}

std::vector<CupsTestScheduler::Job> CupsTestScheduler::allJobs() const
{
    cups_job_t* jobs = nullptr;
    // A null printer name asks for every destination and 0 for every user's jobs, through the
    // library's default connection; the array belongs to the caller and is freed after copying.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::vector<Job> result;
    for (int i = 0; i < count; ++i) {
        // The job state is stored as the plain integer of the CUPS job-state enumeration.
        result.push_back({jobs[i].id, QString::fromUtf8(jobs[i].dest),
                          QString::fromUtf8(jobs[i].title), int(jobs[i].state)});
    }
    cupsFreeJobs(count, jobs);
    return result;
}

std::vector<CupsTestScheduler::Job> CupsTestScheduler::completedJobs() const
{
    cups_job_t* jobs = nullptr;
    // Same query limited to completed jobs; the state member is not filled here.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_COMPLETED);
    std::vector<Job> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(
            {jobs[i].id, QString::fromUtf8(jobs[i].dest), QString::fromUtf8(jobs[i].title)});
    }
    cupsFreeJobs(count, jobs);
    return result;
}

QString CupsTestScheduler::errorLog() const
{
    QFile log(m_base.filePath(QStringLiteral("log/error_log")));
    // An empty string when the error log cannot be opened, for example before cupsd has written
    // it.
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}
