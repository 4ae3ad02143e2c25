// Pages of more than two colours reach the fax with crisp text and halftoned
// pictures, grey and colour; 1-bit and two-colour pages as before.
#include "document/core/TiffDocumentReader.h"
#include "fax/core/FaxBilevel.h"
#include "fax/core/FaxImage.h"
#include "tests/support/MixedFaxPage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Ghostscript's tiffg4 device, the better of the two anchors, reaches 2.34 %
// tone error on the whole mixed page, 5.84 % on its ramp and 8.00 % on its
// photograph (bench_fax_quality); the fax image must do no worse.
constexpr double kAnchorPageTone = 0.0234;
constexpr double kAnchorRampTone = 0.0584;
constexpr double kAnchorPhotoTone = 0.0800;
constexpr double kMinTextFidelity = 0.99;

// The darkness the eye sees in a colour, as the fax image weighs it.
double darkness(QRgb colour)
{
    return 1.0 - (0.299 * qRed(colour) + 0.587 * qGreen(colour) + 0.114 * qBlue(colour)) / 255.0;
}

double blackShare(const QImage& bilevel, const QRect& area)
{
    long long black = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            black += qGray(bilevel.pixel(x, y)) < 128 ? 1 : 0;
    return static_cast<double>(black) / (static_cast<double>(area.width()) * area.height());
}

class MixedPageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_page = new mixedpage::MixedPage(mixedpage::make());
        s_bilevel = new QImage(ToFaxBilevel(s_page->image));
    }
    static void TearDownTestSuite()
    {
        delete s_page;
        delete s_bilevel;
    }
    static mixedpage::MixedPage* s_page;
    static QImage* s_bilevel;
};

mixedpage::MixedPage* MixedPageTest::s_page = nullptr;
QImage* MixedPageTest::s_bilevel = nullptr;

TEST_F(MixedPageTest, TextIsCutAndTheRampAndPhotographAreHalftoned)
{
    const std::vector<uchar> crisp = CrispPixels(s_page->image);
    const QSize size = s_page->image.size();
    long long crispText = 0;
    long long textPixels = 0;
    for (const QRect& box : s_page->textBoxes) {
        crispText +=
            std::llround(mixedpage::shareSet(crisp, size, box) * box.width() * box.height());
        textPixels += static_cast<long long>(box.width()) * box.height();
    }
    // Nearly all of every text box is cut; what is left is plain paper far
    // from any letter (the gaps between the words of the heading), where
    // diffusion gives white all the same.
    EXPECT_GE(static_cast<double>(crispText) / static_cast<double>(textPixels), 0.93);
    // Away from its border with the paper, the ramp and the picture are
    // tones, not print.
    EXPECT_LE(mixedpage::shareSet(crisp, size, s_page->ramp.adjusted(10, 10, -10, -10)), 0.01);
    EXPECT_LE(mixedpage::shareSet(crisp, size, s_page->photo.adjusted(10, 10, -10, -10)), 0.05);
}

TEST_F(MixedPageTest, KeepsTheToneAndTheTextWithinTheGoal)
{
    ASSERT_EQ(s_bilevel->format(), QImage::Format_Mono);
    ASSERT_EQ(s_bilevel->size(), s_page->image.size());
    EXPECT_EQ(s_bilevel->dotsPerMeterX(), s_page->image.dotsPerMeterX());
    EXPECT_GE(mixedpage::textFidelity(s_page->image, *s_bilevel, s_page->textBoxes),
              kMinTextFidelity);
    EXPECT_LE(mixedpage::toneError(s_page->image, *s_bilevel), kAnchorPageTone);
    EXPECT_LE(mixedpage::toneError(s_page->image, *s_bilevel, s_page->ramp), kAnchorRampTone);
    EXPECT_LE(mixedpage::toneError(s_page->image, *s_bilevel, s_page->photo), kAnchorPhotoTone);
}

TEST_F(MixedPageTest, ColourAreasBecomeTheirToneInsteadOfBlack)
{
    for (const QRect& block : s_page->colourBlocks) {
        const QRect inside = block.adjusted(8, 8, -8, -8);
        const double wanted = darkness(s_page->image.pixel(block.center()));
        EXPECT_NEAR(blackShare(*s_bilevel, inside), wanted, 0.03) << "block at " << block.y();
    }
}

struct SimplePageCase
{
    const char* name;
    QImage (*make)();
    // The share of black pixels the fax page must show.
    double black;
};

QImage flatPage(QImage::Format format, QColor colour)
{
    QImage image(200, 120, format);
    image.fill(colour);
    return image;
}

// A 1-bit page whose index 0 is black keeps its pixels.
QImage invertedMonoPage()
{
    QImage image(64, 40, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    for (int x = 0; x < 64; ++x)
        image.setPixel(x, 10, 0);
    return image;
}

// Light grey lines on white: two colours, so the lines stay whole and black.
QImage lightLinesPage()
{
    QImage image = flatPage(QImage::Format_RGB32, Qt::white);
    for (int x = 0; x < image.width(); ++x)
        for (int y : {30, 60, 90})
            image.setPixel(x, y, qRgb(200, 200, 200));
    return image;
}

QImage whitePage()
{
    return flatPage(QImage::Format_RGB32, Qt::white);
}

QImage greyRampPage()
{
    QImage image(256, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = static_cast<uchar>(x);
    return image;
}

// A red area of three shades, so that it is not mapped as a pair of colours.
QImage redPage()
{
    QImage image = flatPage(QImage::Format_RGB32, QColor(220, 30, 30));
    image.setPixel(0, 0, qRgb(219, 30, 30));
    image.setPixel(1, 0, qRgb(218, 30, 30));
    return image;
}

class SimplePage : public ::testing::TestWithParam<SimplePageCase>
{
};

TEST_P(SimplePage, HasTheExpectedShareOfBlack)
{
    const QImage page = GetParam().make();
    const QImage bilevel = ToFaxBilevel(page);
    ASSERT_EQ(bilevel.format(), QImage::Format_Mono);
    EXPECT_NEAR(blackShare(bilevel, bilevel.rect()), GetParam().black, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Halftone, SimplePage,
    ::testing::Values(SimplePageCase{"MonoKeepsItsPixels", invertedMonoPage, 1.0 / 40},
                      SimplePageCase{"TwoColoursMapped", lightLinesPage, 3.0 / 120},
                      SimplePageCase{"WhiteStaysWhite", whitePage, 0.0},
                      SimplePageCase{"GreyRampHalftoned", greyRampPage, 0.5},
                      SimplePageCase{"RedAreaHalftoned", redPage, darkness(qRgb(220, 30, 30))}),
    [](const ::testing::TestParamInfo<SimplePageCase>& info) { return info.param.name; });

// What the fax image carries is exactly the reduction: the same pixels.
TEST_F(MixedPageTest, TheFaxImageCarriesTheseVeryPixels)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fax.tif"));
    PageParameters parameters;
    parameters.dpiX = mixedpage::kDpiX;
    parameters.dpiY = mixedpage::kDpiY;
    std::vector<Page> pages{Page(s_page->image, parameters)};
    ApplyFaxImageParameters(pages, {});
    ASSERT_TRUE(WriteFaxImage(pages, path).ok());
    Result<std::vector<Page>> read = TiffDocumentReader().read(path);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.value().size(), 1u);
    const QImage back = read.value()[0].image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back, s_bilevel->convertToFormat(QImage::Format_RGB32));
}

} // namespace
