// Pages kept encoded in memory: packed pages give back exactly their pixels,
// the cache of decoded pages keeps to its budget, and a document whose pages
// together are too many pixels is refused before any page is decoded.
#include "document/core/DocumentReaders.h"
#include "page/core/DecodedPageCache.h"
#include "page/core/Page.h"
#include "page/core/PageLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <vector>

namespace {

QImage Filled(QImage::Format format, QSize size)
{
    QImage image(size, format);
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    if (format == QImage::Format_Indexed8) {
        QVector<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, 255 - i, (i * 7) % 256));
        image.setColorTable(table);
    }
    // Every byte of every row, so that a row mixed up anywhere shows.
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int i = 0; i < image.bytesPerLine(); ++i)
            line[i] = static_cast<uchar>((y * 31 + i * 17 + (i * y) % 13) & 0xff);
    }
    image.setDotsPerMeterX(7874);
    image.setDotsPerMeterY(3858);
    return image;
}

} // namespace

TEST(PageMemoryTest, PackedPagesGiveBackExactlyTheirPixels)
{
    const QImage::Format formats[] = {QImage::Format_Mono, QImage::Format_Grayscale8,
                                      QImage::Format_Indexed8, QImage::Format_RGB32,
                                      QImage::Format_ARGB32};
    const auto cache = std::make_shared<DecodedPageCache>(1); // keeps only the newest
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        const QImage original = Filled(format, QSize(333, 217));
        PageParameters parameters;
        parameters.dpiX = 200;
        parameters.dpiY = 98;
        const Page page = Page::packed(original, parameters, cache);
        ASSERT_TRUE(page.isKeptEncoded());
        EXPECT_EQ(QSize(page.width(), page.height()), original.size());
        EXPECT_EQ(page.parameters(), parameters);
        EXPECT_LT(page.imageBytes(), original.sizeInBytes() * 2);
        EXPECT_EQ(page.image(), original);
        EXPECT_EQ(page.image().dotsPerMeterY(), original.dotsPerMeterY());
    }
}

TEST(PageMemoryTest, TheCacheKeepsTheMostRecentPagesWithinItsBudget)
{
    const QImage colour = Filled(QImage::Format_RGB32, QSize(500, 500)); // 1 MB
    const auto cache = std::make_shared<DecodedPageCache>(3 * colour.sizeInBytes());
    std::vector<Page> pages;
    for (int i = 0; i < 10; ++i)
        pages.push_back(Page::packed(colour, PageParameters(), cache));

    for (const Page& page : pages)
        EXPECT_EQ(page.image(), colour);
    EXPECT_EQ(cache->count(), 3);
    EXPECT_LE(cache->bytes(), 3 * colour.sizeInBytes());
    // The page used last is at hand; one used long ago decodes again.
    EXPECT_EQ(pages[9].imageBytes() - pages[0].imageBytes(), colour.sizeInBytes());
    EXPECT_EQ(pages[0].image(), colour);

    // A page that goes takes its decoded pixels with it.
    pages.clear();
    EXPECT_EQ(cache->count(), 0);
    EXPECT_EQ(cache->bytes(), 0);
}

TEST(PageMemoryTest, ADocumentOfTooManyPixelsIsRefusedBeforeItsPagesAreDecoded)
{
    // A few kilobytes on disk: white Group 4 pages of 20000 by 20000 pixels,
    // each within the limit of a page, together over that of a document.
    constexpr uint32_t kSide = 20000;
    const int pageCount =
        static_cast<int>(PageLimits::kMaxDocumentPixels / (qint64(kSide) * kSide)) + 1;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("white.tif"));
    {
        TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
        ASSERT_NE(tiff, nullptr);
        std::vector<uchar> row(kSide / 8, 0);
        for (int p = 0; p < pageCount; ++p) {
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kSide);
            for (uint32_t y = 0; y < kSide; ++y)
                ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y), 1);
            ASSERT_EQ(TIFFWriteDirectory(tiff), 1);
        }
        TIFFClose(tiff);
    }
    ASSERT_LT(QFileInfo(path).size(), 64 * 1024);

    const Result<std::vector<Page>> read = DocumentReaders::read(path);

    ASSERT_FALSE(read.ok());
    const QString text = read.status().text();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("%1 pages").arg(pageCount))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("500 A4 pages at 300 dpi"))) << text.toStdString();
}
