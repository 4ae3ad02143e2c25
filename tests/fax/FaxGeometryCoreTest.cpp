// Pages in fax geometry are what a fax server sends unchanged: its own checker
// (tiffcheck) accepts them without asking to resize, change the resolution or
// reformat them; they keep their physical size and sit in the middle of the
// 1728-pixel line.
#include "document/core/DocumentReaders.h"
#include "fax/core/FaxImage.h"
#include "tests/support/MixedFaxPage.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kTiffCheck = QStringLiteral("/usr/sbin/tiffcheck");
constexpr double kInchesPerMetre = 39.3700787;

// A printed page as PostScript: a frame 10 mm inside the sheet, a heading,
// lines of text and a grey box, on a sheet of the given size in points.
QByteArray printedPage(int widthPoints, int heightPoints)
{
    return QStringLiteral("%!PS\n"
                          "<< /PageSize [%1 %2] >> setpagedevice\n"
                          "2 setlinewidth 28 28 %3 %4 rectstroke\n"
                          "/Helvetica-Bold findfont 24 scalefont setfont 60 %5 moveto "
                          "(Delivery note 4711) show\n"
                          "/Helvetica findfont 11 scalefont setfont\n"
                          "0 1 30 { %5 40 sub exch 16 mul sub 60 exch moveto "
                          "(Twelve crates of apples, six of pears, delivered on Monday.) show } "
                          "for\n"
                          "0.6 setgray 60 100 200 120 rectfill\n"
                          "showpage\n")
        .arg(widthPoints)
        .arg(heightPoints)
        .arg(widthPoints - 56)
        .arg(heightPoints - 56)
        .arg(heightPoints - 80)
        .toLatin1();
}

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct SourcePage
{
    const char* name;
    // Makes the document file in the folder and returns its path.
    QString (*make)(const QString& folder);
    // Its physical size in inches.
    double widthInches;
    double heightInches;
};

QString renderedByGhostscript(const QString& folder, const char* name, int widthPoints,
                              int heightPoints)
{
    const QString ps = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".ps");
    const QString png = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    QFile file(ps);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(printedPage(widthPoints, heightPoints));
    file.close();
    if (!run(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
              QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"),
              QStringLiteral("-r300"), QStringLiteral("-sOutputFile=") + png, ps}))
        return {};
    return png;
}

QString a4(const QString& folder)
{
    return renderedByGhostscript(folder, "a4", 595, 842);
}

QString letter(const QString& folder)
{
    return renderedByGhostscript(folder, "letter", 612, 792);
}

// A colour picture at the given resolution, A5-sized, in the given format.
QString picture(const QString& folder, const char* name, int dpi)
{
    const mixedpage::MixedPage mixed = mixedpage::make();
    const QSize size(static_cast<int>(std::lround(5.83 * dpi)),
                     static_cast<int>(std::lround(8.27 * dpi)));
    QImage image = mixed.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi * kInchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi * kInchesPerMetre)));
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    return image.save(path) ? path : QString();
}

QString colourPng(const QString& folder)
{
    return picture(folder, "colour300.png", 300);
}

QString jpeg(const QString& folder)
{
    return picture(folder, "photo150.jpg", 150);
}

struct GeometryCase
{
    const char* name;
    FaxGeometry geometry;
    int dpiDown;
};

