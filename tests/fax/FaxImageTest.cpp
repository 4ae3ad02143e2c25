/*
 * Writes pages of many kinds with WriteFaxImage and reads the file back with both
 * TiffDocumentReader and the tiffinfo tool. Each page must become a 1-bit Group 4 page at its own
 * resolution, with pixels that match a slow reference conversion. Other tests cover
 * ApplyFaxImageParameters, which resamples pages to one output resolution and marks them Group 4
 * and 1 bit per sample before writing. They also check the TIFF tags of each directory and the
 * file permissions, and that a failed or impossible write leaves the target folder as it was. The
 * helpers in the anonymous namespaces only build test pages and expected images and share no
 * state.
 */
#include "fax/core/FaxImage.h"
#include "document/core/TiffDocumentReader.h"
#include "fax/core/FaxBilevel.h"
#include "page/core/PageList.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <tiffio.h>

namespace {

// Integer luma with weights 77, 150 and 29, which add up to 256, so the shift divides by 256: pure
// white gives 255 * 256 >> 8 = 255, and the threshold of 128 below sits at middle grey.
int luminance(QRgb c)
{
    return (qRed(c) * 77 + qGreen(c) * 150 + qBlue(c) * 29) >> 8;
}

// Composites a pixel over white using its alpha a: each channel becomes (v * a + 255 * (255 - a))
// / 255, so a = 0 gives white and a = 255 keeps the colour; for v = 20 and a = 60 it gives 50925 /
// 255 = 199.
QRgb onWhite(QRgb c)
{
    const int a = qAlpha(c);
    const auto mix = [a](int v) { return (v * a + 255 * (255 - a)) / 255; };
    return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

// What the fax page should show, worked out pixel by pixel the slow way: an
// image of two colours maps the darker one to black; anything else is
// thresholded at middle grey.
QImage expectedBlackAndWhite(const QImage& image)
{
    QList<QRgb> colours;
    // Collecting stops as soon as a third distinct colour turns up, because only the cases of
    // none, one, two or more than two colours matter below.
    for (int y = 0; y < image.height() && colours.size() <= 2; ++y) {
        for (int x = 0; x < image.width() && colours.size() <= 2; ++x) {
            const QRgb c = onWhite(image.pixel(x, y));
            if (!colours.contains(c))
                colours.append(c);
        }
    }
    // Pages of more colours are halftoned (their own tests judge how).
    if (colours.size() > 2)
        return ToFaxBilevel(image).convertToFormat(QImage::Format_RGB32);
    const bool twoColours = colours.size() == 2;
    // With exactly two colours, the one of lower luminance becomes black even when both are light:
    // for the TwoLightGreys page (250 and 200) a threshold at 128 would make everything white.
    // value(0) returns 0 instead of reading past the end when the image has no pixels.
    const QRgb darker =
        twoColours && luminance(colours[1]) < luminance(colours[0]) ? colours[1] : colours.value(0);
    QImage expected(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = onWhite(image.pixel(x, y));
            // A page of a single colour falls back to the threshold; the OnePixel page is black
            // (luminance 0), so it stays black.
            const bool black = twoColours ? c == darker : luminance(c) < 128;
            expected.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return expected;
}

// Values parsed from one TIFF directory of tiffinfo's text; resolution and compression keep the
// tool's wording after the label.
struct TiffInfoPage
{
    QSize size;
    QString resolution;
    QString compression;
    int bitsPerSample = 0;
};

// What Debian's tiffinfo says about the file, one entry per directory.
std::vector<TiffInfoPage> tiffinfo(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("tiffinfo"), {path});
    // If the tool cannot start or times out, the output is empty and the caller sees zero
    // directories.
    process.waitForFinished();
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    std::vector<TiffInfoPage> pages;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Each directory header opens a new entry, and lines before the first header are skipped,
        // so pages.back() is never called on an empty vector.
        if (t.startsWith(QLatin1String("TIFF Directory")))
            pages.emplace_back();
        if (pages.empty())
            continue;
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Image Width: (\\d+) Image Length: (\\d+)")).match(t);
        if (size.hasMatch())
            pages.back().size = QSize(size.captured(1).toInt(), size.captured(2).toInt());
        // Each offset skips the label and the space after it: "Resolution:" is 11 characters, so
        // mid(12) starts at the value; the same holds for 20 after "Compression Scheme:" and 13
        // after "Bits/Sample:".
        if (t.startsWith(QLatin1String("Resolution:")))
            pages.back().resolution = t.mid(12);
        if (t.startsWith(QLatin1String("Compression Scheme:")))
            pages.back().compression = t.mid(20);
        if (t.startsWith(QLatin1String("Bits/Sample:")))
            pages.back().bitsPerSample = t.mid(13).toInt();
    }
    return pages;
}

// Draws diagonal bands in RGB32, dark where (x / 3 + y / 2) % 3 == 0, so pixel (0, 0) is dark. It
// then converts to the requested format, so the same picture is tested as RGB32 and as Grayscale8.
QImage twoColourImage(int width, int height, QImage::Format format, QRgb light, QRgb dark)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x / 3 + y / 2) % 3 == 0 ? dark : light);
    }
    return image.convertToFormat(format);
}

