/*
 * Starts a Python SMTP server script as a child process for the life of the object and reads the
 * port that the script prints as its first line of output. With the recording script, the server
 * is given the object's temporary folder. commands() and messages() read the files it leaves
 * there: commands.txt and numbered message_N .eml/.json pairs. The destructor stops the process.
 * startTlsOptions() makes one self-signed certificate and key per run and returns the options that
 * hand them to the server.
 */
#include "tests/send/SmtpTestServer.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

SmtpTestServer::SmtpTestServer(const QStringList& options, const char* script)
{
    const QString path = QStringLiteral(QUILLON_SOURCE_DIR "/tests/send/") + QLatin1String(script);
    QStringList arguments{path};
    // Only the recording server gets --folder, so only its runs leave files in the folder for
    // commands() and messages().
    if (qstrcmp(script, kRecordingServer) == 0)
        arguments << QStringLiteral("--folder") << m_folder.path();
    // The server's stderr goes straight to the test's stderr, while stdout stays on the pipe for
    // the port line read below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test process that dies (a crash, a time-out kill) must not leave its
    // servers behind: the kernel kills the server when its parent goes. The
    // parent may already be gone by the time the child asks for that.
    const pid_t parent = getpid();
    m_process.setChildProcessModifier([parent] {
        // Runs in the child after the fork and before the exec. Exiting with 1 there means the
        // script never starts without a parent to kill it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(1);
    });
    m_process.start(testfiles::systemPython(), arguments + options);
    // Waits up to 20 seconds for the first output. On failure m_port stays 0, so isRunning()
    // reports false.
    if (!m_process.waitForStarted() || !m_process.waitForReadyRead(20000)) {
        ADD_FAILURE() << "the SMTP test server did not start";
        return;
    }
    // trimmed() drops the newline. Output that is not a number gives 0 through toInt(), which
    // again reads as not running.
    m_port = m_process.readLine().trimmed().toInt();
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // A polite terminate first, then kill after 5 seconds, then one more wait so the process
        // is reaped before the object goes.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList SmtpTestServer::commands() const
{
    QFile file(m_folder.filePath(QStringLiteral("commands.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, and any blank lines.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::vector<SmtpTestServer::Received> SmtpTestServer::messages() const
{
    std::vector<Received> result;
    // Counts up from message_1 and stops at the first missing .json, so a gap ends the list even
    // if later files exist.
    for (int n = 1;; ++n) {
        const QString base = m_folder.filePath(QStringLiteral("message_%1").arg(n));
        if (!QFile::exists(base + ".json"))
            break;
        result.push_back({testfiles::read(base + ".eml"),
                          QJsonDocument::fromJson(testfiles::read(base + ".json")).object()});
    }
    return result;
}

QStringList SmtpTestServer::startTlsOptions()
{
    // Static, so the certificate lives until the program exits and every test shares it.
    static QTemporaryDir folder;
    const QString certificate = folder.filePath(QStringLiteral("cert.pem"));
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    // Made only when missing. If openssl fails, the next call tries again.
    if (!QFile::exists(certificate)) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
                       "-days", "1", "-keyout", key, "-out", certificate});
        EXPECT_TRUE(openssl.waitForFinished(60000));
        EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    }
    return {QStringLiteral("--starttls"), certificate, key};
}
