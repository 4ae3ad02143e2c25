// The fax reduction works through a page a few rows at a time, and a page
// kept packed is unpacked a band at a time for it: the decision must be the
// plain one at every row and border, bands must give back exactly the page,
// and a packed page must come out as its image does.
#include "fax/core/FaxBilevel.h"
#include "fax/core/FaxRowKernels.h"
#include "fax/core/G4PageEncoder.h"
#include "page/core/DecodedPageCache.h"
#include "page/core/PackedPixels.h"
#include "page/core/Page.h"
#include "tests/support/MixedFaxPage.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <zstd.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace {

// Pixels of every kind the decision meets: flat paper, a tint, print on
// both, a soft ramp and grain, all at random places.
QImage speckled(QSize size, unsigned randomStart)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::mt19937 random(randomStart);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < 12; ++k) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(size.width()));
        const int y = static_cast<int>(random() % static_cast<unsigned>(size.height()));
        const int w = 1 + static_cast<int>(random() % 9);
        const int h = 1 + static_cast<int>(random() % 9);
        painter.setBrush(QColor::fromRgb(random() % 256, random() % 256, random() % 256));
        painter.drawRect(x, y, w, h);
    }
    painter.end();
    for (int y = size.height() / 2; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width() / 3; ++x) {
            const int level = std::clamp(x * 255 / std::max(1, size.width() / 3) +
                                             static_cast<int>(random() % 21) - 10,
                                         0, 255);
            line[x] = qRgb(level, level, level);
        }
    }
    return image;
}

// The decision as first written, with whole-page windows: a strong edge
// where the 5 x 5 neighbourhood spans half the scale, and a pixel crisp on
// an edge or, within 13 x 13 of one, near the darkest or lightest level.
std::vector<uchar> plainDecision(const QImage& image)
{
    // Luminance with the weights the fax image uses (ITU-R BT.601 in 256ths).
    const int w = image.width();
    const int h = image.height();
    std::vector<int> grey(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = image.pixel(x, y);
            grey[static_cast<size_t>(y * w + x)] =
                (qRed(pixel) * 77 + qGreen(pixel) * 150 + qBlue(pixel) * 29) >> 8;
        }
    }
    const auto at = [&grey, w](int x, int y) { return grey[static_cast<size_t>(y * w + x)]; };
    const auto extremes = [&](int x, int y, int radius, int& low, int& high) {
        low = 255;
        high = 0;
        for (int v = std::max(0, y - radius); v <= std::min(h - 1, y + radius); ++v) {
            for (int u = std::max(0, x - radius); u <= std::min(w - 1, x + radius); ++u) {
                low = std::min(low, at(u, v));
                high = std::max(high, at(u, v));
            }
        }
    };
    std::vector<uchar> edge(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int low = 0;
            int high = 0;
            extremes(x, y, 2, low, high);
            edge[static_cast<size_t>(y * w + x)] = high - low >= 128 ? 1 : 0;
        }
    }
    std::vector<uchar> crisp(edge.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool near = false;
            for (int v = std::max(0, y - 6); v <= std::min(h - 1, y + 6); ++v)
                for (int u = std::max(0, x - 6); u <= std::min(w - 1, x + 6); ++u)
                    near = near || edge[static_cast<size_t>(v * w + u)] != 0;
            int darkest = 0;
            int lightest = 0;
            extremes(x, y, 6, darkest, lightest);
            const int value = at(x, y);
            const bool onALevel = value - darkest <= 40 || lightest - value <= 40;
            crisp[static_cast<size_t>(y * w + x)] =
                edge[static_cast<size_t>(y * w + x)] != 0 || (near && onALevel) ? 1 : 0;
        }
    }
    return crisp;
}

