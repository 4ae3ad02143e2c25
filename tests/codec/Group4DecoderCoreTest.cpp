// The strict Group 4 decoder against the TIFF library's: on sound data of
// every kind of row it gives the library's pixels, and on damaged data it
// either refuses or agrees with the library, which then reports no flaw -
// so that strips it accepts may be sent as they are without decoding them.
#include "codec/core/Group4Decoder.h"
#include "codec/core/Group4Layout.h"
#include "codec/core/TiffHandle.h"
#include "codec/core/TiffMessageCapture.h"
#include "fax/core/G4PageEncoder.h"
#include "page/core/EncodedStrips.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

QImage blankPage(int width, int height)
{
    QImage page(width, height, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    return page;
}

// Rows of random runs 1 to longestRun long; repeated rows now and then, as
// text and rules have them.
QImage randomPage(int width, int height, int longestRun, unsigned randomStart)
{
    QImage page = blankPage(width, height);
    std::mt19937 random(randomStart);
    for (int y = 0; y < height; ++y) {
        if (y > 0 && random() % 3 == 0) {
            std::memcpy(page.scanLine(y), page.constScanLine(y - 1),
                        static_cast<size_t>(page.bytesPerLine()));
            continue;
        }
        bool black = random() % 2 == 0;
        for (int x = 0; x < width;) {
            const int run = 1 + static_cast<int>(random() % static_cast<unsigned>(longestRun));
            for (int end = std::min(width, x + run); x < end; ++x) {
                if (black)
                    page.setPixel(x, y, 1);
            }
            black = !black;
        }
    }
    return page;
}

// A page with a few lines of "text": short black runs on rows of white.
QImage textPage()
{
    QImage page = blankPage(1728, 300);
    std::mt19937 random(5);
    for (int line = 0; line < 6; ++line) {
        for (int y = 20 + 45 * line; y < 20 + 45 * line + 25; ++y) {
            for (int x = 60; x < 1650; x += 6 + static_cast<int>(random() % 9)) {
                if (random() % 4 != 0)
                    page.setPixel(x, y, 1);
            }
        }
    }
    return page;
}

// The page coded in strips of rowsPerStrip rows, each on its own, as a TIFF
// file keeps them.
std::vector<QByteArray> codedStrips(const QImage& page, int rowsPerStrip)
{
    std::vector<QByteArray> strips;
    for (int y = 0; y < page.height(); y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, page.height() - y);
        strips.push_back(G4PageEncoder::encode(page.copy(0, y, page.width(), rows)).value());
    }
    return strips;
}

struct LibraryVerdict
{
    QImage page;
    bool errors = false;
    bool warnings = false;
};

// The strips in a TIFF page of their own, decoded by the library.
LibraryVerdict libraryDecoding(const std::vector<QByteArray>& strips, QSize size, int rowsPerStrip,
                               const QString& path)
{
    {
        const TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
        if (!tiff || !SetGroup4Layout(tiff.get(), static_cast<uint32_t>(size.width()),
                                      static_cast<uint32_t>(size.height()),
                                      static_cast<uint32_t>(rowsPerStrip)))
            return {{}, true, false};
        for (size_t s = 0; s < strips.size(); ++s)
            TIFFWriteRawStrip(tiff.get(), static_cast<uint32_t>(s),
                              const_cast<char*>(strips[s].constData()), strips[s].size());
        TIFFWriteDirectory(tiff.get());
    }
    TiffMessageCapture capture;
    const TiffHandle tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "r", capture.options()));
    LibraryVerdict verdict;
    verdict.page = blankPage(size.width(), size.height());
    for (int y = 0; y < size.height() && tiff; ++y) {
        if (TIFFReadScanline(tiff.get(), verdict.page.scanLine(y), static_cast<uint32_t>(y)) < 0)
            break;
    }
    verdict.errors = !tiff || capture.hasErrors();
    verdict.warnings = !capture.warnings().isEmpty();
    return verdict;
}

QImage strictDecoding(const std::vector<QByteArray>& strips, QSize size, int rowsPerStrip)
{
    QImage page = blankPage(size.width(), size.height());
    Group4Decoder decoder(size.width());
    int y = 0;
    for (const QByteArray& strip : strips) {
        const int rows = std::min(rowsPerStrip, size.height() - y);
        const bool accepted = decoder.decode(strip, rows, [&](const int* changes, int count) {
            FillRowFromChanges(page.scanLine(y++), size.width(), changes, count);
        });
        if (!accepted)
            return {};
    }
    return page;
}

} // namespace

