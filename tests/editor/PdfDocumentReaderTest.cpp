/*
 * Makes printed documents in a temporary folder with Ghostscript, and Cairo copies of them, then
 * reads them back through DocumentReaders and checks each page's size, resolution and the place of
 * a printed box. Damaged, empty and endlessly rendering files are read under short limits. Each
 * must fail with a message naming the file and the reason, and must leave the folder as it was.
 * Tests that need Ghostscript skip when its program path is empty. PlaceOnFaxLine is checked on
 * its own with plain images.
 */
#include "editor/core/DocumentReaders.h"
#include "editor/core/GhostscriptDocumentReader.h"
#include "tests/support/PrintedDocuments.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using printeddocs::Paper;

namespace {

constexpr int kDpiX = GhostscriptDocumentReader::kFaxDpiX;
constexpr int kDpiY = GhostscriptDocumentReader::kFaxDpiY;

// Converts at 72 points per inch, rounded: 36 points at 200 dpi gives 100 pixels.
int PointsToPixels(int points, int dpi)
{
    return qRound(points * dpi / 72.0);
}

// Treats colour index 1 of the mono page as ink.
bool IsBlack(const QImage& page, int x, int y)
{
    return page.pixelIndex(x, y) == 1;
}

int BlackInRow(const QImage& page, int y, int fromX, int toX)
{
    int count = 0;
    for (int x = fromX; x < toX; ++x)
        count += IsBlack(page, x, y) ? 1 : 0;
    return count;
}

enum class Maker { GhostscriptPdf, GhostscriptPostScript, CairoPdf, CairoPostScript };

struct ReadCase
{
    const char* name;
    Maker maker;
    Paper paper;
    const char* fileName;
};

class PrintedDocumentTest : public ::testing::TestWithParam<ReadCase>
{
protected:
    // Skips rather than fails when Ghostscript is missing. The temporary folder must exist before
    // make writes into it.
    void SetUp() override
    {
        if (GhostscriptDocumentReader::ProgramPath().isEmpty())
            GTEST_SKIP() << "Skipped: Ghostscript (package ghostscript) is not installed";
        ASSERT_TRUE(m_folder.isValid());
    }

    // The Cairo makers first write a Ghostscript PDF as source.pdf and then copy it into the
    // wanted format. EXPECT rather than ASSERT lets make still return the path, so a failed step
    // shows up when the file is read.
    QString make(const ReadCase& c, int pages)
    {
        const QString path = m_folder.filePath(QString::fromUtf8(c.fileName));
        const QString source = m_folder.filePath(QStringLiteral("source.pdf"));
        switch (c.maker) {
        case Maker::GhostscriptPdf:
            EXPECT_TRUE(printeddocs::MakeGhostscriptPdf(path, pages, c.paper));
            break;
        case Maker::GhostscriptPostScript:
            EXPECT_TRUE(printeddocs::MakeGhostscriptPostScript(path, pages, c.paper));
            break;
        case Maker::CairoPdf:
            EXPECT_TRUE(printeddocs::MakeGhostscriptPdf(source, pages, c.paper));
            EXPECT_TRUE(printeddocs::MakeCairoCopy(source, path, "pdf"));
            break;
        case Maker::CairoPostScript:
            EXPECT_TRUE(printeddocs::MakeGhostscriptPdf(source, pages, c.paper));
            EXPECT_TRUE(printeddocs::MakeCairoCopy(source, path, "ps"));
            break;
        }
        return path;
    }

