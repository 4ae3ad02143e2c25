/*
 * Reads PDF and PostScript documents by running Ghostscript as a child process. The child renders
 * every page to a grey PGM file in a temporary folder at fax resolution, under limits on memory,
 * CPU time, core dumps and wall-clock time. The page files are then loaded in parallel, fitted to
 * the fax line width by PlaceOnFaxLine, and reduced to two levels by ToFaxBilevel. Every failure
 * returns a message that names the file: a missing or unreadable file, no gs, a timeout, an
 * abnormal exit, no pages, or any one page that cannot be loaded.
 */
#include "editor/core/GhostscriptDocumentReader.h"

#include "app/core/TempFolder.h"
#include "editor/core/FaxBilevel.h"
#include "editor/core/ParallelWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

// A page narrower than the line by less than this share is cropped, not
// scaled: US Letter overhangs by six pixels, which are margin anyway.
constexpr double kCropTolerance = 0.02;
// Grey value used to fill the margin when a narrower page is centred on the line.
constexpr int kWhite = 255;
// Five-digit page numbers keep the QDir::Name sort in page order up to 99999 pages.
const QString kPagePattern = QStringLiteral("page-%05d.pgm");

QString tr(const char* text)
{
    return QCoreApplication::translate("DocumentReaders", text);
}

QString cannotRead(const QString& path, const QString& reason)
{
    return tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QStringList renderArguments(const QString& outputFolder, const QString& path)
{
    // -dSAFER restricts the document's file operations, and -dBATCH with -dNOPAUSE make gs exit
    // after the last page instead of waiting; pgmraw writes 8-bit grey.
    return {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"), QStringLiteral("-dNOPROMPT"),
            QStringLiteral("-sDEVICE=pgmraw"),
            QStringLiteral("-r%1x%2")
                .arg(GhostscriptDocumentReader::kFaxDpiX)
                .arg(GhostscriptDocumentReader::kFaxDpiY),
            // No anti-aliasing: text and lines come out in pure black and
            // white, as a fax device draws them, and such a page takes the
            // reduction's quick two-level path; only pictures carry grey.
            QStringLiteral("-sOutputFile=") + QDir(outputFolder).filePath(kPagePattern),
            // -f: the document, whatever its name looks like.
            QStringLiteral("-f"), path};
}

// The last lines Ghostscript wrote, for a message that says what it found.
QString lastLines(const QByteArray& output)
{
    // stdout and stderr arrive merged; lines that are blank after trimming are dropped, and only
    // the last two are kept.
    QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    while (lines.size() > 2)
        lines.removeFirst();
    return lines.join(QLatin1Char(' '));
}

Page toFaxPage(const QImage& rendered)
{
    QImage page = ToFaxBilevel(GhostscriptDocumentReader::PlaceOnFaxLine(rendered));
    PageParameters parameters;
    parameters.dpiX = GhostscriptDocumentReader::kFaxDpiX;
    parameters.dpiY = GhostscriptDocumentReader::kFaxDpiY;
    // Dots per metre, so that a saved copy states the fax resolution.
    page.setDotsPerMeterX(qRound(parameters.dpiX / 0.0254));
    page.setDotsPerMeterY(qRound(parameters.dpiY / 0.0254));
    return Page(std::move(page), parameters);
}

} // namespace

QString GhostscriptDocumentReader::ProgramPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("gs"));
}

