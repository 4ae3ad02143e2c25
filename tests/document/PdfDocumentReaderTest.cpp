#include "document/core/DocumentReaders.h"
#include "document/core/GhostscriptDocumentReader.h"
#include "tests/support/PrintedDocuments.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using printeddocs::Paper;

namespace {

constexpr int kDpiX = GhostscriptDocumentReader::kFaxDpiX;
constexpr int kDpiY = GhostscriptDocumentReader::kFaxDpiY;

int PointsToPixels(int points, int dpi)
{
    return qRound(points * dpi / 72.0);
}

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
    void SetUp() override
    {
        if (GhostscriptDocumentReader::ProgramPath().isEmpty())
            GTEST_SKIP() << "Skipped: Ghostscript (package ghostscript) is not installed";
        ASSERT_TRUE(m_folder.isValid());
    }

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

    const int paperWidthPt = c.paper == Paper::A4 ? 595 : 612;
    const int paperHeightPt = c.paper == Paper::A4 ? 842 : 792;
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
        const int boxMiddle =
            PointsToPixels(printeddocs::kBoxTopPt + printeddocs::kBoxHeightPt / 2, kDpiY);
        EXPECT_GE(BlackInRow(image, boxMiddle, boxLeft + 2, boxRight - 2), boxRight - boxLeft - 6);
        EXPECT_EQ(BlackInRow(image, boxMiddle, 0, boxLeft - 3), 0);
        EXPECT_EQ(BlackInRow(image, boxMiddle, boxRight + 3, image.width()), 0);
    }
}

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
    limits.wallClockMs = 3000;
    limits.cpuSeconds = 2;
    const Result<std::vector<Page>> pages = GhostscriptDocumentReader(limits).read(path);

    ASSERT_FALSE(pages.ok());
    const std::string message = pages.status().text().toStdString();
    EXPECT_NE(message.find(QDir::toNativeSeparators(path).toStdString()), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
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
        for (int x = 0; x < line.width() && firstInk < 0; ++x)
            firstInk = line.constScanLine(row.expectedHeight / 2)[x] < 128 ? x : -1;
        if (row.expectedFirstInk >= 0)
            EXPECT_EQ(firstInk, row.expectedFirstInk);
        else
            EXPECT_EQ(firstInk, -1) << "the overhang is cut off on both sides";
    }
}

// A rendered text page arrives as a bitmap and is placed on the line bit by
// bit; it must land exactly where the same page in grey lands, whatever its
// width (centred at any bit offset, or cropped on both sides) and whatever
// the bits past its width hold.
TEST(FaxLinePlacementTest, BitmapPagesLandWhereTheSamePageInGreyLands)
{
    for (const int width : {1686, 1734, 1728, 1737, 1001, 9}) {
        SCOPED_TRACE(width);
        QImage bitmap(width, 7, QImage::Format_Mono);
        bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        quint32 noise = 12345;
        for (int y = 0; y < bitmap.height(); ++y) {
            uchar* row = bitmap.scanLine(y);
            for (int i = 0; i < bitmap.bytesPerLine(); ++i) {
                noise = noise * 1103515245u + 12345u;
                row[i] = uchar(noise >> 16); // the padding bits too
            }
        }
        const QImage placed = GhostscriptDocumentReader::PlaceOnFaxLine(bitmap);
        const QImage grey = GhostscriptDocumentReader::PlaceOnFaxLine(
            bitmap.convertToFormat(QImage::Format_Grayscale8));
        ASSERT_EQ(placed.format(), QImage::Format_Mono);
        ASSERT_EQ(placed.size(), grey.size());
        int differences = 0;
        for (int y = 0; y < placed.height(); ++y) {
            for (int x = 0; x < placed.width(); ++x)
                differences += IsBlack(placed, x, y) != (grey.constScanLine(y)[x] < 128) ? 1 : 0;
        }
        EXPECT_EQ(differences, 0);
    }
}

// The renderer processes this test process has started and not yet reaped,
// found through /proc: a child whose name is "gs".
int ghostscriptChildren()
{
    int count = 0;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile stat(processes.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so split
        // after its closing parenthesis.
        const QByteArray line = stat.readAll();
        const int nameEnd = line.lastIndexOf(')');
        const int nameStart = line.indexOf('(');
        if (nameStart < 0 || nameEnd < nameStart)
            continue;
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLong() == long(::getpid()) &&
            line.mid(nameStart + 1, nameEnd - nameStart - 1) == "gs")
            ++count;
    }
    return count;
}

// A PostScript document whose page k (counted from 1) carries a black bar
// k * kBarStepPt below the top, so that every page tells which it is. After
// the given number of pages it may go on with a page that never ends.
constexpr int kBarStepPt = 60;
constexpr int kBarHeightPt = 20;

QByteArray numberedPages(int pages, bool thenEndless = false)
{
    QByteArray program = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n";
    for (int page = 1; page <= pages; ++page)
        program += QByteArray("0 setgray 72 ") + QByteArray::number(842 - page * kBarStepPt) +
                   " 300 " + QByteArray::number(kBarHeightPt) + " rectfill showpage\n";
    if (thenEndless)
        program += "{ 1 pop } loop\n";
    return program;
}