// Puts black at index 0 and flips every bit, so for a pattern whose table is white then black, the
// picture looks the same while each stored bit means the opposite colour.
QImage withInvertedTable(const QImage& mono)
{
    QImage image = mono.copy();
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.invertPixels();
    return image;
}

// Transparent background with opaque black diagonals and faint grey dots in every seventh column.
// After onWhite these become three colours (white, black and grey 199), so expectedBlackAndWhite
// sends this page down its halftone branch.
QImage translucent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((x + y) % 5 == 0)
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
            else if (x % 7 == 0)
                image.setPixel(x, y, qRgba(20, 20, 20, 60)); // faint: stays white
        }
    }
    return image;
}

// One test page: a name for SCOPED_TRACE, the image, and the resolution it is stored with.
struct PageKind
{
    const char* name;
    QImage image;
    int dpiX;
    int dpiY;
};

std::vector<PageKind> pageKinds()
{
    // The table maps index 1 to black, so fill(1) makes the single pixel black.
    QImage onePixel(1, 1, QImage::Format_Mono);
    onePixel.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    onePixel.fill(1);
    // The order matters, because the first test reads index 5 as the Colour page. Widths such as
    // 173, 77 and 131 are not multiples of 8, so 1-bit rows end part way through a byte.
    return {
        {"Bilevel", tifffiles::bilevelPattern(173, 211), 200, 200},
        {"BilevelBlackIsZero", withInvertedTable(tifffiles::bilevelPattern(77, 50)), 300, 300},
        {"TwoColoursRgb",
         twoColourImage(90, 60, QImage::Format_RGB32, qRgb(250, 240, 120), qRgb(30, 30, 160)), 200,
         200},
        {"TwoLightGreys",
         twoColourImage(90, 60, QImage::Format_Grayscale8, qRgb(250, 250, 250),
                        qRgb(200, 200, 200)),
         200, 200},
        {"Grey", tifffiles::greyPattern(120, 80), 200, 200},
        {"Colour", tifffiles::colourPattern(131, 97), 150, 150},
        {"Palette", tifffiles::palettePattern(64, 64), 100, 100},
        {"Translucent", translucent(50, 40), 200, 200},
        {"OnePixel", onePixel, 72, 72},
        {"FaxWidth", tifffiles::bilevelPattern(1728, 2200), 204, 196},
        {"UnequalResolution", tifffiles::colourPattern(204, 98), 204, 98},
    };
}

// Builds one Page per kind, carrying the kind's image and its horizontal and vertical resolution
// in its parameters.
std::vector<Page> pagesOf(const std::vector<PageKind>& kinds)
{
    std::vector<Page> pages;
    for (const PageKind& kind : kinds) {
        PageParameters parameters;
        parameters.dpiX = kind.dpiX;
        parameters.dpiY = kind.dpiY;
        Page page(kind.image, parameters);
        page.setImage(kind.image);
        pages.push_back(page);
    }
    return pages;
}

} // namespace