QImage GhostscriptDocumentReader::PlaceOnFaxLine(const QImage& grey)
{
    QImage source = grey.convertToFormat(QImage::Format_Grayscale8);
    // Only a page more than 2% wider than the line is scaled, keeping its aspect ratio. For
    // example, if the line were 1728 pixels, a 3456 x 4400 render becomes 1728 x 2200.
    if (source.width() > kFaxLineWidth * (1.0 + kCropTolerance)) {
        // qMax keeps a very flat page at least one row tall.
        const int height =
            qMax(1, qRound(double(source.height()) * kFaxLineWidth / source.width()));
        source =
            source.scaled(kFaxLineWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A page within the tolerance, whether narrower or slightly wider, is centred on a white line
    // of exactly kFaxLineWidth pixels.
    if (source.width() == kFaxLineWidth)
        return source;
    QImage line(kFaxLineWidth, source.height(), QImage::Format_Grayscale8);
    line.fill(kWhite);
    QPainter painter(&line);
    // Negative for a page a little wider than the line: both sides lose alike.
    painter.drawImage((kFaxLineWidth - source.width()) / 2, 0, source);
    painter.end();
    return line;
}

Result<std::vector<Page>> GhostscriptDocumentReader::read(const QString& path) const
{
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
        return Status::failure(cannotRead(path, tr("the file cannot be opened.")));
    const QString program = ProgramPath();
    if (program.isEmpty())
        return Status::failure(cannotRead(
            path, tr("PDF and PostScript documents need Ghostscript (the program gs).")));
    // QTemporaryDir removes the folder and the rendered pages when read returns.
    QTemporaryDir output(TempFolder::pathWithSeparator() +
                         QStringLiteral("quillon2-render-XXXXXX"));
    if (!output.isValid())
        return Status::failure(cannotRead(path, tr("no room to render its pages.")));

    QProcess renderer;
    renderer.setProcessChannelMode(QProcess::MergedChannels);
    // The limits are copied into the lambda, because the lambda runs in the forked child.
    const Limits limits = m_limits;
    renderer.setChildProcessModifier([limits] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
        ::setrlimit(RLIMIT_AS, &memory);
        // When the CPU limit is reached, the kernel signals gs, which then counts as an abnormal
        // exit below.
        const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        // Stops a crashing gs from leaving core dumps behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    renderer.start(program, renderArguments(output.path(), QFileInfo(path).absoluteFilePath()));
    if (!renderer.waitForStarted())
        return Status::failure(cannotRead(path, tr("Ghostscript could not be started.")));
    // On timeout the child is killed and then waited for again, so it is reaped before the folder
    // is removed.
    if (!renderer.waitForFinished(limits.wallClockMs)) {
        renderer.kill();
        renderer.waitForFinished();
        return Status::failure(cannotRead(
            path, tr("its pages took longer than %1 seconds to render; the file is damaged or "
                     "too complex.")
                      .arg(limits.wallClockMs / 1000.0)));
    }
    // A child ended by a signal, such as one of the resource limits above, reports CrashExit.
    if (renderer.exitStatus() != QProcess::NormalExit)
        return Status::failure(cannotRead(
            path, tr("rendering its pages failed (the limit on time or memory was reached); the "
                     "file is damaged or too complex.")));

    const QStringList pageFiles =
        QDir(output.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
    // A nonzero exit, or a clean exit with no page files, is reported with gs's last two output
    // lines, or with "no pages" if it printed nothing.
    if (renderer.exitCode() != 0 || pageFiles.isEmpty()) {
        const QString details = lastLines(renderer.readAll());
        return Status::failure(
            cannotRead(path, tr("it is not a readable PDF or PostScript document (%1).")
                                 .arg(details.isEmpty() ? tr("no pages") : details)));
    }

    std::vector<Page> pages(size_t(pageFiles.size()));
    std::vector<bool> readable(pages.size(), false);
    // Each page file is loaded and converted on its own task; a file that QImage cannot load
    // leaves its slot marked unreadable.
    ForEachOnAllCores(pages.size(), [&](size_t i) {
        const QImage rendered(QDir(output.path()).filePath(pageFiles.at(int(i))));
        if (rendered.isNull())
            return;
        pages[i] = toFaxPage(rendered);
        readable[i] = true;
    });
    // The first page that failed to load fails the whole document, and the message gives its
    // 1-based page number.
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!readable[i])
            return Status::failure(
                cannotRead(path, tr("page %1 could not be rendered.").arg(i + 1)));
    }
    return pages;
}