// Serpentine Floyd and Steinberg as first written, over whole rows with
// whole error rows: crisp pixels cut at middle grey, taking and passing on
// no error; errors in sixteenths, each pixel's share rounded towards zero.
// 1 is black.
std::vector<uchar> plainDiffusion(const QImage& image, const std::vector<uchar>& crisp)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<uchar> black(static_cast<size_t>(w * h));
    // One spare place on each side.
    std::vector<int> above(static_cast<size_t>(w + 2), 0);
    std::vector<int> below(above.size(), 0);
    for (int y = 0; y < h; ++y) {
        std::fill(below.begin(), below.end(), 0);
        const int step = y % 2 == 0 ? 1 : -1;
        int ahead = 0;
        for (int i = 0; i < w; ++i) {
            const int x = step > 0 ? i : w - 1 - i;
            const size_t at = static_cast<size_t>(y * w + x);
            const QRgb pixel = image.pixel(x, y);
            const int value = (qRed(pixel) * 77 + qGreen(pixel) * 150 + qBlue(pixel) * 29) >> 8;
            if (crisp[at] != 0) {
                black[at] = value < 128 ? 1 : 0;
                ahead = 0;
                continue;
            }
            const int share = (above[static_cast<size_t>(x + 1)] + ahead) / 16;
            const bool isBlack = value + share < 128;
            black[at] = isBlack ? 1 : 0;
            const int error = share + (isBlack ? value : value - 255);
            ahead = 7 * error;
            below[static_cast<size_t>(x + 1 - step)] += 3 * error;
            below[static_cast<size_t>(x + 1)] += 5 * error;
            below[static_cast<size_t>(x + 1 + step)] += error;
        }
        std::swap(above, below);
    }
    return black;
}

// The pixels of a page reduced to black and white, 1 black.
std::vector<uchar> blackOf(const QImage& reduced)
{
    std::vector<uchar> black;
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x)
            black.push_back(static_cast<uchar>(reduced.pixelIndex(x, y)));
    return black;
}

QImage fromBands(const Page& page, int rows, Status& status)
{
    QImage whole;
    int expected = 0;
    status = page.readBands(rows, [&](int first, const QImage& band) {
        EXPECT_EQ(first, expected);
        EXPECT_LE(band.height(), rows);
        if (whole.isNull()) {
            whole = QImage(page.width(), page.height(), band.format());
            whole.setColorTable(band.colorTable());
            whole.setDotsPerMeterX(band.dotsPerMeterX());
            whole.setDotsPerMeterY(band.dotsPerMeterY());
        }
        for (int y = 0; y < band.height(); ++y)
            std::copy_n(band.constScanLine(y), band.bytesPerLine(), whole.scanLine(first + y));
        expected = first + band.height();
        return true;
    });
    if (status.ok()) {
        EXPECT_EQ(expected, page.height());
    }
    return whole;
}

} // namespace

TEST(FaxBilevelBandsTest, TheDecisionIsThePlainOneAtEveryRowAndBorder)
{
    // Sizes around the windows and the rows kept: thinner and shorter than a
    // window, and tall enough for rows to be reused many times.
    const QSize sizes[] = {{1, 1}, {3, 40}, {40, 3}, {13, 13}, {17, 33}, {61, 47}, {50, 90}};
    unsigned randomStart = 1;
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const QImage image = speckled(size, randomStart++);
        const std::vector<uchar> expected = plainDecision(image);
        EXPECT_EQ(CrispPixels(image), expected);
        EXPECT_EQ(CrispPixels(image, PortableFaxRowKernels()), expected);
    }
}

