#include "document/core/GhostscriptDocumentReader.h"

#include "document/core/PnmPageStream.h"
#include "fax/core/FaxBilevel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <vector>

namespace {

// A page narrower than the line by less than this share is cropped, not
// scaled: US Letter overhangs by six pixels, which are margin anyway.
constexpr double kCropTolerance = 0.02;
constexpr int kWhite = 255;
constexpr int kBitsPerByte = 8;
// How long waiting for Ghostscript's output goes on before what it said on
// its error channel is trimmed: a document that prints without end must not
// fill our memory with its text before the wall-clock limit ends it.
constexpr int kWaitSliceMs = 250;
// What is kept of that text for the message: its last lines.
constexpr qsizetype kMessageTailBytes = 4096;
// A killed process is gone at once; this only bounds the wait for the
// system to report it.
constexpr int kKillWaitMs = 5000;

QString tr(const char* text)
{
    return QCoreApplication::translate("DocumentReaders", text);
}

QString cannotRead(const QString& path, const QString& reason)
{
    return tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QStringList renderArguments(const QString& path)
{
    return {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
            QStringLiteral("-dNOPAUSE"), QStringLiteral("-dNOPROMPT"),
            // Grey rendering, written per page as a bitmap when the page holds
            // nothing but black and white (text and lines: an eighth of the
            // data and nothing left to reduce) and as a greymap when it has
            // tints or pictures, which then get the fax image's own reduction.
            QStringLiteral("-sDEVICE=pgnmraw"),
            QStringLiteral("-r%1x%2")
                .arg(GhostscriptDocumentReader::kFaxDpiX)
                .arg(GhostscriptDocumentReader::kFaxDpiY),
            // No anti-aliasing (the device's default): text and lines come
            // out in pure black and white, as a fax device draws them.
            // The pages go to the pipe, and whatever the document itself
            // prints goes to the error channel, where it cannot mix into them.
            QStringLiteral("-sOutputFile=-"), QStringLiteral("-sstdout=%stderr"),
            // -f: the document, whatever its name looks like.
            QStringLiteral("-f"), path};
}

// The last lines Ghostscript wrote, for a message that says what it found.
QString lastLines(const QByteArray& output)
{
    QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    while (lines.size() > 2)
        lines.removeFirst();
    return lines.join(QLatin1Char(' '));
}

// Ghostscript rendering one document, with its limits: standard output is the
// stream of pages, read as the pages come; the wall-clock limit covers the
// time spent waiting for it, and leaving the scope kills the process.
class RenderProcess
{
public:
    explicit RenderProcess(const GhostscriptDocumentReader::Limits& limits)
        : m_deadline(limits.wallClockMs)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setChildProcessModifier([limits] {
            // Runs in the child between fork and exec: only async-signal-safe
            // calls.
            const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
            ::setrlimit(RLIMIT_AS, &memory);
            const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds)};
            ::setrlimit(RLIMIT_CPU, &cpu);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
    }
    RenderProcess(const RenderProcess&) = delete;
    RenderProcess& operator=(const RenderProcess&) = delete;
    ~RenderProcess() { stop(); }

    // While one lives, the wall clock is held: the time it lives is added
    // to the limit.
    class ClockPause
    {
    public:
        explicit ClockPause(RenderProcess& renderer) : m_renderer(renderer) { m_clock.start(); }
        ClockPause(const ClockPause&) = delete;
        ClockPause& operator=(const ClockPause&) = delete;
        ~ClockPause() { m_renderer.m_deadline += m_clock.elapsed(); }

    private:
        RenderProcess& m_renderer;
        QElapsedTimer m_clock;
    };

    bool start(const QString& program, const QStringList& arguments)
    {
        m_process.start(program, arguments, QIODevice::ReadOnly);
        return m_process.waitForStarted(int(m_deadline.remainingTime()));
    }

    // The source of the page stream: waits for the pages as Ghostscript
    // writes them, and fails once the wall-clock limit is reached.
    qint64 read(char* data, qint64 maxSize)
    {
        for (;;) {
            if (m_process.bytesAvailable() > 0)
                return m_process.read(data, maxSize);
            keepMessages();
            if (m_process.state() == QProcess::NotRunning)
                return 0; // all it wrote has been read
            if (m_deadline.hasExpired()) {
                m_timedOut = true;
                return -1;
            }
            m_process.waitForReadyRead(
                int(std::min<qint64>(m_deadline.remainingTime(), kWaitSliceMs)));
        }
    }

    // Waits for Ghostscript to end after its last page, within the limit.
    bool waitForEnd()
    {
        while (m_process.state() != QProcess::NotRunning) {
            if (m_deadline.hasExpired()) {
                m_timedOut = true;
                return false;
            }
            m_process.waitForFinished(
                int(std::min<qint64>(m_deadline.remainingTime(), kWaitSliceMs)));
            keepMessages();
        }
        keepMessages();
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(kKillWaitMs);
    }

    bool timedOut() const { return m_timedOut; }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    bool crashed() const { return m_process.exitStatus() != QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }
    const QByteArray& messages() const { return m_messages; }

private:
    void keepMessages()
    {
        m_messages += m_process.readAllStandardError();
        if (m_messages.size() > kMessageTailBytes)
            m_messages.remove(0, m_messages.size() - kMessageTailBytes);
    }

    QProcess m_process;
    QDeadlineTimer m_deadline;
    QByteArray m_messages;
    bool m_timedOut = false;
};

Status tookTooLong(const QString& path, const GhostscriptDocumentReader::Limits& limits)
{
    return Status::failure(cannotRead(
        path, tr("its pages took longer than %1 seconds to render; the file is damaged or "
                 "too complex.")
                  .arg(limits.wallClockMs / 1000.0)));
}

// How the reading ends once the page stream has: the stream's own failure,
// or what became of Ghostscript.
Status finishRendering(RenderProcess& renderer, const QString& path,
                       const GhostscriptDocumentReader::Limits& limits, int pagesRead,
                       const Status& stream)
{
    if (!renderer.timedOut() && !stream.ok() && renderer.isRunning()) {
        // The data is wrong while Ghostscript still writes: nothing it writes
        // next can be trusted either.
        renderer.stop();
        return stream;
    }
    if (renderer.timedOut() || !renderer.waitForEnd()) {
        renderer.stop();
        return tookTooLong(path, limits);
    }
    if (renderer.crashed())
        return Status::failure(cannotRead(
            path, tr("rendering its pages failed (the limit on time or memory was reached); the "
                     "file is damaged or too complex.")));
    // Ghostscript's own verdict first, then what was wrong with its output.
    if (renderer.exitCode() != 0 || (stream.ok() && pagesRead == 0)) {
        const QString details = lastLines(renderer.messages());
        return Status::failure(
            cannotRead(path, tr("it is not a readable PDF or PostScript document (%1).")
                                 .arg(details.isEmpty() ? tr("no pages") : details)));
    }
    return stream;
}

// One row of a 1-bit page (1 = black, the bits past its width clear) placed
// on the line, shifted by offset pixels (negative: cropped on the left). All
// bytes of the line take their bits from the same two neighbouring source
// bytes at the same shift, so the middle of the row, where both exist, is a
// loop the compiler can widen; only the edges look outside the row.
void placeRowBits(const uchar* source, int sourceBytes, int offset, uchar* out)
{
    constexpr int lineBytes = GhostscriptDocumentReader::kFaxLineWidth / kBitsPerByte;
    // Source bit of the first pixel of out[i] is i * 8 - offset.
    const int firstByte =
        offset > 0 ? -((offset + kBitsPerByte - 1) / kBitsPerByte) : -offset / kBitsPerByte;
    const int shift = -offset - firstByte * kBitsPerByte;
    const auto at = [source, sourceBytes](int i) {
        return i >= 0 && i < sourceBytes ? source[i] : uchar(0);
    };
    const auto pairAt = [shift](unsigned high, unsigned low) {
        return uchar(((high << kBitsPerByte | low) << shift) >> kBitsPerByte);
    };
    const int middleFrom = std::clamp(-firstByte, 0, lineBytes);
    const int middleTo = std::clamp(sourceBytes - 1 - firstByte, middleFrom, lineBytes);
    for (int i = 0; i < middleFrom; ++i)
        out[i] = pairAt(at(firstByte + i), at(firstByte + i + 1));
    const uchar* from = source + firstByte;
    for (int i = middleFrom; i < middleTo; ++i)
        out[i] = pairAt(from[i], from[i + 1]);
    for (int i = middleTo; i < lineBytes; ++i)
        out[i] = pairAt(at(firstByte + i), at(firstByte + i + 1));
}

QImage bilevelLine(int height)
{
    QImage line(GhostscriptDocumentReader::kFaxLineWidth, height, QImage::Format_Mono);
    if (!line.isNull())
        line.setColorTable({qRgb(kWhite, kWhite, kWhite), qRgb(0, 0, 0)});
    return line;
}

int lineOffset(int width)
{
    // Negative for a page a little wider than the line: both sides lose alike.
    return (GhostscriptDocumentReader::kFaxLineWidth - width) / 2;
}

bool fitsOnLine(int width)
{
    return width <= GhostscriptDocumentReader::kFaxLineWidth * (1.0 + kCropTolerance);
}

// A 1-bit page (index 0 white) placed on the line.
QImage placeBits(const QImage& page)
{
    QImage placed = bilevelLine(page.height());
    if (placed.isNull())
        return placed;
    const int sourceBytes = (page.width() + kBitsPerByte - 1) / kBitsPerByte;
    const int unusedBits = sourceBytes * kBitsPerByte - page.width();
    std::vector<uchar> row(size_t(sourceBytes), 0);
    for (int y = 0; y < page.height(); ++y) {
        // The bits past the width mean nothing and may hold anything.
        std::memcpy(row.data(), page.constScanLine(y), row.size());
        row.back() &= uchar(0xff << unusedBits);
        placeRowBits(row.data(), sourceBytes, lineOffset(page.width()), placed.scanLine(y));
    }
    return placed;
}

// A grey page placed on the line a row at a time.
QImage placeBytes(const QImage& page)
{
    constexpr int line = GhostscriptDocumentReader::kFaxLineWidth;
    QImage placed(line, page.height(), QImage::Format_Grayscale8);
    if (placed.isNull())
        return placed;
    placed.fill(kWhite);
    const int offset = lineOffset(page.width());
    const int from = std::max(0, -offset);
    const int to = std::min(page.width(), line - offset);
    for (int y = 0; y < page.height(); ++y)
        std::memcpy(placed.scanLine(y) + from + offset, page.constScanLine(y) + from,
                    size_t(to - from));
    return placed;
}

Status noMemoryFor(const QString& path, int pageNumber, const PnmPageStream::Header& header)
{
    return Status::failure(cannotRead(
        path, tr("page %1 (%2 by %3 pixels) could not be read; there may not be enough memory.")
                  .arg(pageNumber)
                  .arg(header.width)
                  .arg(header.height)));
}

// The next rendered page. A page of nothing but black and white (the
// renderer writes those as bitmaps) goes onto the fax line row by row as it
// arrives: no more is left to do for it. Any other page comes as rendered,
// for toFaxPage() to reduce.
Result<QImage> readRenderedPage(PnmPageStream& stream, const PnmPageStream::Header& header,
                                const QString& path)
{
    if (header.bitmap && fitsOnLine(header.width)) {
        QImage placed = bilevelLine(header.height);
        if (placed.isNull())
            return noMemoryFor(path, stream.pagesStarted(), header);
        std::vector<uchar> row(size_t(header.rowBytes));
        for (int y = 0; y < header.height; ++y) {
            if (!stream.readRow(row.data()))
                return Status::failure(cannotRead(path, stream.endedEarly().text()));
            placeRowBits(row.data(), header.rowBytes, lineOffset(header.width), placed.scanLine(y));
        }
        return placed;
    }
    QImage page(header.width, header.height,
                header.bitmap ? QImage::Format_Mono : QImage::Format_Grayscale8);
    if (page.isNull())
        return noMemoryFor(path, stream.pagesStarted(), header);
    if (header.bitmap)
        page.setColorTable({qRgb(kWhite, kWhite, kWhite), qRgb(0, 0, 0)});
    for (int y = 0; y < header.height; ++y) {
        if (!stream.readRow(page.scanLine(y)))
            return Status::failure(cannotRead(path, stream.endedEarly().text()));
    }
    return page;
}

bool isOnFaxLine(const QImage& page)
{
    return page.format() == QImage::Format_Mono &&
           page.width() == GhostscriptDocumentReader::kFaxLineWidth;
}

Page toFaxPage(QImage rendered)
{
    // Moved, not shared: setting the resolution below must not copy the page.
    QImage page = isOnFaxLine(rendered)
                      ? std::move(rendered)
                      : ToFaxBilevel(GhostscriptDocumentReader::PlaceOnFaxLine(rendered));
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

QImage GhostscriptDocumentReader::PlaceOnFaxLine(const QImage& page)
{
    if (!fitsOnLine(page.width())) {
        const int height = qMax(1, qRound(double(page.height()) * kFaxLineWidth / page.width()));
        return page.convertToFormat(QImage::Format_Grayscale8)
            .scaled(kFaxLineWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QVector<QRgb> table = page.colorTable();
    const bool whiteIsZero = table.size() == 2 && qGray(table[0]) > qGray(table[1]);
    if (page.format() == QImage::Format_Mono && whiteIsZero)
        return placeBits(page);
    return placeBytes(page.convertToFormat(QImage::Format_Grayscale8));
}

Result<std::vector<Page>> GhostscriptDocumentReader::read(const QString& path) const
{
    return collectEach(path);
}

Status GhostscriptDocumentReader::readEach(const QString& path, const PageReceiver& receive) const
{
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
        return Status::failure(cannotRead(path, tr("the file cannot be opened.")));
    const QString program = ProgramPath();
    if (program.isEmpty())
        return Status::failure(cannotRead(
            path, tr("PDF and PostScript documents need Ghostscript (the program gs).")));

    RenderProcess renderer(m_limits);
    if (!renderer.start(program, renderArguments(QFileInfo(path).absoluteFilePath())))
        return Status::failure(cannotRead(path, tr("Ghostscript could not be started.")));
    PnmPageStream stream(
        [&renderer](char* data, qint64 maxSize) { return renderer.read(data, maxSize); });
    qint64 pixels = 0;
    // Each page is reduced and handed over while Ghostscript renders the
    // next: the pipe holds little, so it waits for us only once that page
    // is ready to be written.
    for (;;) {
        const Result<std::optional<PnmPageStream::Header>> header = stream.nextHeader();
        if (!header.ok() || !header.value())
            return finishRendering(renderer, path, m_limits, stream.pagesStarted(),
                                   header.ok()
                                       ? Status::success()
                                       : Status::failure(cannotRead(path, header.status().text())));
        pixels += qint64(header.value()->width) * header.value()->height;
        if (pixels > PageLimits::kMaxDocumentPixels) {
            renderer.stop();
            return tooLargeDocument(path, stream.pagesStarted(), pixels);
        }
        Result<QImage> rendered = readRenderedPage(stream, *header.value(), path);
        if (!rendered.ok())
            return finishRendering(renderer, path, m_limits, stream.pagesStarted() - 1,
                                   rendered.status());
        // The limit is on Ghostscript's time, not on ours nor the receiver's.
        const RenderProcess::ClockPause ours(renderer);
        if (!receive(toFaxPage(std::move(rendered).value()))) {
            renderer.stop();
            return cancelled();
        }
    }
}
