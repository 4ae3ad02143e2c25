// A Group 4 page read from a file goes into the fax image with its strips as
// they were stored, as long as nothing changed it; everything else is encoded
// from its pixels. Pages kept as strips decode on first use.
#include "codec/core/TiffHandle.h"
#include "document/core/TiffDocumentReader.h"
#include "fax/core/FaxImage.h"
#include "page/core/PageList.h"
#include "tests/support/TiffFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using tifffiles::samePixels;
using tifffiles::TiffPage;

namespace {

constexpr int kWidth = 1728;
constexpr int kHeight = 400;

// The strips of one directory as stored in the file.
struct StoredPage
{
    uint32_t rowsPerStrip = 0;
    std::vector<QByteArray> strips;
};

// Walks every directory in file order and copies each strip's stored bytes without decoding them,
// so two files can be compared strip for strip. A file that fails to open gives an empty vector,
// which the callers' size assertions then reject.
std::vector<StoredPage> storedPages(const QString& path)
{
    std::vector<StoredPage> pages;
    const TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tiff)
        return pages;
    do {
        StoredPage page;
        // The defaulted getter also fills in a value for a file that lacks the tag.
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &page.rowsPerStrip);
        for (uint32_t s = 0; s < TIFFNumberOfStrips(tiff.get()); ++s) {
            // The buffer is sized to the stored byte count of strip s, so it holds the compressed
            // bytes exactly as they sit in the file.
            const tmsize_t size = TIFFRawStripSize(tiff.get(), s);
            QByteArray data(static_cast<qsizetype>(size), '\0');
            TIFFReadRawStrip(tiff.get(), s, data.data(), size);
            page.strips.push_back(data);
        }
        pages.push_back(page);
    } while (TIFFReadDirectory(tiff.get()) == 1);
    return pages;
}

// A Group 4 page stored as one strip of all its rows, the layout that the OneStrip case below
// shows passing through unchanged.
TiffPage g4Page(const QImage& image)
{
    TiffPage page;
    page.image = image;
    page.compression = COMPRESSION_CCITTFAX4;
    page.rowsPerStrip = static_cast<uint32_t>(image.height());
    return page;
}

// A failed read is recorded as a non-fatal expectation and gives an empty vector, so the caller's
// size assertion ends the test. The tests below pass {false} to get pages that decode only on
// first use.
std::vector<Page> readAll(const QString& path, TiffDocumentReader::ReadOptions options = {})
{
    Result<std::vector<Page>> read = TiffDocumentReader(options).read(path);
    EXPECT_TRUE(read.ok()) << read.status().text().toStdString();
    return read.ok() ? std::move(read).value() : std::vector<Page>();
}

// Applies the default fax image settings and writes the pages.
void writeFaxImageOrFail(std::vector<Page> pages, const QString& path,
                         const FaxImageOptions& options = {})
{
    // The options are applied to this by-value copy, so the caller's pages keep their parameters
    // and strips.
    ApplyFaxImageParameters(pages, options);
    const Status written = WriteFaxImage(pages, path);
    // An ASSERT in a void helper returns only from the helper, so a failed write is reported and
    // the calling test still goes on.
    ASSERT_TRUE(written.ok()) << written.text().toStdString();
}

class FaxImagePassThroughTest : public ::testing::Test
{
protected:
    // Paths lie inside the fixture's temporary folder, which goes away with the fixture.
    QString file(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
};

// Two pages of different shapes (1728×400 and 864×800) show that every directory passes through,
// not just the first. Both rowsPerStrip and each strip's bytes must match the input.
TEST_F(FaxImagePassThroughTest, UnchangedG4PagesKeepTheirStripsAndPixels)
{
    const std::vector<QImage> images = {tifffiles::bilevelPattern(kWidth, kHeight),
                                        tifffiles::bilevelPattern(kWidth / 2, kHeight * 2)};
    ASSERT_TRUE(tifffiles::writeTiff(file("in.tif"), {g4Page(images[0]), g4Page(images[1])}));

    const std::vector<Page> pages = readAll(file("in.tif"));
    ASSERT_EQ(pages.size(), 2u);
    // Keeping the encoded strips on read is what makes the later pass-through possible.
    EXPECT_NE(pages[0].encodedStrips(), nullptr);
    writeFaxImageOrFail(pages, file("out.tif"));

    const std::vector<StoredPage> in = storedPages(file("in.tif"));
    const std::vector<StoredPage> out = storedPages(file("out.tif"));
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].rowsPerStrip, in[i].rowsPerStrip);
        EXPECT_EQ(out[i].strips, in[i].strips) << "page " << i + 1;
    }
    const std::vector<Page> back = readAll(file("out.tif"));
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_TRUE(samePixels(back[i].image(), images[i])) << "page " << i + 1;
}

