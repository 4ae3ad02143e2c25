// A 20-page PDF letter read into fax pages (Ghostscript in its own process,
// then the fax reduction), against Ghostscript writing the same file straight
// to a Group 4 TIFF at fax resolution. The pages are read as the editor reads
// them, handed over one by one, and the time the first one arrives is noted
// as well. Prints the median of a few runs each.
#include "document/core/DocumentReaders.h"
#include "tests/support/PrintedDocuments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kPages = 20;
constexpr int kRuns = 7;

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double medianMs(const std::function<bool()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!work())
            return -1;
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

struct StreamedRead
{
    double firstPageMs = -1;
    double allPagesMs = -1;
    // The processor time of this process alone: the pages' reduction, not
    // Ghostscript's rendering.
    double readerCpuMs = 0;
    size_t pages = 0;
};

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Reads the document as the editor does, page by page, noting when the first
// page is handed over and when the last one is.
StreamedRead readStreamed(const QString& pdf)
{
    StreamedRead result;
    const double cpuBefore = processCpuMs();
    QElapsedTimer clock;
    clock.start();
    const Status read = DocumentReaders::readEach(pdf, [&](Page) {
        if (result.pages++ == 0)
            result.firstPageMs = clock.nsecsElapsed() / 1e6;
        return true;
    });
    if (read.ok())
        result.allPagesMs = clock.nsecsElapsed() / 1e6;
    result.readerCpuMs = processCpuMs() - cpuBefore;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("letter.pdf"));
    if (!printeddocs::MakeGhostscriptPdf(pdf, kPages)) {
        std::fprintf(stderr, "cannot make the test PDF (is ghostscript installed?)\n");
        return 1;
    }

    std::vector<double> firstPage;
    std::vector<double> allPages;
    std::vector<double> readerCpu;
    size_t pagesRead = 0;
    for (int run = 0; run < kRuns; ++run) {
        const StreamedRead streamed = readStreamed(pdf);
        if (streamed.allPagesMs < 0) {
            std::fprintf(stderr, "reading the test PDF failed\n");
            return 1;
        }
        firstPage.push_back(streamed.firstPageMs);
        allPages.push_back(streamed.allPagesMs);
        readerCpu.push_back(streamed.readerCpuMs);
        pagesRead = streamed.pages;
    }
    const double ours = median(allPages);
    const QString tiff = folder.filePath(QStringLiteral("letter.tif"));
    const double gs = medianMs([&] {
        return QProcess::execute(QStringLiteral("gs"),
                                 {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                  QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                  QStringLiteral("-sDEVICE=tiffg4"), QStringLiteral("-r204x196"),
                                  QStringLiteral("-o"), tiff, pdf}) == 0;
    });
    // The renderer our reading waits for, alone: its grey rendering is what
    // separates us from the Group 4 device, not our own work.
    const double renderer = medianMs([&] {
        QProcess gsAlone;
        gsAlone.setStandardOutputFile(QProcess::nullDevice());
        gsAlone.start(QStringLiteral("gs"),
                      {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pgnmraw"),
                       QStringLiteral("-r204x196"), QStringLiteral("-sOutputFile=-"), pdf});
        return gsAlone.waitForFinished() && gsAlone.exitCode() == 0;
    });
    std::printf("  (Ghostscript's pgnmraw device alone, as used: %.0f ms)\n", renderer);
    std::printf("20-page PDF to fax pages: quillon %.0f ms (%zu pages, first page after %.0f ms, "
                "%.0f ms of processor time besides Ghostscript's), gs tiffg4 %.0f ms, "
                "ratio %.2f\n",
                ours, pagesRead, median(firstPage), median(readerCpu), gs,
                gs > 0 ? ours / gs : 0.0);
    return 0;
}
