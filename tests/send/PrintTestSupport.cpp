/*
 * Provides the fakes and measuring tools for the printing tests. AnsweringPrintDialog records each
 * call in a list it shares with the test, then either declines or paints the pages right away on
 * the printer it was given. The printtest helpers build a known two-page document and check a PDF
 * printout of it: pdfinfo counts the pages, pdftoppm turns them into grey images at kRasterDpi,
 * and DarkBounds and Darkness measure where the black landed and how solid it is. Both tools must
 * be on PATH. If either one is missing, the checks fail instead of skipping.
 */
#include "tests/send/PrintTestSupport.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

// Each dialog answers in one fixed way, chosen when it is built, however many times exec is
// called.
AnsweringPrintDialog::AnsweringPrintDialog(Options options) : m_options(std::move(options)) {}

// The call is recorded before any choice is applied, so printerName is the printer the command set
// up, not the one chosen in choosePrinter.
bool AnsweringPrintDialog::exec(QPrinter& printer, const PagePainter& paint, const QString& caption,
                                QWidget* parent)
{
    // docName is what the printing code set as the job title, which is why the Call field is named
    // jobTitle.
    calls->push_back({printer.docName(), printer.printerName(), caption,
                      parent != nullptr && parent->isVisible()});
    // A cancelled dialog never calls paint, so nothing reaches the printer or the PDF file.
    if (m_options.answer == Answer::Cancel)
        return false;
    // Both settings are applied before paint, so the pages are drawn on the chosen printer or into
    // the file.
    if (!m_options.choosePrinter.isEmpty())
        printer.setPrinterName(m_options.choosePrinter);
    if (!m_options.pdfPath.isEmpty())
        printer.setOutputFileName(m_options.pdfPath);
    // What the preview's Print button does once the user confirmed.
    paint(&printer);
    return true;
}