    QTemporaryDir m_folder;
};

// Every page arrives at fax fine resolution on the fax line, in black and
// white, with the page's ink where it was printed: the box near the top left
// corner lands in the same place whichever program made the file.
TEST_P(PrintedDocumentTest, PagesArriveOnTheFaxLineWithTheirInkInPlace)
{
    const ReadCase& c = GetParam();
    constexpr int kPages = 3;
    const QString path = make(c, kPages);

    const Result<std::vector<Page>> pages = DocumentReaders::read(path);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    ASSERT_EQ(pages.value().size(), size_t(kPages));

    // A4 is 595 by 842 points and Letter 612 by 792.
    const int paperWidthPt = c.paper == Paper::A4 ? 595 : 612;
    const int paperHeightPt = c.paper == Paper::A4 ? 842 : 792;
    // Half the width the page leaves free on the line, which is the column where the page's left
    // edge lands. It uses integer division and is negative when the page is wider than the line.
    const int margin =
        (GhostscriptDocumentReader::kFaxLineWidth - PointsToPixels(paperWidthPt, kDpiX)) / 2;
    for (const Page& page : pages.value()) {
        const QImage& image = page.image();
        ASSERT_EQ(image.format(), QImage::Format_Mono);
        EXPECT_EQ(image.width(), GhostscriptDocumentReader::kFaxLineWidth);
        EXPECT_NEAR(image.height(), PointsToPixels(paperHeightPt, kDpiY), 1);
        EXPECT_EQ(page.parameters().dpiX, kDpiX);
        EXPECT_EQ(page.parameters().dpiY, kDpiY);

        // A row through the middle of the box: black from its left edge to its
        // right edge, white on both sides of it.
        const int boxLeft = margin + PointsToPixels(printeddocs::kBoxLeftPt, kDpiX);
        const int boxRight = boxLeft + PointsToPixels(printeddocs::kBoxWidthPt, kDpiX);
        // A row through the box, counted from the top of the page.
        const int boxMiddle =
            PointsToPixels(printeddocs::kBoxTopPt + printeddocs::kBoxHeightPt / 2, kDpiY);
        // Two pixels are skipped inside each edge and up to 2 more may be white, for rounding.
        // Outside, the 3 pixels nearest each edge are not checked.
        EXPECT_GE(BlackInRow(image, boxMiddle, boxLeft + 2, boxRight - 2), boxRight - boxLeft - 6);
        EXPECT_EQ(BlackInRow(image, boxMiddle, 0, boxLeft - 3), 0);
        EXPECT_EQ(BlackInRow(image, boxMiddle, boxRight + 3, image.width()), 0);
    }
}

// Each case runs under its own name. The file names mix the case of the suffix and include a space
// and a dash.
INSTANTIATE_TEST_SUITE_P(
    ByMakerAndPaper, PrintedDocumentTest,
    ::testing::Values(
        ReadCase{"GhostscriptPdfA4", Maker::GhostscriptPdf, Paper::A4, "gs.pdf"},
        ReadCase{"GhostscriptPdfLetter", Maker::GhostscriptPdf, Paper::Letter, "letter.PDF"},
        ReadCase{"GhostscriptPostScript", Maker::GhostscriptPostScript, Paper::A4, "gs.ps"},
        ReadCase{"CairoPdf", Maker::CairoPdf, Paper::A4, "cairo.pdf"},
        ReadCase{"CairoPostScriptLetter", Maker::CairoPostScript, Paper::Letter,
                 "cairo -letter.ps"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct RefusalCase
{
    const char* name;
    const char* fileName;
    // A plain function pointer, so the Empty case's captureless lambda can stand in for a maker.
    QByteArray (*content)();
    const char* reason; // a piece of the message
};

class HostileDocumentTest : public ::testing::TestWithParam<RefusalCase>
{
};

// A damaged or hostile document is refused with a message that names it; one
// that would render forever is stopped at the limit.
TEST_P(HostileDocumentTest, IsRefusedNamingTheFile)
{
    if (GhostscriptDocumentReader::ProgramPath().isEmpty())
        GTEST_SKIP() << "Skipped: Ghostscript (package ghostscript) is not installed";
    const RefusalCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromUtf8(c.fileName));
    testfiles::write(path, c.content());

    GhostscriptDocumentReader::Limits limits;
    // Short limits keep each endless case to a few seconds.
    limits.wallClockMs = 3000;
    limits.cpuSeconds = 2;
    const Result<std::vector<Page>> pages = GhostscriptDocumentReader(limits).read(path);

    ASSERT_FALSE(pages.ok());
    const std::string message = pages.status().text().toStdString();
    EXPECT_NE(message.find(QDir::toNativeSeparators(path).toStdString()), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // Only the document itself may remain in the folder: no pages or other files are left beside
    // it, and it is not removed.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files) == QStringList{c.fileName})
        << "the document stays as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileDocumentTest,
    ::testing::Values(
        RefusalCase{"Damaged", "damaged.pdf", &printeddocs::DamagedPdf, "not a readable"},
        RefusalCase{"Empty", "empty.pdf", [] { return QByteArray(); }, "not a readable"},
        RefusalCase{"EndlessForms", "forms.pdf", &printeddocs::EndlessPdf, "too complex"},
        RefusalCase{"EndlessProgram", "loop.ps", &printeddocs::EndlessPostScript, "too complex"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(FaxLinePlacementTest, CentresNarrowPagesCropsLetterAndScalesWidePages)
{
    struct Row
    {
        int width;
        int expectedHeight;
        int expectedFirstInk; // column of the page's left edge on the line
    };
    // The rows fit a line of 1728 columns. A 1686-wide page is centred with (1728 - 1686) / 2 = 21
    // white columns before it. A 1734-wide page overhangs by 6 and loses 3 columns on each side,
    // ink column included. A 3456-wide page is exactly twice as wide and is halved, so its 100
    // rows become 50.
    const Row rows[] = {{1686, 100, 21}, {1734, 100, -3}, {3456, 50, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        QImage page(row.width, 100, QImage::Format_Grayscale8);
        page.fill(255);
        for (int y = 0; y < page.height(); ++y)
            page.scanLine(y)[0] = 0; // the page's leftmost column is ink
        const QImage line = GhostscriptDocumentReader::PlaceOnFaxLine(page);
        EXPECT_EQ(line.width(), GhostscriptDocumentReader::kFaxLineWidth);
        EXPECT_EQ(line.height(), row.expectedHeight);
        int firstInk = -1;
        // Stops at the first dark pixel of the middle row; firstInk stays -1 if the row has none.
        for (int x = 0; x < line.width() && firstInk < 0; ++x)
            firstInk = line.constScanLine(row.expectedHeight / 2)[x] < 128 ? x : -1;
        if (row.expectedFirstInk >= 0)
            EXPECT_EQ(firstInk, row.expectedFirstInk);
        else
            EXPECT_EQ(firstInk, -1) << "the overhang is cut off on both sides";
    }
}

} // namespace
