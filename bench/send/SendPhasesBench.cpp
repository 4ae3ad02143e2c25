// Where the time of a command-line send goes, phase by phase, for the same
// 50-page document the timed run uses: reading it, writing the fax image,
// composing the request (the X-Password digest reads the image) and writing
// the MIME message. The SMTP transfer itself is timed by bench_send.py.
#include "document/core/DocumentReaders.h"
#include "fax/core/FaxImage.h"
#include "send/core/FaxRequest.h"
#include "send/core/MimeComposer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Pages in the generated document; the PostScript loop prints one page per count.
constexpr int kPages = 50;

// A function-local static, made on first use after main's QCoreApplication exists and kept until
// exit; every file the benchmarks make or write goes in it.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString documentPath()
{
    // Built once: the PostScript prints, on each of kPages pages, lines from y 780 down to 60 in
    // steps of 16, and Ghostscript renders it as an A4 Group 4 TIFF at 200 dpi; later calls only
    // return the path.
    static const QString path = [] {
        const QString script = folder().filePath("doc.ps");
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("/Helvetica findfont 14 scalefont setfont\n"
                   "1 1 " +
                   QByteArray::number(kPages) +
                   " { /n exch def\n"
                   "  60 780 -16 60 { /y exch def 60 y moveto\n"
                   "    (Page ) show n 3 string cvs show\n"
                   "    (  The quick brown fox jumps over the lazy dog 0123456789) show } for\n"
                   "  showpage } for\n");
        file.close();
        const QString document = folder().filePath("doc.tif");
        QProcess::execute("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffg4", "-r200",
                                 "-sPAPERSIZE=a4", "-o", document, script});
        return document;
    }();
    return path;
}

// Reads the whole document afresh on each call, so every timed iteration of BM_ReadDocument does
// the full read.
std::vector<Page> readPages()
{
    return DocumentReaders::read(documentPath()).value();
}

QString faxImagePath()
{
    // Written once and shared by the compose and render benchmarks, so their timings leave out the
    // reading and writing done here.
    static const QString path = [] {
        std::vector<Page> pages = readPages();
        const QString image = folder().filePath("file_20150305090700123.tif");
        ApplyFaxImageParameters(pages, {});
        WriteFaxImage(pages, image);
        return image;
    }();
    return path;
}

void BM_ReadDocument(benchmark::State& state)
{
    // Called before the loop, so that making the document with Ghostscript falls outside the timed
    // iterations.
    documentPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(readPages());
}

void BM_WriteFaxImage(benchmark::State& state)
{
    std::vector<Page> pages = readPages();
    const QString target = folder().filePath("written.tif");
    for (auto _ : state) {
        // Each iteration applies the parameters to the same pages and then writes them over the
        // same target file, both inside the timed part.
        ApplyFaxImageParameters(pages, {});
        benchmark::DoNotOptimize(WriteFaxImage(pages, target).ok());
    }
}

void BM_ComposeRequest(benchmark::State& state)
{
    FaxRequest::Source source;
    source.numberText = "123456";
    source.faxImagePath = faxImagePath();
    source.cardPasswordHash = "81aaec388138a8a2b5d0e79943c660c6";
    for (auto _ : state)
        benchmark::DoNotOptimize(FaxRequest::compose(source));
}

void BM_RenderMessage(benchmark::State& state)
{
    FaxRequest request;
    request.recipients = {"fax@gateway.example.net"};
    request.faxImagePath = faxImagePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MimeComposer::headerRendering(request, QDateTime::currentDateTime()).ok());
}

// Results are reported in milliseconds, since each phase works on all fifty pages.
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFaxImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMessage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any benchmark runs, so the statics that make files and
    // run Ghostscript are created under it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
