// A 20-page PDF letter read into fax pages (Ghostscript in its own process,
// then the fax reduction), against Ghostscript writing the same file straight
// to a Group 4 TIFF at fax resolution. Prints the median of a few runs each.
#include "editor/core/DocumentReaders.h"
#include "tests/support/PrintedDocuments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kPages = 20;
constexpr int kRuns = 5;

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
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

    size_t pagesRead = 0;
    const double ours = medianMs([&] {
        const Result<std::vector<Page>> pages = DocumentReaders::read(pdf);
        pagesRead = pages.ok() ? pages.value().size() : 0;
        return pages.ok();
    });
    const QString tiff = folder.filePath(QStringLiteral("letter.tif"));
    const double gs = medianMs([&] {
        return QProcess::execute(QStringLiteral("gs"),
                                 {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                  QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                  QStringLiteral("-sDEVICE=tiffg4"), QStringLiteral("-r204x196"),
                                  QStringLiteral("-o"), tiff, pdf}) == 0;
    });
    std::printf("20-page PDF to fax pages: quillon %.0f ms (%zu pages), gs tiffg4 %.0f ms, "
                "ratio %.2f\n",
                ours, pagesRead, gs, gs > 0 ? ours / gs : 0.0);
    return ours > 0 ? 0 : 1;
}