// Only the pixels a row's tints and pictures reach, and those the error
// coming down to it reaches, are diffused: wherever that stops, and however
// far the error runs on into paper white, the pixels must be the ones the
// whole rows give.
TEST(FaxBilevelBandsTest, TheDiffusionIsThePlainOneWhereverItStops)
{
    struct Case
    {
        const char* name;
        QSize size;
        QRect tint;
        int level;
    };
    const Case cases[] = {
        {"tint short of both edges", {60, 40}, {20, 5, 15, 20}, 200},
        {"light tint, long runs of error", {90, 30}, {10, 3, 40, 10}, 250},
        {"paper white but one level", {70, 30}, {30, 0, 10, 30}, 254},
        {"dark tint", {50, 50}, {5, 5, 20, 20}, 30},
        {"tint at the left edge", {40, 30}, {0, 0, 9, 30}, 128},
        {"tint at the right edge", {40, 30}, {31, 0, 9, 30}, 128},
        {"one grey pixel", {30, 30}, {14, 14, 1, 1}, 100},
        {"one pixel wide", {1, 40}, {0, 10, 1, 20}, 180},
    };
    std::vector<QImage> pages;
    for (const Case& sample : cases) {
        QImage image(sample.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(sample.tint, QColor(sample.level, sample.level, sample.level));
        // A speck of print, so that the page has more than two colours and
        // is reduced rather than mapped.
        painter.fillRect(sample.size.width() / 2, sample.size.height() - 2,
                         std::min(2, sample.size.width()), 2, Qt::black);
        painter.end();
        pages.push_back(image);
    }
    // Print, tints and a ramp at random places, and the mixed test page.
    pages.push_back(speckled(QSize(61, 47), 21));
    pages.push_back(speckled(QSize(257, 90), 22));
    pages.push_back(mixedpage::make().image.copy(0, 0, 600, 400));
    for (size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE(k < std::size(cases) ? cases[k].name : "speckled or mixed");
        const QImage& image = pages[k];
        const QImage reduced = ToFaxBilevel(image);
        ASSERT_EQ(reduced.size(), image.size());
        EXPECT_EQ(blackOf(reduced), plainDiffusion(image, CrispPixels(image)));
    }
}

// The row kernels are compiled for any processor and once more for faster
// ones; on a processor that has the faster set both must give the very same
// pages, so that the portable set stays checked where it is not used.
TEST(FaxBilevelBandsTest, BothKernelSetsGiveTheSamePages)
{
    const QImage mixed = mixedpage::make().image;
    // Widths on both sides of the vector lengths, so that every loop's
    // remainder is run; heights past the rows the decision keeps.
    const QImage pages[] = {
        mixed,
        mixed.convertToFormat(QImage::Format_Grayscale8),
        mixed.copy(100, 200, 333, 257),
        speckled(QSize(1, 37), 11),
        speckled(QSize(31, 40), 12),
        speckled(QSize(33, 17), 13),
        speckled(QSize(65, 70), 14),
        speckled(QSize(257, 90), 15),
        speckled(QSize(300, 41), 16).convertToFormat(QImage::Format_ARGB32),
    };
    const auto cache = std::make_shared<DecodedPageCache>(1);
    const FaxRowKernels& best = BestFaxRowKernels();
    const FaxRowKernels& portable = PortableFaxRowKernels();
    for (const QImage& image : pages) {
        SCOPED_TRACE(QStringLiteral("%1x%2 format %3")
                         .arg(image.width())
                         .arg(image.height())
                         .arg(static_cast<int>(image.format()))
                         .toStdString());
        EXPECT_EQ(CrispPixels(image, best), CrispPixels(image, portable));
        const QImage reduced = ToFaxBilevel(image, portable);
        ASSERT_FALSE(reduced.isNull());
        EXPECT_EQ(ToFaxBilevel(image, best), reduced);
        const Page page = Page::packed(image, PageParameters(), cache);
        const Result<QImage> fromBest = ToFaxBilevel(page, best);
        const Result<QImage> fromPortable = ToFaxBilevel(page, portable);
        ASSERT_TRUE(fromBest.ok() && fromPortable.ok());
        EXPECT_EQ(fromBest.value(), fromPortable.value());
        EXPECT_EQ(fromPortable.value(), reduced);
    }
}

TEST(FaxBilevelBandsTest, BandsGiveBackExactlyThePage)
{
    const QImage colour = speckled(QSize(37, 101), 7);
    const QImage formats[] = {colour, colour.convertToFormat(QImage::Format_Grayscale8),
                              colour.convertToFormat(QImage::Format_Indexed8),
                              colour.convertToFormat(QImage::Format_ARGB32)};
    const auto cache = std::make_shared<DecodedPageCache>(1);
    for (const QImage& image : formats) {
        SCOPED_TRACE(static_cast<int>(image.format()));
        for (const int rows : {1, 7, 101, 500}) {
            for (const Page& page :
                 {Page::packed(image, PageParameters(), cache), Page(image, PageParameters())}) {
                Status status = Status::success();
                EXPECT_EQ(fromBands(page, rows, status), image);
                EXPECT_TRUE(status.ok());
            }
        }
    }
}

TEST(FaxBilevelBandsTest, DamagedPackedPixelsAreRefusedNotInvented)
{
    const QImage image = speckled(QSize(64, 64), 3);
    QByteArray packed(static_cast<qsizetype>(ZSTD_compressBound(image.sizeInBytes())), 0);
    packed.truncate(static_cast<qsizetype>(
        ZSTD_compress(packed.data(), packed.size(), image.constBits(), image.sizeInBytes(), 1)));
    const QByteArray damaged[] = {QByteArray("not packed pixels"), packed.left(packed.size() / 2),
                                  QByteArray()};
    for (const QByteArray& data : damaged) {
        SCOPED_TRACE(data.size());
        const PackedPixels pixels(image, data);
        const Status read = pixels.readBands(16, [](int, const QImage&) { return true; });
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.text().indexOf(QStringLiteral("damaged")), -1) << read.text().toStdString();
    }
    const PackedPixels whole(image, packed);
    EXPECT_TRUE(whole.readBands(16, [](int, const QImage&) { return true; }).ok());
}