namespace printtest {

namespace {
// Colour index 0 is white and 1 is black, so fill(0) gives a blank page and setPixel(..., 1) marks
// black.
QImage WhiteMono(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

// QRect bottom() and right() are inclusive, so QRect(306, 147, 408, 196) blackens exactly 408 by
// 196 pixels.
void Blacken(QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            image.setPixel(x, y, 1);
}

// Only the resolution is set; every other page parameter keeps its default.
Page MonoPage(QImage image, int dpiX, int dpiY)
{
    PageParameters parameters;
    parameters.dpiX = dpiX;
    parameters.dpiY = dpiY;
    return Page(std::move(image), parameters);
}

// Expects the dark part of a printed sheet to be inches wide and high and
// centred on the sheet, within a few dots.
void ExpectCentredDarkArea(const QImage& sheet, double widthInches, double heightInches,
                           const char* what)
{
    // Three dots at 50 dpi is 0.06 inch of slack.
    constexpr double kTolerance = 3; // dots at kRasterDpi
    // For example, a 2 inch square must measure 100 ± 3 dots, and its centre must lie within 3
    // dots of the sheet's centre.
    const QRect dark = DarkBounds(sheet);
    ASSERT_FALSE(dark.isEmpty()) << what << ": nothing printed";
    EXPECT_NEAR(dark.width(), widthInches * kRasterDpi, kTolerance) << what;
    EXPECT_NEAR(dark.height(), heightInches * kRasterDpi, kTolerance) << what;
    EXPECT_NEAR(dark.center().x(), sheet.width() / 2.0, kTolerance) << what;
    EXPECT_NEAR(dark.center().y(), sheet.height() / 2.0, kTolerance) << what;
    // Solid, not an outline or a smear.
    EXPECT_GT(Darkness(sheet, dark.adjusted(2, 2, -2, -2)), 0.95) << what;
}
} // namespace

// The second case uses a null string for the number, and the prefix is still kept.
std::vector<JobTitleCase> JobTitleCases()
{
    return {
        {QStringLiteral("123456 (My Favorite Client)"),
         QStringLiteral("Quillon - 123456 (My Favorite Client)")},
        {QString(), QStringLiteral("Quillon - ")},
    };
}

// The fax page is 1020 / 204 = 5 by 490 / 98 = 5 inches. Its square is 408 / 204 = 2 by 196 / 98 =
// 2 inches and starts at 306 and 147, half a square from the page's centre at 510 and 245.
std::vector<Page> TwoPageDocument()
{
    QImage fax = WhiteMono(1020, 490);
    Blacken(fax, QRect(306, 147, 408, 196));
    // This page is 1000 / 200 = 5 inches square, and columns 0 to 499 are black, which is 2.5
    // inches.
    QImage half = WhiteMono(1000, 1000);
    Blacken(half, QRect(0, 0, 500, 1000));
    return {MonoPage(std::move(fax), 204, 98), MonoPage(std::move(half), 200, 200)};
}

void ExpectTwoPagePrintout(const QString& pdfPath)
{
    // The page count is checked first, so a missing or broken PDF fails here and never reaches the
    // pixel checks.
    ASSERT_EQ(PdfPageCount(pdfPath), 2) << pdfPath.toStdString();
    const std::vector<QImage> sheets = RasterisePdf(pdfPath, kRasterDpi);
    ASSERT_EQ(sheets.size(), 2u);
    ExpectCentredDarkArea(sheets[0], 2, 2, "the 204 x 98 dpi page");
    // The half page: 2.5 inches of black, then 2.5 of white on a centred
    // 5 inch page, so the black ends in the middle of the sheet.
    const QRect dark = DarkBounds(sheets[1]);
    EXPECT_NEAR(dark.width(), 2.5 * kRasterDpi, 3);
    EXPECT_NEAR(dark.height(), 5.0 * kRasterDpi, 3);
    // right() is the last dark column, so right() + 1 is the edge of the black, which should fall
    // on the sheet's middle.
    EXPECT_NEAR(dark.right() + 1, sheets[1].width() / 2.0, 3);
    EXPECT_NEAR(dark.center().y(), sheets[1].height() / 2.0, 3);
    // The rectangle is shrunk by two dots on each side, so soft edges from rasterising do not pull
    // the share below 0.95.
    EXPECT_GT(Darkness(sheets[1], dark.adjusted(2, 2, -2, -2)), 0.95);
}

// Returns -1 both when pdfinfo cannot start or fails within 30 seconds and when its output has no
// Pages line.
int PdfPageCount(const QString& pdfPath)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0)
        return -1;
    // MultilineOption lets ^ match at the start of any line of pdfinfo's report, not only at its
    // first line.
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// The page files live only as long as folder, so every image is loaded into memory before the
// function returns.
std::vector<QImage> RasterisePdf(const QString& pdfPath, int dpi)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"),
                                                QString::number(dpi), pdfPath, prefix});
    // A failure is reported to the test, and the empty list it gets back then fails the caller's
    // size check as well.
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed: " << pdftoppm.readAllStandardError().toStdString();
        return {};
    }
    std::vector<QImage> pages;
    // pdftoppm numbers the pages with as many digits as the last one needs.
    const QStringList files =
        QDir(folder.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
    // Sorting by name gives page order only because of that zero-padding. Converting to Grayscale8
    // gives the one byte per pixel that DarkBounds and Darkness read.
    for (const QString& file : files)
        pages.push_back(QImage(folder.filePath(file)).convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

// The image must have one byte per pixel, as from RasterisePdf, because each scan line is read as
// bytes. An image with no dark pixel gives a null, empty rectangle.
QRect DarkBounds(const QImage& grey)
{
    QRect bounds;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Adding a 1 by 1 rectangle to a null rectangle gives that rectangle, and later pixels
            // then grow it.
            if (line[x] < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

double Darkness(const QImage& grey, const QRect& area)
{
    // The area is clipped to the image so that no scan line outside the image is read. An area
    // lying wholly outside gives 0 and avoids dividing by zero.
    const QRect inside = area & grey.rect();
    if (inside.isEmpty())
        return 0;
    qint64 dark = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += line[x] < 128 ? 1 : 0;
    }
    // For example, 96 dark pixels in a 10 by 10 area give 0.96.
    return double(dark) / (double(inside.width()) * inside.height());
}

} // namespace printtest