TEST(FaxImageTest, EveryKindOfPageBecomesOneGroup4Page)
{
    QTemporaryDir dir;
    const std::vector<PageKind> kinds = pageKinds();
    const std::vector<Page> pages = pagesOf(kinds);
    const QString path = dir.filePath(QStringLiteral("fax.tif"));

    const Status written = WriteFaxImage(pages, path);
    ASSERT_TRUE(written.ok()) << written.text().toStdString();

    const Result<std::vector<Page>> read = TiffDocumentReader().read(path);
    ASSERT_TRUE(read.ok()) << read.status().text().toStdString();
    // The reader must find exactly one page per input page, and tiffinfo one directory per input
    // page.
    ASSERT_EQ(read.value().size(), kinds.size());
    const std::vector<TiffInfoPage> info = tiffinfo(path);
    ASSERT_EQ(info.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        const Page& page = read.value()[i];
        // Every page comes back 1-bit and Group 4 whatever its source format, with its resolution
        // unchanged.
        EXPECT_EQ(page.image().format(), QImage::Format_Mono);
        EXPECT_EQ(page.parameters().compression, COMPRESSION_CCITTFAX4);
        EXPECT_EQ(page.parameters().dpiX, kinds[i].dpiX);
        EXPECT_EQ(page.parameters().dpiY, kinds[i].dpiY);
        // Pixels are compared against the reference conversion of the original image, not of the
        // file's own contents.
        EXPECT_TRUE(tifffiles::samePixels(page.image(), expectedBlackAndWhite(kinds[i].image)));

        EXPECT_EQ(info[i].size, kinds[i].image.size());
        EXPECT_EQ(info[i].compression, QStringLiteral("CCITT Group 4"));
        EXPECT_EQ(info[i].bitsPerSample, 1);
        // tiffinfo prints the resolution as "X, Y pixels/inch", for example "204, 98 pixels/inch"
        // for the UnequalResolution page.
        EXPECT_EQ(info[i].resolution,
                  QStringLiteral("%1, %2 pixels/inch").arg(kinds[i].dpiX).arg(kinds[i].dpiY));
    }
    // The pages themselves keep their colours.
    EXPECT_EQ(pages[5].image().format(), QImage::Format_RGB32);
}

TEST(FaxImageTest, PagesCarryTheFaxTags)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tags.tif"));
    // Two blank pages of different sizes, so each directory must carry its own page number and a
    // page count of 2.
    const std::vector<Page> pages = {Page::blank(QSize(40, 30)), Page::blank(QSize(50, 20))};
    ASSERT_TRUE(WriteFaxImage(pages, path).ok());

    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t index = 99;
    do {
        // Most fields start at 9, which none of the expected constants equals, so a missing tag
        // fails its check. Fill order and samples per pixel use the defaulted getter, which gives
        // the TIFF default when the tag is absent.
        uint16_t photometric = 9, fillOrder = 9, samples = 9, unit = 9, number = 0, count = 0;
        uint32_t subfile = 9;
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        TIFFGetField(tiff, TIFFTAG_PAGENUMBER, &number, &count);
        TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfile);
        EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
        EXPECT_EQ(fillOrder, FILLORDER_MSB2LSB);
        EXPECT_EQ(samples, 1);
        EXPECT_EQ(unit, RESUNIT_INCH);
        // index is 99 only on the first directory, which must be page 0; each later directory must
        // be numbered one more than the one before.
        EXPECT_EQ(number, index == 99 ? 0 : index + 1);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(subfile, static_cast<uint32_t>(FILETYPE_PAGE));
        index = number;
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
}