TEST(FaxBilevelBandsTest, FramesThatDoNotMatchTheRowsAreRefused)
{
    const QImage image = speckled(QSize(64, 64), 4);
    QByteArray frame(static_cast<qsizetype>(ZSTD_compressBound(image.sizeInBytes())), 0);
    const qsizetype half = image.sizeInBytes() / 2;
    frame.truncate(static_cast<qsizetype>(
        ZSTD_compress(frame.data(), frame.size(), image.constBits(), half, 1)));
    const QByteArray twice = frame + frame;
    struct Case
    {
        const char* name;
        QByteArray data;
        std::vector<qsizetype> frameEnds;
    };
    const Case cases[] = {
        {"both halves", twice, {frame.size(), twice.size()}},
        {"a half missing", frame, {frame.size()}},
        {"a frame past the data", twice, {frame.size(), twice.size() + 8}},
        {"frames out of order", twice, {twice.size(), frame.size()}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const PackedPixels pixels(image, test.data, test.frameEnds, 32);
        const bool sound = test.frameEnds.size() == 2 && test.frameEnds[1] == twice.size() &&
                           test.frameEnds[0] == frame.size();
        for (const int rows : {16, 32, 48}) {
            const Status read = pixels.readBands(rows, [](int, const QImage&) { return true; });
            EXPECT_EQ(read.ok(), sound) << rows;
        }
        const Result<QImage> decoded = pixels.decode();
        EXPECT_EQ(decoded.ok(), sound);
        if (sound) {
            // The two frames hold the first half of the page twice.
            EXPECT_EQ(decoded.value().copy(0, 32, 64, 32), image.copy(0, 0, 64, 32));
        }
    }
}

namespace {

// Pages of every kind the banded reduction meets, among them pages whose
// bands each have two colours and so are only found to need the reduction
// (or not) at the end.
std::vector<QImage> pagesOfEveryKind()
{
    const QImage mixed = mixedpage::make().image;
    QImage twoColours(90, 120, QImage::Format_RGB32);
    twoColours.fill(qRgb(250, 250, 200));
    QPainter(&twoColours).fillRect(10, 10, 30, 50, QColor(0, 0, 120));
    // Each band of two colours, the page of three: only the whole page says
    // it needs the reduction.
    QImage threeInBands = twoColours.copy();
    QPainter(&threeInBands).fillRect(0, 100, 90, 20, QColor(200, 0, 0));
    QImage translucent = speckled(QSize(70, 70), 5).convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(3, 3, qRgba(0, 0, 0, 90));
    return {mixed,       mixed.convertToFormat(QImage::Format_Grayscale8),
            twoColours,  threeInBands,
            translucent, speckled(QSize(5, 3), 9)};
}

} // namespace

TEST(FaxBilevelBandsTest, APackedPageIsReducedAsItsImageIs)
{
    const auto cache = std::make_shared<DecodedPageCache>(1);
    for (const QImage& image : pagesOfEveryKind()) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()).toStdString());
        const Page page = Page::packed(image, PageParameters(), cache);
        ASSERT_TRUE(page.readsInBands());
        const Result<QImage> reduced = ToFaxBilevel(page);
        ASSERT_TRUE(reduced.ok()) << reduced.status().text().toStdString();
        const QImage expected = ToFaxBilevel(image);
        EXPECT_EQ(reduced.value().convertToFormat(QImage::Format_RGB32),
                  expected.convertToFormat(QImage::Format_RGB32));
    }
}

// A packed page goes from the reduction to the coder a row at a time; a page
// that turns out to have two colours starts over from its first row.
TEST(FaxBilevelBandsTest, APackedPageIsCodedAsItsReducedImageIs)
{
    const auto cache = std::make_shared<DecodedPageCache>(1);
    for (const QImage& image : pagesOfEveryKind()) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()).toStdString());
        const Result<QByteArray> streamed =
            G4PageEncoder::encode(Page::packed(image, PageParameters(), cache));
        const Result<QByteArray> whole = G4PageEncoder::encode(ToFaxBilevel(image));
        ASSERT_TRUE(streamed.ok() && whole.ok());
        EXPECT_EQ(streamed.value(), whole.value());
    }
}