TEST(Group4DecoderTest, DecodesEveryKindOfRowAsTheLibraryDoes)
{
    struct Case
    {
        const char* name;
        QImage page;
        int rowsPerStrip;
    };
    const Case cases[] = {
        {"white page", blankPage(1728, 40), 40},
        {"black page",
         [] {
             QImage page = blankPage(1728, 20);
             page.fill(1);
             return page;
         }(),
         20},
        {"one pixel wide", randomPage(1, 30, 2, 1), 30},
        {"halftone grain", randomPage(1003, 25, 3, 2), 25},
        {"single pixels", randomPage(130, 20, 1, 3), 20},
        {"runs past the longest make-up", randomPage(9000, 6, 6000, 4), 6},
        {"width ends inside a word", randomPage(67, 40, 9, 5), 40},
        {"text in one strip", textPage(), 300},
        {"text in strips of 7 rows", textPage(), 7},
        {"text a row a strip", textPage(), 1},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.tif"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QByteArray> strips = codedStrips(c.page, c.rowsPerStrip);
        const LibraryVerdict library = libraryDecoding(strips, c.page.size(), c.rowsPerStrip, path);
        ASSERT_FALSE(library.errors || library.warnings);
        ASSERT_EQ(library.page, c.page);

        EXPECT_EQ(strictDecoding(strips, c.page.size(), c.rowsPerStrip), c.page);
        const EncodedStrips kept(c.page.width(), c.page.height(), c.rowsPerStrip, strips);
        EXPECT_TRUE(kept.isCodedCleanly());
        bool warned = true;
        const Result<QImage> decoded = kept.decode(&warned);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.value(), c.page);
        EXPECT_FALSE(warned);
    }
}

// Data that is sound but for its end: what follows the last row decides.
TEST(Group4DecoderTest, TakesOnlyTheMarkAndZeroBitsAfterTheLastRow)
{
    const QImage page = textPage();
    const QByteArray sound = codedStrips(page, page.height()).front();
    // Our coder ends with the mark (24 bits) padded to a byte.
    ASSERT_GE(sound.size(), 3);
    struct Case
    {
        const char* name;
        QByteArray data;
        bool accepted;
    };
    const Case cases[] = {
        {"as coded", sound, true},
        {"zero bytes after", sound + QByteArray(16, '\0'), true},
        {"another byte after", sound + QByteArray(1, '\x80'), false},
        {"cut short", sound.left(sound.size() - 4), false},
        {"nothing", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Group4Decoder decoder(page.width());
        EXPECT_EQ(decoder.decode(c.data, page.height()), c.accepted);
    }
    // A white row is one vertical-mode code, a single 1 bit: eight rows are
    // one byte, and that byte alone (without the mark) is sound data.
    Group4Decoder white(1728);
    EXPECT_TRUE(white.decode(QByteArray(1, '\xff'), 8));
    EXPECT_FALSE(white.decode(QByteArray(1, '\xff'), 9));
    EXPECT_FALSE(white.decode(QByteArray(1, '\xff'), 7));
}

// Damage of every sort, at random: wherever the strict decoder accepts the
// data the library decodes the same pixels without a word, and the kept
// page's decoding is the library's wherever it refuses.
TEST(Group4DecoderTest, DamagedDataIsRefusedOrDecodedAsTheLibraryDoes)
{
    const QImage page = textPage();
    constexpr int kRowsPerStrip = 64;
    const std::vector<QByteArray> sound = codedStrips(page, kRowsPerStrip);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.tif"));
    std::mt19937 random(17);
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<QByteArray> strips = sound;
        QByteArray& strip = strips[random() % strips.size()];
        const auto at = static_cast<qsizetype>(random() % static_cast<unsigned>(strip.size()));
        switch (round % 4) {
        case 0: // a bit flipped
            strip[at] = static_cast<char>(strip[at] ^ (1 << (random() % 8)));
            break;
        case 1: // cut short
            strip.truncate(at);
            break;
        case 2: // a byte put in
            strip.insert(at, static_cast<char>(random()));
            break;
        default: // a byte changed
            strip[at] = static_cast<char>(random());
            break;
        }
        SCOPED_TRACE(round);
        const QImage strict = strictDecoding(strips, page.size(), kRowsPerStrip);
        const LibraryVerdict library = libraryDecoding(strips, page.size(), kRowsPerStrip, path);
        const EncodedStrips kept(page.width(), page.height(), kRowsPerStrip, strips);
        EXPECT_EQ(kept.isCodedCleanly(), !strict.isNull());
        bool warned = false;
        const Result<QImage> decoded = kept.decode(&warned);
        if (!strict.isNull()) {
            ++accepted;
            EXPECT_FALSE(library.errors);
            EXPECT_FALSE(library.warnings);
            EXPECT_EQ(library.page, strict);
            ASSERT_TRUE(decoded.ok());
            EXPECT_EQ(decoded.value(), strict);
            EXPECT_FALSE(warned);
        } else {
            ++refused;
            EXPECT_EQ(decoded.ok(), !library.errors);
            if (decoded.ok()) {
                EXPECT_EQ(decoded.value(), library.page);
                EXPECT_EQ(warned, library.warnings);
            }
        }
    }
    // Both ways were taken.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}