struct StorageCase
{
    const char* name;
    bool minIsBlack;
    uint16_t fillOrder;
    uint32_t rowsPerStrip;
    // Whether the page keeps the strips it was read from.
    bool keepsStrips;
    // Whether they go into the fax image as they are: only a page of one
    // strip does, since fax servers want every page as a single strip.
    bool passesThrough;
};

class G4StorageTest : public FaxImagePassThroughTest,
                      public ::testing::WithParamInterface<StorageCase>
{
};

// Each case varies one storage detail of the same 1728×400 pattern. Whether the strips are kept on
// read and whether they reach the output are checked separately, and the pixels must survive
// either way.
TEST_P(G4StorageTest, PassesStripsThroughOnlyWhereTheyFitAndKeepsEveryPixel)
{
    const StorageCase& c = GetParam();
    const QImage image = tifffiles::bilevelPattern(kWidth, kHeight);
    TiffPage page = g4Page(image);
    page.minIsBlack = c.minIsBlack;
    page.fillOrder = c.fillOrder;
    page.rowsPerStrip = c.rowsPerStrip;
    ASSERT_TRUE(tifffiles::writeTiff(file("in.tif"), {page}));

    const std::vector<Page> pages = readAll(file("in.tif"));
    ASSERT_EQ(pages.size(), 1u);
    // MinIsBlack and reversed bit order are not kept as strips. Several-strip pages with the usual
    // bit order are kept, yet still re-encoded when written.
    EXPECT_EQ(pages[0].encodedStrips() != nullptr, c.keepsStrips);
    EXPECT_TRUE(samePixels(pages[0].image(), image));
    writeFaxImageOrFail(pages, file("out.tif"));

    const std::vector<StoredPage> out = storedPages(file("out.tif"));
    ASSERT_EQ(out.size(), 1u);
    if (c.passesThrough) {
        const std::vector<StoredPage> in = storedPages(file("in.tif"));
        // For OneStrip, rowsPerStrip is kHeight = 400, so the single input strip must reappear
        // byte for byte.
        EXPECT_EQ(out[0].rowsPerStrip, c.rowsPerStrip);
        EXPECT_EQ(out[0].strips, in[0].strips);
    } else {
        // Encoded afresh: one strip, 0 = white, usual bit order.
        EXPECT_EQ(out[0].strips.size(), 1u);
        // For example, ManyStrips stores 400 rows at 64 per strip as 7 strips, and the output
        // holds 1 strip of 400 rows.
        EXPECT_EQ(out[0].rowsPerStrip, static_cast<uint32_t>(kHeight));
    }
    const std::vector<Page> back = readAll(file("out.tif"));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(samePixels(back[0].image(), image));
}

// OddLastStrip stores 150 rows per strip, giving strips of 150, 150 and 100 rows.
INSTANTIATE_TEST_SUITE_P(
    Storage, G4StorageTest,
    ::testing::Values(StorageCase{"OneStrip", false, FILLORDER_MSB2LSB, kHeight, true, true},
                      StorageCase{"ManyStrips", false, FILLORDER_MSB2LSB, 64, true, false},
                      StorageCase{"RowPerStrip", false, FILLORDER_MSB2LSB, 1, true, false},
                      StorageCase{"OddLastStrip", false, FILLORDER_MSB2LSB, 150, true, false},
                      StorageCase{"MinIsBlack", true, FILLORDER_MSB2LSB, kHeight, false, false},
                      StorageCase{"ReversedBits", false, FILLORDER_LSB2MSB, 64, false, false}),
    [](const ::testing::TestParamInfo<StorageCase>& info) { return info.param.name; });