// The page number a page of numberedPages() shows: where its bar is.
int barPageNumber(const QImage& page)
{
    const int column = (GhostscriptDocumentReader::kFaxLineWidth - PointsToPixels(595, kDpiX)) / 2 +
                       PointsToPixels(72 + 150, kDpiX);
    for (int page_ = 1; page_ * kBarStepPt < 842; ++page_) {
        const int middle = PointsToPixels(page_ * kBarStepPt - kBarHeightPt / 2, kDpiY);
        if (middle < page.height() && IsBlack(page, column, middle))
            return page_;
    }
    return 0;
}

class StreamedReadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GhostscriptDocumentReader::ProgramPath().isEmpty())
            GTEST_SKIP() << "Skipped: Ghostscript (package ghostscript) is not installed";
        ASSERT_TRUE(m_folder.isValid());
    }

    QTemporaryDir m_folder;
};

// The first page is handed over while Ghostscript is still rendering: the
// later pages (half a megabyte each) cannot all wait in the pipe, so the
// renderer cannot have ended yet. Every page comes once, in order.
TEST_F(StreamedReadingTest, PagesArriveInOrderTheFirstWhileGhostscriptStillRenders)
{
    constexpr int kPages = 4;
    const QString path = m_folder.filePath(QStringLiteral("numbered.ps"));
    testfiles::write(path, numberedPages(kPages));

    std::vector<int> order;
    int renderersAtFirstPage = -1;
    const Status read = GhostscriptDocumentReader().readEach(path, [&](Page page) {
        if (order.empty())
            renderersAtFirstPage = ghostscriptChildren();
        EXPECT_EQ(page.parameters().dpiX, kDpiX);
        order.push_back(barPageNumber(page.image()));
        return true;
    });

    ASSERT_TRUE(read.ok()) << read.text().toStdString();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(renderersAtFirstPage, 1);
    EXPECT_EQ(ghostscriptChildren(), 0);
}

// A page with a tint comes from the renderer in grey and takes the fax
// image's reduction: the tint becomes a halftone of about its own darkness,
// and the box of solid black beside it stays solid. A page of black and
// white after it comes as a bitmap and is placed as it is.
TEST_F(StreamedReadingTest, TintedPageIsHalftonedAndABlackAndWhitePageIsNot)
{
    const QString path = m_folder.filePath(QStringLiteral("tint.ps"));
    testfiles::write(path, "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
                           "0.5 setgray 72 400 300 300 rectfill 0 setgray 400 400 100 100 rectfill "
                           "showpage\n" +
                               numberedPages(1).mid(int(qstrlen("%!PS\n"))));

    std::vector<QImage> pages;
    const Status read = GhostscriptDocumentReader().readEach(path, [&](Page page) {
        pages.push_back(page.image());
        return true;
    });

    ASSERT_TRUE(read.ok()) << read.text().toStdString();
    ASSERT_EQ(pages.size(), size_t(2));
    const int margin = (GhostscriptDocumentReader::kFaxLineWidth - PointsToPixels(595, kDpiX)) / 2;
    const auto blackShare = [&](const QImage& page, int leftPt, int bottomPt, int sidePt) {
        // Well inside the square, away from its edges.
        const int left = margin + PointsToPixels(leftPt + 10, kDpiX);
        const int right = margin + PointsToPixels(leftPt + sidePt - 10, kDpiX);
        const int top = PointsToPixels(842 - bottomPt - sidePt + 10, kDpiY);
        const int bottom = PointsToPixels(842 - bottomPt - 10, kDpiY);
        int black = 0;
        for (int y = top; y < bottom; ++y)
            black += BlackInRow(page, y, left, right);
        return double(black) / ((right - left) * (bottom - top));
    };
    ASSERT_EQ(pages[0].format(), QImage::Format_Mono);
    EXPECT_NEAR(blackShare(pages[0], 72, 400, 300), 0.5, 0.1);
    EXPECT_EQ(blackShare(pages[0], 400, 400, 100), 1.0);
    EXPECT_EQ(barPageNumber(pages[1]), 1);
}

// A receiver that wants no more (the window was closed) ends the reading at
// once, even when the document would render for ever, and no renderer is
// left behind.
TEST_F(StreamedReadingTest, ReceiverThatStopsEndsTheReadingAndTheRenderer)
{
    const QString path = m_folder.filePath(QStringLiteral("then-endless.ps"));
    testfiles::write(path, numberedPages(1, true));

    int received = 0;
    // The wall-clock limit stays at its minute: only the stop can end this.
    const Status read = GhostscriptDocumentReader().readEach(path, [&](Page) {
        ++received;
        return false;
    });

    EXPECT_EQ(received, 1);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.text(), DocumentReader::cancelled().text());
    EXPECT_EQ(ghostscriptChildren(), 0);
}

