// Long colour documents (A4, 300 dpi, made by Ghostscript at set-up): the peak
// memory of opening one in the editor and of `quillon2-send --message-out`
// (each in a child process of its own, measured by the kernel's count of
// its largest resident set), how soon the editor shows page 1, and the CPU
// time one colour page takes through the fax image. Figures only.
//   QT_QPA_PLATFORM=offscreen bench_document_memory [PAGES...]
#include "bench/support/BenchEditorHost.h"
#include "document/core/DocumentReaders.h"
#include "editor/ui/PageView.h"
#include "editor/ui/TFaxEditForm.h"
#include "fax/core/FaxImage.h"
#include "page/core/PageList.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString makeDocument(const QDir& folder, int pages)
{
    QFile in(QStringLiteral(QUILLON_BENCH_DIR "/colour.ps.in"));
    in.open(QIODevice::ReadOnly);
    const QString script = folder.filePath(QStringLiteral("colour%1.ps").arg(pages));
    QFile out(script);
    out.open(QIODevice::WriteOnly);
    out.write(in.readAll().replace("@PAGES@", QByteArray::number(pages)));
    out.close();
    const QString document = folder.filePath(QStringLiteral("documents/colour%1.tif").arg(pages));
    QDir().mkpath(QFileInfo(document).absolutePath());
    QProcess::execute(QStringLiteral("gs"),
                      {"-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiff24nc", "-sCompression=lzw",
                       "-r300", "-sPAPERSIZE=a4", "-o", document, script});
    return document;
}

struct ChildRun
{
    int exitCode = -1;
    double seconds = 0;
    double peakMegabytes = 0;
    double cpuSeconds = 0;
};

// Runs a program and waits for it, with the kernel's account of its peak
// resident memory and CPU time.
ChildRun runChild(const QStringList& command, const QString& tmpdir)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", QFile::encodeName(tmpdir).constData(), 1);
        std::vector<QByteArray> arguments;
        for (const QString& argument : command)
            arguments.push_back(QFile::encodeName(argument));
        std::vector<char*> argv;
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ChildRun run;
    run.seconds = clock.elapsed() / 1000.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Child: opens the document in an editor window and reports how long until
// page 1 is in the view and until the whole start-up load is done.
int openInEditor(const QString& path)
{
    BenchEditorHost host;
    QElapsedTimer clock;
    clock.start();
    auto* editor = new TFaxEditForm(host);
    editor->OpenDocument(path);
    qint64 firstPage = -1;
    // Waits for the editor's events rather than spinning: the pages are read
    // on a thread of the editor's own, which a spinning loop would slow down.
    while (!editor->startupLoadDone()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (firstPage < 0 && !editor->ImageEnView1()->composite().isNull())
            firstPage = clock.elapsed();
    }
    if (firstPage < 0)
        firstPage = clock.elapsed();
    editor->grab();
    // Every thumbnail made and a walk to the last page and back.
    editor->LoadPage(editor->pages().count() - 1);
    editor->LoadPage(0);
    std::printf("    page 1 shown after %.2f s, load done after %.2f s, %d pages\n",
                firstPage / 1000.0, clock.elapsed() / 1000.0, editor->pages().count());
    editor->close();
    delete editor;
    return 0;
}

// A checksum of the file, so that a change meant to make the fax image faster
// without changing it can be checked against the figure before.
QByteArray md5Of(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArrayLiteral("unreadable");
    return hash.result().toHex();
}

void faxImageCpu(const QString& document, const QDir& folder)
{
    Result<std::vector<Page>> pages = DocumentReaders::read(document);
    if (!pages.ok())
        return;
    const double before = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const QString fax = folder.filePath(QStringLiteral("fax.tif"));
    const Status written = WriteFaxImage(pages.value(), fax, FaxImageOptions());
    const double cpu = processCpuSeconds() - before;
    std::printf("  fax image: %s, %.2f s, CPU %.1f ms a page (goal: under 30 ms), MD5 %s\n",
                written.ok() ? "written" : qPrintable(written.text()), clock.elapsed() / 1000.0,
                1000.0 * cpu / static_cast<double>(pages.value().size()), md5Of(fax).constData());
}

void measure(int pageCount, const QDir& folder, const QString& self)
{
    std::printf("== %d colour pages, A4 at 300 dpi\n", pageCount);
    std::fflush(stdout);
    const QString document = makeDocument(folder, pageCount);
    std::printf("  document: %.1f MB on disk\n", QFileInfo(document).size() / 1048576.0);
    std::fflush(stdout);

    const ChildRun open = runChild({self, QStringLiteral("--open"), document}, folder.path());
    std::printf("  editor open: exit %d, %.2f s, CPU %.2f s, peak %.0f MB (goal: under 400)\n",
                open.exitCode, open.seconds, open.cpuSeconds, open.peakMegabytes);

    const QString settings = folder.filePath(QStringLiteral("quillon2.ini"));
    QFile ini(settings);
    ini.open(QIODevice::WriteOnly);
    ini.write("[Email]\nEMailServer=127.0.0.1\nEMailServerPort=25\n[Common]\nEMailSendMethod=1\n"
              "[Info]\nCardName=4711\nReplyAddress=client@example.com\n");
    ini.close();
    const ChildRun send =
        runChild({QStringLiteral(QUILLON_SEND_PROGRAM), QStringLiteral("--settings"), settings,
                  QStringLiteral("--message-out"), folder.filePath(QStringLiteral("request.eml")),
                  QStringLiteral("-n"), QStringLiteral("123456"), document},
                 folder.path());
    std::printf("  quillon2-send --message-out: exit %d, %.2f s, CPU %.2f s, peak %.0f MB (goal: "
                "under 400), message %.1f MB\n",
                send.exitCode, send.seconds, send.cpuSeconds, send.peakMegabytes,
                QFileInfo(folder.filePath(QStringLiteral("request.eml"))).size() / 1048576.0);
    std::fflush(stdout);
    if (pageCount <= 50)
        faxImageCpu(document, folder);
    QFile::remove(document);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--open"))
        return openInEditor(arguments[2]);

    QTemporaryDir folder;
    std::vector<int> counts;
    for (int i = 1; i < arguments.size(); ++i)
        counts.push_back(arguments[i].toInt());
    if (counts.empty())
        counts = {50, 200};
    for (const int count : counts)
        measure(count, QDir(folder.path()), QCoreApplication::applicationFilePath());
    return 0;
}