TEST(FaxImageTest, OutputResolutionResamplesEveryPageToItsPhysicalSize)
{
    const QImage letterBox = tifffiles::bilevelPattern(204, 98); // one inch square at 204 x 98
    std::vector<Page> pages = {Page(tifffiles::bilevelPattern(100, 150), {}), Page(letterBox, {}),
                               Page(tifffiles::colourPattern(60, 60), {})};
    pages[0].parameters().dpiX = pages[0].parameters().dpiY = 200;
    pages[1].parameters().dpiX = 204;
    pages[1].parameters().dpiY = 98;
    pages[2].parameters().dpiX = pages[2].parameters().dpiY = 300;

    std::vector<Page> kept = pages;
    // With the first option false, only the marks change: page 1 keeps its 204 x 98 pixels and its
    // 204 x 98 dpi, while the pages become Group 4 with 1 bit per sample.
    ApplyFaxImageParameters(kept, FaxImageOptions{false, 300});
    EXPECT_EQ(kept[1].image().size(), QSize(204, 98));
    EXPECT_EQ(kept[1].parameters().dpiX, 204);
    EXPECT_EQ(kept[1].parameters().dpiY, 98);
    EXPECT_EQ(kept[0].parameters().compression, PageParameters::kCompressionCcittG4);
    EXPECT_EQ(kept[2].parameters().bitsPerSample, 1);

    ApplyFaxImageParameters(pages, FaxImageOptions{true, 300});
    // Each side scales by 300 / dpi. Page 0 goes from 100 x 150 at 200 dpi to 150 x 225. Page 1
    // goes from 204 x 98 at 204 x 98 dpi to 300 x 300, one inch square. Page 2, already at 300
    // dpi, keeps 60 x 60.
    EXPECT_EQ(pages[0].image().size(), QSize(150, 225));
    EXPECT_EQ(pages[1].image().size(), QSize(300, 300));
    EXPECT_EQ(pages[2].image().size(), QSize(60, 60));
    for (const Page& page : pages) {
        EXPECT_EQ(page.parameters().dpiX, 300);
        EXPECT_EQ(page.parameters().dpiY, 300);
    }
    // Resampling keeps the format: the 1-bit page stays Mono and the colour page stays RGB32.
    EXPECT_EQ(pages[0].image().format(), QImage::Format_Mono);
    EXPECT_EQ(pages[2].image().format(), QImage::Format_RGB32);

    // The frame of the 1-bit page survives the enlargement.
    EXPECT_EQ(qGray(pages[0].image().pixel(0, 100)), 0);
    // x = 149 is the last column of the result, which is 150 pixels wide.
    EXPECT_EQ(qGray(pages[0].image().pixel(149, 100)), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("resampled.tif"));
    ASSERT_TRUE(WriteFaxImage(pages, path).ok());
    const std::vector<TiffInfoPage> info = tiffinfo(path);
    // tiffinfo must report the resampled size and the common resolution for the written file.
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[1].size, QSize(300, 300));
    EXPECT_EQ(info[1].resolution, QStringLiteral("300, 300 pixels/inch"));
}

// A picture claiming 1 dpi would become 300 times larger in each direction;
// it keeps its pixels and its resolution instead.
TEST(FaxImageTest, AbsurdResolutionIsNotBlownUp)
{
    // At 1 dpi the page would grow to 3000 * 300 = 900000 pixels on each side. It must keep 3000 x
    // 3000 and 1 dpi, yet still be marked Group 4.
    std::vector<Page> pages = {Page(tifffiles::colourPattern(3000, 3000), {})};
    pages[0].parameters().dpiX = pages[0].parameters().dpiY = 1;
    ApplyFaxImageParameters(pages, FaxImageOptions{true, 300});
    EXPECT_EQ(pages[0].image().size(), QSize(3000, 3000));
    EXPECT_EQ(pages[0].parameters().dpiX, 1);
    EXPECT_EQ(pages[0].parameters().compression, PageParameters::kCompressionCcittG4);
}