// Pages already handed over do not make a document whole: one that renders
// its first page and then for ever is still stopped at the limit, as a
// failure.
TEST_F(StreamedReadingTest, DocumentThatStopsRenderingAfterAPageFailsAtTheLimit)
{
    const QString path = m_folder.filePath(QStringLiteral("then-endless.ps"));
    testfiles::write(path, numberedPages(1, true));
    GhostscriptDocumentReader::Limits limits;
    limits.wallClockMs = 2000;

    int received = 0;
    const Status read = GhostscriptDocumentReader(limits).readEach(path, [&](Page) {
        ++received;
        return true;
    });

    EXPECT_EQ(received, 1);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.text().contains(QLatin1String("too complex"))) << read.text().toStdString();
    EXPECT_EQ(ghostscriptChildren(), 0);
}

// What the renderer writes is checked like any file: a stand-in for
// Ghostscript, first on the search path, writes a given stream and ends.
struct StreamCase
{
    const char* name;
    QByteArray (*stream)();
    int exitCode;
    const char* reason; // a piece of the message
    int pagesHandedOver;
};

QByteArray bitmapPage(int width, int height, int rows)
{
    QByteArray page =
        "P4\n# a comment\n" + QByteArray::number(width) + " " + QByteArray::number(height) + "\n";
    return page + QByteArray((width + 7) / 8 * rows, '\0');
}

class RendererStreamTest : public ::testing::TestWithParam<StreamCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = qgetenv("PATH");
    }
    void TearDown() override { qputenv("PATH", m_path); }

    // Puts a "gs" first on the search path that writes stream to its
    // standard output, a line to its error channel, and exits with code.
    void standIn(const QByteArray& stream, int code)
    {
        const QString bin = m_folder.filePath(QStringLiteral("bin"));
        const QString data = m_folder.filePath(QStringLiteral("stream.pnm"));
        testfiles::write(data, stream);
        const QString script = bin + QStringLiteral("/gs");
        testfiles::write(script, "#!/bin/sh\n/bin/cat '" + QFile::encodeName(data) +
                                     "'\necho 'the stand-in ends' >&2\nexit " +
                                     QByteArray::number(code) + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ":" + m_path);
        ASSERT_EQ(GhostscriptDocumentReader::ProgramPath(), script);
    }

    QTemporaryDir m_folder;
    QByteArray m_path;
};

TEST_P(RendererStreamTest, IsCheckedAndRefusedNamingTheFile)
{
    const StreamCase& c = GetParam();
    standIn(c.stream(), c.exitCode);
    const QString path = m_folder.filePath(QStringLiteral("letter.pdf"));
    testfiles::write(path, "%PDF-1.4\n");

    int received = 0;
    const Status read = GhostscriptDocumentReader().readEach(path, [&](Page page) {
        EXPECT_EQ(page.width(), GhostscriptDocumentReader::kFaxLineWidth);
        ++received;
        return true;
    });

    EXPECT_EQ(received, c.pagesHandedOver);
    if (c.reason == nullptr) {
        EXPECT_TRUE(read.ok()) << read.text().toStdString();
        return;
    }
    ASSERT_FALSE(read.ok());
    const std::string message = read.text().toStdString();
    EXPECT_NE(message.find(QDir::toNativeSeparators(path).toStdString()), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, RendererStreamTest,
    ::testing::Values(
        StreamCase{"TwoWholePages",
                   [] { return bitmapPage(1686, 40, 40) + bitmapPage(1734, 40, 40); }, 0, nullptr,
                   2},
        StreamCase{"TruncatedFirstPage", [] { return bitmapPage(1686, 40, 39); }, 0,
                   "ended inside page 1", 0},
        StreamCase{"TruncatedSecondPage",
                   [] { return bitmapPage(1686, 40, 40) + bitmapPage(1686, 40, 3); }, 0,
                   "ended inside page 2", 1},
        StreamCase{"HeaderCutShort", [] { return QByteArray("P5\n1686 "); }, 0,
                   "ended inside page 1", 0},
        StreamCase{"Garbage", [] { return QByteArray("%PDF-1.4 this is no page at all"); }, 0,
                   "damaged", 0},
        StreamCase{"NoSize", [] { return QByteArray("P4\n0 0\n"); }, 0, "damaged", 0},
        StreamCase{"GreyLevelsBeyondBytes", [] { return QByteArray("P5\n10 10\n65535\n"); }, 0,
                   "damaged", 0},
        StreamCase{"EndlessComment", [] { return "P4\n#" + QByteArray(5000, 'x'); }, 0, "damaged",
                   0},
        StreamCase{"NumberBeyondAnyPage",
                   [] { return QByteArray("P4\n99999999999999999999999 10\n"); }, 0, "damaged", 0},
        StreamCase{"PageBeyondAnyPage", [] { return QByteArray("P5\n100000 100000\n255\n"); }, 0,
                   "100000 by 100000", 0},
        StreamCase{"RendererFailsAfterAPage", [] { return bitmapPage(1686, 40, 40); }, 1,
                   "the stand-in ends", 1}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

} // namespace
