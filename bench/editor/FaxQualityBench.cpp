// How well a page of more than two colours survives the reduction to fax
// black and white: the mixed test page (text, highlights, thin lines, a grey
// ramp, a photograph, colour blocks) at 204 x 196 dpi, reduced by the fax
// image, by Ghostscript's tiffg4 device and by ImageMagick's -monochrome.
// Prints the tone error (whole page, ramp, photograph), the text fidelity and
// the Group 4 size of each. Figures only; nothing is asserted.
//
// Usage: bench_fax_quality [folder]   (keeps the pages there when given)
#include "fax/core/FaxBilevel.h"
#include "fax/core/G4PageEncoder.h"
#include "tests/support/MixedFaxPage.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double kPointsPerInch = 72.0;

// The page as a PostScript file of one colour image that fills the page
// exactly, so that rendering it at 204 x 196 dpi gives back the same pixels.
bool writePostScript(const QImage& page, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int w = page.width();
    const int h = page.height();
    const double widthPoints = w * kPointsPerInch / mixedpage::kDpiX;
    const double heightPoints = h * kPointsPerInch / mixedpage::kDpiY;
    QByteArray head = QStringLiteral("%!PS-Adobe-3.0\n"
                                     "<< /PageSize [%1 %2] >> setpagedevice\n"
                                     "%1 %2 scale\n"
                                     "/line %3 string def\n"
                                     "%4 %5 8 [%4 0 0 -%5 0 %5] "
                                     "{currentfile line readstring pop} false 3 colorimage\n")
                          .arg(widthPoints, 0, 'f', 4)
                          .arg(heightPoints, 0, 'f', 4)
                          .arg(w * 3)
                          .arg(w)
                          .arg(h)
                          .toLatin1();
    file.write(head);
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        file.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), w * 3);
    file.write("\nshowpage\n");
    return file.error() == QFile::NoError;
}

bool run(const QString& program, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QImage ghostscript(const mixedpage::MixedPage& page, const QString& folder)
{
    const QString ps = folder + QStringLiteral("/mixed.ps");
    const QString tif = folder + QStringLiteral("/ghostscript.tif");
    if (!writePostScript(page.image, ps) ||
        !run(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
              QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=tiffg4"),
              QStringLiteral("-dAdjustWidth=0"),
              QStringLiteral("-r%1x%2").arg(mixedpage::kDpiX).arg(mixedpage::kDpiY),
              QStringLiteral("-sOutputFile=") + tif, ps}))
        return {};
    return QImage(tif);
}

QImage imageMagick(const QString& png, const QString& folder)
{
    const QString out = folder + QStringLiteral("/magick.png");
    if (!run(QStringLiteral("convert"), {png, QStringLiteral("-monochrome"), out}))
        return {};
    return QImage(out);
}

void report(const char* name, const mixedpage::MixedPage& page, const QImage& bilevel)
{
    if (bilevel.isNull() || bilevel.size() != page.image.size()) {
        std::printf("%-22s not available%s\n", name,
                    bilevel.isNull() ? "" : " (page size differs)");
        return;
    }
    const Result<QByteArray> g4 =
        G4PageEncoder::encode(bilevel.convertToFormat(QImage::Format_Mono));
    std::printf("%-22s %8.2f %8.2f %8.2f %9.2f %9lld\n", name,
                100 * mixedpage::toneError(page.image, bilevel),
                100 * mixedpage::toneError(page.image, bilevel, page.ramp),
                100 * mixedpage::toneError(page.image, bilevel, page.photo),
                100 * mixedpage::textFidelity(page.image, bilevel, page.textBoxes),
                g4.ok() ? static_cast<long long>(g4.value().size()) : -1LL);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();

    const mixedpage::MixedPage page = mixedpage::make();
    const QString png = folder + QStringLiteral("/mixed.png");
    page.image.save(png);
    const QImage ours = ToFaxBilevel(page.image);
    ours.save(folder + QStringLiteral("/quillon.png"));
    const QImage plain = page.image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);

    std::printf("Mixed page %dx%d at %dx%d dpi; tone error in %% of white (sigma 1.5 px), "
                "text fidelity in %%\n",
                page.image.width(), page.image.height(), mixedpage::kDpiX, mixedpage::kDpiY);
    std::printf("%-22s %8s %8s %8s %9s %9s\n", "", "tone", "ramp", "photo", "text", "G4 bytes");
    report("quillon", page, ours);
    report("ghostscript tiffg4", page, ghostscript(page, folder));
    report("imagemagick -mono", page, imageMagick(png, folder));
    report("plain threshold", page, plain);
    return 0;
}