// Four identical pages: the image of page 1 is replaced in place, page 2 is replaced whole, page 3
// only gets new parameters, and page 4 is left alone.
TEST_F(FaxImagePassThroughTest, EditedPagesAreEncodedFromWhatTheyShow)
{
    const QImage original = tifffiles::bilevelPattern(kWidth, kHeight);
    ASSERT_TRUE(tifffiles::writeTiff(
        file("in.tif"), {g4Page(original), g4Page(original), g4Page(original), g4Page(original)}));
    PageList list;
    list.reset(readAll(file("in.tif")));
    ASSERT_EQ(list.count(), 4);

    QImage edited = original.copy();
    edited.invertPixels();
    list.replaceImage(0, edited);
    list.replace(1, Page(edited, list.page(1).parameters()));
    PageParameters relabelled = list.page(2).parameters();
    // Halving dpiY changes only the label, not the pixels, yet this alone must drop the kept
    // strips.
    relabelled.dpiY = relabelled.dpiX / 2;
    list.setParameters(2, relabelled);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.page(i).encodedStrips(), nullptr) << "page " << i + 1;
    EXPECT_NE(list.page(3).encodedStrips(), nullptr);

    ApplyFaxImageParameters(list, {});
    ASSERT_TRUE(WriteFaxImage(list, file("out.tif")).ok());
    const std::vector<StoredPage> in = storedPages(file("in.tif"));
    const std::vector<StoredPage> out = storedPages(file("out.tif"));
    ASSERT_EQ(out.size(), 4u);
    // Page 3 is checked below by its pixels and its dpiY rather than by its strips.
    EXPECT_NE(out[0].strips, in[0].strips);
    EXPECT_NE(out[1].strips, in[1].strips);
    // Only the untouched page may carry the input's bytes.
    EXPECT_EQ(out[3].strips, in[3].strips);

    const std::vector<Page> back = readAll(file("out.tif"));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_TRUE(samePixels(back[0].image(), edited));
    EXPECT_TRUE(samePixels(back[1].image(), edited));
    EXPECT_TRUE(samePixels(back[2].image(), original));
    EXPECT_EQ(back[2].parameters().dpiY, relabelled.dpiY);
    EXPECT_TRUE(samePixels(back[3].image(), original));
}

// The options {true, 100} ask for a 100 dpi output. From the 200 dpi input this halves both sides:
// 1728×400 becomes 864×200.
TEST_F(FaxImagePassThroughTest, AnOutputResolutionResamplesInsteadOfPassingThrough)
{
    const QImage image = tifffiles::bilevelPattern(kWidth, kHeight);
    ASSERT_TRUE(tifffiles::writeTiff(file("in.tif"), {g4Page(image)})); // 200 dpi

    std::vector<Page> pages = readAll(file("in.tif"));
    ApplyFaxImageParameters(pages, {true, 100});
    ASSERT_EQ(pages.size(), 1u);
    // Resampling drops the kept strips during ApplyFaxImageParameters, before anything is written.
    EXPECT_EQ(pages[0].encodedStrips(), nullptr);
    ASSERT_TRUE(WriteFaxImage(pages, file("out.tif")).ok());

    const std::vector<Page> back = readAll(file("out.tif"));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].width(), kWidth / 2);
    EXPECT_EQ(back[0].height(), kHeight / 2);
    EXPECT_EQ(back[0].parameters().dpiX, 100);
}

// Each of eight threads reads the image of its own copy of one undecoded page. All of them must
// see the same pixels in one shared buffer.
TEST_F(FaxImagePassThroughTest, PagesDecodedOnFirstUseGiveTheSamePixelsToEveryThread)
{
    const QImage image = tifffiles::bilevelPattern(kWidth, kHeight);
    ASSERT_TRUE(tifffiles::writeTiff(file("in.tif"), {g4Page(image)}));
    const std::vector<Page> pages = readAll(file("in.tif"), {false});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width(), kWidth);
    EXPECT_EQ(pages[0].height(), kHeight);

    constexpr int kThreads = 8;
    std::vector<QImage> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Every thread its own copy: copies share one decode.
        threads.emplace_back(
            [copy = pages[0], &seen, t] { seen[static_cast<size_t>(t)] = copy.image(); });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const QImage& pixels : seen) {
        EXPECT_TRUE(samePixels(pixels, image));
        // Equal buffer addresses show that the copies share a single decoded image rather than
        // each decoding its own.
        EXPECT_EQ(pixels.constBits(), seen.front().constBits()); // decoded once
    }
}