class FaxGeometryTest : public ::testing::TestWithParam<std::tuple<SourcePage, GeometryCase>>
{
protected:
    void SetUp() override
    {
        if (!QFile::exists(kTiffCheck) ||
            QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
            GTEST_SKIP() << "tiffcheck (hylafax-server) or gs is missing; tools/setup.sh "
                            "installs them";
    }
    QTemporaryDir m_folder;
};

TEST_P(FaxGeometryTest, FaxServerTakesThePageAsItIs)
{
    const auto& [source, geometry] = GetParam();
    const QString document = source.make(m_folder.path());
    ASSERT_FALSE(document.isEmpty());
    Result<std::vector<Page>> read = DocumentReaders::read(document);
    ASSERT_TRUE(read.ok()) << read.status().text().toStdString();
    std::vector<Page> pages = std::move(read).value();
    ASSERT_EQ(pages.size(), 1u);

    ApplyFaxImageParameters(pages, {false, 300, geometry.geometry});
    const QString fax = m_folder.filePath(QStringLiteral("fax.tif"));
    ASSERT_TRUE(WriteFaxImage(pages, fax).ok());

    QString verdict;
    const bool accepted =
        run(kTiffCheck,
            {QStringLiteral("-3"), QStringLiteral("-r"), QString::number(geometry.dpiDown), fax},
            &verdict);
    EXPECT_TRUE(accepted) << verdict.toStdString();
    for (const char* word : {"RESIZE", "REVRES", "REFORMAT"})
        EXPECT_FALSE(verdict.contains(QLatin1String(word))) << verdict.toStdString();

    // Physical size kept: the height in proportion to the sheet, the width
    // on the fax line (a sheet wider than the line is scaled down to it).
    const Page& page = pages[0];
    EXPECT_EQ(page.width(), kFaxLineWidth);
    EXPECT_EQ(page.parameters().dpiX, kFaxDpiAcross);
    EXPECT_EQ(page.parameters().dpiY, geometry.dpiDown);
    const double across = source.widthInches * kFaxDpiAcross;
    const double shrink = across > kFaxLineWidth ? kFaxLineWidth / across : 1.0;
    EXPECT_NEAR(page.height(), source.heightInches * geometry.dpiDown * shrink, 2.0);
}

const SourcePage kSources[] = {
    {"A4", a4, 595 / 72.0, 842 / 72.0},
    {"Letter", letter, 8.5, 11.0},
    {"ColourPng300", colourPng, 5.83, 8.27},
    {"Jpeg150", jpeg, 5.83, 8.27},
};

INSTANTIATE_TEST_SUITE_P(
    Sources, FaxGeometryTest,
    ::testing::Combine(::testing::ValuesIn(kSources),
                       ::testing::Values(GeometryCase{"Fine", FaxGeometry::Fine, 196},
                                         GeometryCase{"Normal", FaxGeometry::Normal, 98})),
    [](const ::testing::TestParamInfo<std::tuple<SourcePage, GeometryCase>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// A page narrower than the line sits in its middle, white on both sides.
TEST(FaxGeometry, NarrowPageIsCentredOnTheLine)
{
    PageParameters parameters;
    parameters.dpiX = 100;
    parameters.dpiY = 100;
    QImage black(400, 300, QImage::Format_RGB32);
    black.fill(Qt::black);
    std::vector<Page> pages{Page(black, parameters)};
    ApplyFaxImageParameters(pages, {false, 300, FaxGeometry::Normal});
    const QImage& line = pages[0].image();
    ASSERT_EQ(line.width(), kFaxLineWidth);
    EXPECT_EQ(line.height(), 294); // 3 inches at 98 dpi
    const int inkWidth = 816;      // 4 inches at 204 dpi
    const int left = (kFaxLineWidth - inkWidth) / 2;
    const int row = line.height() / 2;
    EXPECT_EQ(qGray(line.pixel(left - 1, row)), 255);
    EXPECT_EQ(qGray(line.pixel(left, row)), 0);
    EXPECT_EQ(qGray(line.pixel(left + inkWidth - 1, row)), 0);
    EXPECT_EQ(qGray(line.pixel(left + inkWidth, row)), 255);
}

} // namespace

namespace {

// What a view that shows the pages as a fax draws is what the fax image
// carries, pixel for pixel, whatever shapes the pages.
struct PreviewCase
{
    const char* name;
    FaxImageOptions options;
};

class FaxPagePreview : public ::testing::TestWithParam<PreviewCase>
{
};

TEST_P(FaxPagePreview, ShowsTheFaxImagePixels)
{
    const mixedpage::MixedPage mixed = mixedpage::make();
    PageParameters parameters;
    parameters.dpiX = mixedpage::kDpiX;
    parameters.dpiY = mixedpage::kDpiY;
    const Page page(mixed.image, parameters);
    const QImage preview = FaxPageImage(page, GetParam().options);
    ASSERT_EQ(preview.format(), QImage::Format_Mono);
    EXPECT_EQ(page.image(), mixed.image); // the page itself is unchanged

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fax.tif"));
    std::vector<Page> pages{page};
    ApplyFaxImageParameters(pages, GetParam().options);
    ASSERT_TRUE(WriteFaxImage(pages, path).ok());
    Result<std::vector<Page>> read = DocumentReaders::read(path);
    ASSERT_TRUE(read.ok());
    const Page& faxPage = read.value().at(0);
    EXPECT_EQ(faxPage.image().convertToFormat(QImage::Format_RGB32),
              preview.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(std::lround(preview.dotsPerMeterX() / kInchesPerMetre), faxPage.parameters().dpiX);
    EXPECT_EQ(std::lround(preview.dotsPerMeterY() / kInchesPerMetre), faxPage.parameters().dpiY);
}

INSTANTIATE_TEST_SUITE_P(
    Options, FaxPagePreview,
    ::testing::Values(PreviewCase{"AsPages", {false, 300, FaxGeometry::AsPages}},
                      PreviewCase{"OutputDpi", {true, 150, FaxGeometry::AsPages}},
                      PreviewCase{"Fine", {false, 300, FaxGeometry::Fine}},
                      PreviewCase{"Normal", {true, 150, FaxGeometry::Normal}}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return info.param.name; });

} // namespace