// A hairline on a 300 dpi page stays a line when the page goes to 200 dpi.
TEST(FaxImageTest, ReductionKeepsHairlines)
{
    // One vertical line at x = 151 and one horizontal line at y = 76 on white. At 300 to 200 dpi
    // each output pixel covers 1.5 input pixels, so the lines land near 151 * 2 / 3 ≈ 100.7 and 76
    // * 2 / 3 ≈ 50.7.
    QImage image(300, 300, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int y = 0; y < 300; ++y)
        image.setPixel(151, y, 1);
    for (int x = 0; x < 300; ++x)
        image.setPixel(x, 76, 1);
    std::vector<Page> pages = {Page(image, {})};
    pages[0].parameters().dpiX = pages[0].parameters().dpiY = 300;

    ApplyFaxImageParameters(pages, FaxImageOptions{true, 200});

    const QImage& reduced = pages[0].image();
    ASSERT_EQ(reduced.size(), QSize(200, 200));
    int rowsWithInk = 0;
    int columnsWithInk = 0;
    int blackPixels = 0;
    // For each i, rowInk looks for black at x 95 to 106 in row i (the vertical line), and
    // columnInk looks for black at y 45 to 56 in column i (the horizontal line); both must be
    // found in all 200 rows and columns.
    for (int i = 0; i < 200; ++i) {
        bool rowInk = false;
        bool columnInk = false;
        for (int j = 95; j < 107; ++j)
            rowInk = rowInk || qGray(reduced.pixel(j, i)) == 0;
        for (int j = 45; j < 57; ++j)
            columnInk = columnInk || qGray(reduced.pixel(i, j)) == 0;
        rowsWithInk += rowInk ? 1 : 0;
        columnsWithInk += columnInk ? 1 : 0;
        for (int j = 0; j < 200; ++j)
            blackPixels += qGray(reduced.pixel(j, i)) == 0 ? 1 : 0;
    }
    EXPECT_EQ(rowsWithInk, 200);
    EXPECT_EQ(columnsWithInk, 200);
    // Lines, not smudges: about two lines of at most two pixels each.
    EXPECT_LE(blackPixels, 2 * 2 * 200);
}

TEST(FaxImageTest, PageListIsUpdatedAndAnnounced)
{
    PageList list;
    list.append(Page(tifffiles::colourPattern(20, 20), {}));
    int changed = 0;
    // Counts pageChanged emissions; there must be one for the single page.
    QObject::connect(&list, &PageList::pageChanged, [&changed](int) { ++changed; });
    ApplyFaxImageParameters(list, FaxImageOptions{true, 400});
    EXPECT_EQ(changed, 1);
    // The 20 x 20 page with default parameters doubles to 40 x 40 at 400 dpi and keeps its format.
    EXPECT_EQ(list.page(0).image().size(), QSize(40, 40));
    EXPECT_EQ(list.page(0).image().format(), QImage::Format_RGB32);

    QTemporaryDir dir;
    // WriteFaxImage also accepts the PageList directly.
    EXPECT_TRUE(WriteFaxImage(list, dir.filePath(QStringLiteral("list.tif"))).ok());
}

TEST(FaxImageTest, ReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.tif"));
    // The old content is not a TIFF, so reading the result back as one page shows it was replaced,
    // and the folder listing shows that no other file was left behind.
    testfiles::write(path, QByteArray("an older fax image"));
    ASSERT_TRUE(WriteFaxImage({Page::blank(QSize(10, 10))}, path).ok());
    const Result<std::vector<Page>> read = TiffDocumentReader().read(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().size(), 1u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.tif")});
}

TEST(FaxImageTest, NewFileIsTheOwnersAloneAReplacedOneKeepsItsMode)
{
    // Fax images lie in the shared temporary folder and carry the user's
    // documents.
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("new.tif"));
    ASSERT_TRUE(WriteFaxImage({Page::blank(QSize(10, 10))}, fresh).ok());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // A fresh file must have no group or other permission bits at all.
    EXPECT_EQ(QFileInfo(fresh).permissions() & others, QFile::Permissions());

    const QString shared = dir.filePath(QStringLiteral("shared.tif"));
    testfiles::write(shared, QByteArray("an older fax image"));
    // The replaced file had owner read and write plus group read; group read must still be set
    // after the write.
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(WriteFaxImage({Page::blank(QSize(10, 10))}, shared).ok());
    EXPECT_TRUE(QFileInfo(shared).permissions() & QFile::ReadGroup);
}