// Overwrites the middle of the first strip of the file's first page.
bool damageFirstStrip(const QString& path)
{
    uint64_t offset = 0;
    uint64_t size = 0;
    {
        // The handle lives in its own block, so the file is closed before it is reopened for
        // writing.
        const TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
        uint64_t* offsets = nullptr;
        uint64_t* sizes = nullptr;
        if (!tiff || TIFFGetField(tiff.get(), TIFFTAG_STRIPOFFSETS, &offsets) != 1 ||
            TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &sizes) != 1)
            return false;
        offset = offsets[0];
        size = sizes[0];
    }
    QFile file(path);
    // The noise starts a quarter of the way into the strip and covers half its length: a 1000-byte
    // strip has bytes 250 to 749 overwritten.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(static_cast<qint64>(offset + size / 4)))
        return false;
    QByteArray noise(static_cast<qsizetype>(size / 2), '\0');
    // The pattern depends only on i, so the damage is the same on every run.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>(0x5a ^ (i * 31));
    return file.write(noise) == noise.size();
}

TEST_F(FaxImagePassThroughTest, ADamagedStripIsRefusedNamingTheFile)
{
    const QImage image = tifffiles::bilevelPattern(kWidth, kHeight);
    ASSERT_TRUE(tifffiles::writeTiff(file("damaged.tif"), {g4Page(image), g4Page(image)}));
    ASSERT_TRUE(damageFirstStrip(file("damaged.tif")));

    // The default read decodes at once, so the damage fails the whole read, and the message names
    // the file.
    const Result<std::vector<Page>> read = TiffDocumentReader().read(file("damaged.tif"));
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.status().text().contains(QStringLiteral("damaged.tif")));

    // Read without decoding, the damage shows when the pixels are wanted and
    // when the page would go into a fax image.
    const Result<std::vector<Page>> lazy = TiffDocumentReader({false}).read(file("damaged.tif"));
    ASSERT_TRUE(lazy.ok());
    ASSERT_EQ(lazy.value().size(), 2u);
    EXPECT_FALSE(lazy.value()[0].decode().ok());
    EXPECT_TRUE(lazy.value()[0].image().isNull());
    std::vector<Page> pages = lazy.value();
    // The output resolution forces a resample, which needs the pixels, so the write meets the
    // damaged strip.
    ApplyFaxImageParameters(pages, {true, 100});
    const Status written = WriteFaxImage(pages, file("out.tif"));
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.text().contains(QStringLiteral("out.tif")));
    EXPECT_TRUE(written.text().contains(QStringLiteral("page 1")));
    // A failed write leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(file("out.tif")));
}

// A one-strip Group 4 page whose strip is the given data, whatever it holds.
bool writeRawG4Page(const QString& path, int width, int height, QByteArray strip)
{
    // The strip is written raw, so libtiff stores the bytes without checking that they decode to
    // the stated size.
    const TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    return tiff && TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
           TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
           TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1) &&
           TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) &&
           TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
           TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height)) &&
           TIFFWriteRawStrip(tiff.get(), 0, strip.data(), strip.size()) >= 0 &&
           TIFFWriteDirectory(tiff.get());
}

// A strip cut to half its length still reads, with the missing rows white. Since it is not sound,
// it must be re-encoded from the pixels the page shows instead of being passed through.
TEST_F(FaxImagePassThroughTest, AStripCutShortIsEncodedAfreshFromWhatThePageShows)
{
    const QImage image = tifffiles::bilevelPattern(kWidth, kHeight);
    ASSERT_TRUE(tifffiles::writeTiff(file("whole.tif"), {g4Page(image)}));
    const QByteArray whole = storedPages(file("whole.tif")).at(0).strips.at(0);
    // libtiff only warns about rows that end early and leaves the rest white.
    ASSERT_TRUE(writeRawG4Page(file("cut.tif"), kWidth, kHeight, whole.left(whole.size() / 2)));

    const std::vector<Page> pages = readAll(file("cut.tif"));
    ASSERT_EQ(pages.size(), 1u);
    const QImage shown = pages[0].image();
    writeFaxImageOrFail(pages, file("out.tif"));

    // Different strips show that the cut strip, though a single Group 4 strip, was not copied
    // through.
    EXPECT_NE(storedPages(file("out.tif")).at(0).strips, storedPages(file("cut.tif")).at(0).strips);
    const std::vector<Page> back = readAll(file("out.tif"));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(samePixels(back[0].image(), shown));
    // The re-read output's kept strips must now pass the soundness check that the cut strip
    // failed.
    EXPECT_TRUE(back[0].encodedStripsAreSound());
}

} // namespace
