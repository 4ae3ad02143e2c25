// Group 4 data made by the fax image's own coder: for every kind of row (long
// and short runs, runs past the longest make-up code, rows repeated, single
// pixels, widths that end inside a byte or a word) it must be exactly what
// the TIFF library's coder makes, and decode to the page it came from.
#include "codec/core/BilevelPacker.h"
#include "codec/core/Group4Layout.h"
#include "codec/core/TiffHandle.h"
#include "fax/core/G4PageEncoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

struct PageKind
{
    const char* name;
    int width;
    int height;
    int longestRun; // runs are 1 to this long (0: the whole page white)
    bool repeatRows;
};

QImage makePage(const PageKind& kind, unsigned randomStart)
{
    QImage page(kind.width, kind.height, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    if (kind.longestRun == 0)
        return page;
    std::mt19937 random(randomStart);
    for (int y = 0; y < kind.height; ++y) {
        if (kind.repeatRows && y > 0 && random() % 3 != 0) {
            std::memcpy(page.scanLine(y), page.constScanLine(y - 1),
                        static_cast<size_t>(page.bytesPerLine()));
            continue;
        }
        bool black = random() % 2 == 0;
        for (int x = 0; x < kind.width;) {
            const int run = 1 + static_cast<int>(random() % static_cast<unsigned>(kind.longestRun));
            for (int end = std::min(kind.width, x + run); x < end; ++x) {
                if (black)
                    page.setPixel(x, y, 1);
            }
            black = !black;
        }
    }
    return page;
}

// The page through the TIFF library's coder, as one strip of a file.
QByteArray libraryData(const QImage& page, const QString& path)
{
    const BilevelPacker packer(page, BilevelPacker::TwoColours::MapDarkerToBlack);
    const size_t rowBytes = static_cast<size_t>(packer.packedBytesPerRow());
    std::vector<uchar> strip(rowBytes * static_cast<size_t>(page.height()));
    for (int y = 0; y < page.height(); ++y)
        packer.packRow(y, strip.data() + rowBytes * static_cast<size_t>(y));
    {
        const TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
        const auto height = static_cast<uint32_t>(page.height());
        if (!tiff ||
            !SetGroup4Layout(tiff.get(), static_cast<uint32_t>(page.width()), height, height) ||
            TIFFWriteEncodedStrip(tiff.get(), 0, strip.data(),
                                  static_cast<tmsize_t>(strip.size())) < 0 ||
            TIFFWriteDirectory(tiff.get()) != 1)
            return {};
    }
    const TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    QByteArray data(static_cast<qsizetype>(TIFFRawStripSize(tiff.get(), 0)), 0);
    TIFFReadRawStrip(tiff.get(), 0, data.data(), data.size());
    return data;
}

// Our data in a TIFF page of its own, decoded by the library.
QImage decoded(const QByteArray& data, QSize size, const QString& path)
{
    {
        const TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
        const auto height = static_cast<uint32_t>(size.height());
        if (!tiff ||
            !SetGroup4Layout(tiff.get(), static_cast<uint32_t>(size.width()), height, height) ||
            TIFFWriteRawStrip(tiff.get(), 0, const_cast<char*>(data.constData()), data.size()) <
                0 ||
            TIFFWriteDirectory(tiff.get()) != 1)
            return {};
    }
    const TiffHandle tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    QImage page(size, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < size.height(); ++y) {
        if (TIFFReadScanline(tiff.get(), page.scanLine(y), static_cast<uint32_t>(y)) < 0)
            return {};
    }
    return page;
}

} // namespace

TEST(Group4RowsTest, CodesEveryKindOfRowAsTheLibraryDoesAndDecodesToThePage)
{
    const PageKind kinds[] = {
        {"white page", 1728, 40, 0, false},
        {"one pixel wide", 1, 30, 2, false},
        {"halftone grain", 1003, 25, 3, false},
        {"single pixels", 130, 20, 1, false},
        {"text-like runs", 2480, 30, 70, true},
        {"runs past the longest make-up", 9000, 6, 6000, false},
        {"rows repeated", 777, 50, 200, true},
        {"width ends inside a word", 67, 40, 9, true},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.tif"));
    unsigned randomStart = 11;
    // The memory of the data coded before, as the fax image hands it on
    // from page to page: larger or smaller than needed, and full of bytes.
    QByteArray previous(1 << 20, '\xff');
    for (const PageKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QImage page = makePage(kind, randomStart++);
        const Result<QByteArray> ours = G4PageEncoder::encode(page);
        ASSERT_TRUE(ours.ok()) << ours.status().text().toStdString();
        EXPECT_EQ(ours.value(), libraryData(page, path));
        EXPECT_EQ(decoded(ours.value(), page.size(), path), page);
        Result<QByteArray> inRoom = G4PageEncoder::encode(page, std::move(previous));
        ASSERT_TRUE(inRoom.ok());
        EXPECT_EQ(inRoom.value(), ours.value());
        previous = std::move(inRoom).value();
    }
}