namespace {

// One way to make the target impossible to write, with the name used for the test instance.
struct ImpossibleTarget
{
    const char* name;
    // Prepares the folder and returns the target path.
    QString (*prepare)(const QString& folder);
};

// The parent path is a regular file, so nothing can be created under it.
QString folderIsAFile(const QString& folder)
{
    testfiles::write(folder + QStringLiteral("/plain"), QByteArray("not a folder"));
    return folder + QStringLiteral("/plain/fax.tif");
}

// The target name is a folder holding another folder, so it can be neither opened as a file nor
// replaced.
QString targetIsAFolder(const QString& folder)
{
    QDir(folder).mkpath(QStringLiteral("fax.tif/inner"));
    return folder + QStringLiteral("/fax.tif");
}

// Nothing is created; three folder levels above the target do not exist.
QString folderMissing(const QString& folder)
{
    return folder + QStringLiteral("/no/such/folder/fax.tif");
}

class ImpossibleTargetTest : public ::testing::TestWithParam<ImpossibleTarget>
{
};

} // namespace

TEST_P(ImpossibleTargetTest, FailsNamingTheFileAndLeavesEverythingAsItWas)
{
    QTemporaryDir dir;
    // The listing is taken after prepare, so the comparison below sees only what the write adds or
    // removes.
    const QString path = GetParam().prepare(dir.path());
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Status written = WriteFaxImage({Page::blank(QSize(10, 10))}, path);

    ASSERT_FALSE(written.ok());
    // The message must name the target in native separators, and the folder must hold the same
    // entries as before, so no temporary or partial file remains.
    EXPECT_TRUE(written.text().contains(QDir::toNativeSeparators(path)))
        << written.text().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// The last argument names each instance after its param's name, for example
// Targets/ImpossibleTargetTest.FailsNamingTheFileAndLeavesEverythingAsItWas/FolderIsAFile.
INSTANTIATE_TEST_SUITE_P(Targets, ImpossibleTargetTest,
                         ::testing::Values(ImpossibleTarget{"FolderIsAFile", folderIsAFile},
                                           ImpossibleTarget{"TargetIsAFolder", targetIsAFolder},
                                           ImpossibleTarget{"FolderMissing", folderMissing}),
                         [](const ::testing::TestParamInfo<ImpossibleTarget>& info) {
                             return info.param.name;
                         });

// A file size limit stops the write half way, as a full disk would; even root
// cannot write past it. The earlier file must survive whole, and no partial
// file may stay behind.
TEST(FaxImageTest, WriteCutShortLeavesTheOldFileUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fax.tif"));
    // Written before the limit is set; at 32 bytes it is well under it.
    const QByteArray old("the fax image of an earlier send");
    testfiles::write(path, old);
    std::vector<Page> pages;
    // Four 800 x 600 colour pages make the output run well past the 4096-byte limit.
    for (int i = 0; i < 4; ++i)
        pages.push_back(Page(tifffiles::colourPattern(800, 600), {}));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved value can be put back afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status written = WriteFaxImage(pages, path);
    // The limit and the handler are restored before any assertion, so a failed ASSERT, which
    // returns early, cannot leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.text().contains(QDir::toNativeSeparators(path)))
        << written.text().toStdString();
    EXPECT_EQ(testfiles::read(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("fax.tif")});
}

TEST(FaxImageTest, EmptyDocumentIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.tif"));
    // An empty page vector must fail and must not create the file.
    EXPECT_FALSE(WriteFaxImage(std::vector<Page>{}, path).ok());
    EXPECT_FALSE(QFileInfo::exists(path));
}
