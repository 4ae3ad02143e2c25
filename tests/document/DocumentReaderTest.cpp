/*
 * Tests the document readers. TiffDocumentReader is tried across compressions, bit layouts,
 * tiling, resolution units and alpha. DocumentReaders picks a reader by extension and turns TIFF
 * files, single pictures, icons, GIF frames and TGA files into pages. Test files are made on the
 * fly with the tifffiles helpers, with Qt's image writers, or from hand-built bytes. The
 * damaged-input cases build broken files from one good two-page G4 document and require a failure
 * whose text names the file. Pages are compared by format, size, resolution and pixels, with a
 * looser check for lossy codecs.
 */
#include "document/core/DocumentReaders.h"
#include "document/core/TiffDocumentReader.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tifffiles::TiffPage;

namespace {

// One compression case: the pixel format the pages are written in, the TIFF compression tag value,
// and whether the codec loses detail.
struct CompressionCase
{
    const char* name;
    QImage::Format format;
    uint16_t compression;
    // When true, pixels are compared by mean grey difference instead of exactly.
    bool lossy;
};

// Each parameterised test gets a fresh temporary folder that is removed with the fixture.
class TiffCompressionTest : public ::testing::TestWithParam<CompressionCase>
{
protected:
    QTemporaryDir dir;
};

// Gives the tifffiles pattern matching the format.
QImage patternFor(QImage::Format format, int width, int height)
{
    switch (format) {
    case QImage::Format_Mono:
        return tifffiles::bilevelPattern(width, height);
    case QImage::Format_Grayscale8:
        return tifffiles::greyPattern(width, height);
    case QImage::Format_Indexed8:
        return tifffiles::palettePattern(width, height);
    // Every format not listed above, such as RGB32 in the cases below, gets the colour pattern.
    default:
        return tifffiles::colourPattern(width, height);
    }
}

} // namespace

// Every compression libtiff decodes, for the page kinds that use it; two pages
// of different sizes and resolutions each, read back in order.
TEST_P(TiffCompressionTest, ReadsEveryPageInItsOwnFormat)
{
    const CompressionCase c = GetParam();
    TiffPage first;
    first.image = patternFor(c.format, 173, 211);
    first.compression = c.compression;
    first.xResolution = 204;
    first.yResolution = 98;
    // The YCbCr flag is set for every RGB32 case, whatever the compression.
    first.jpegYCbCr = c.format == QImage::Format_RGB32;
    // The second page copies every setting of the first, then changes size and resolution, so a
    // reader that carried one page's values over to the next would fail.
    TiffPage second = first;
    second.image = patternFor(c.format, 64, 40);
    second.xResolution = 300;
    second.yResolution = 300;
    const QString path = dir.filePath(QStringLiteral("doc.tif"));
    ASSERT_TRUE(tifffiles::writeTiff(path, {first, second}));

    const Result<std::vector<Page>> pages = TiffDocumentReader().read(path);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    ASSERT_EQ(pages.value().size(), 2u);
    const std::vector<TiffPage> written = {first, second};
    for (size_t i = 0; i < 2; ++i) {
        const Page& page = pages.value()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(page.image().format(), c.format);
        EXPECT_EQ(page.image().size(), written[i].image.size());
        // The resolutions written are whole numbers, so converting them to int loses nothing.
        EXPECT_EQ(page.parameters().dpiX, static_cast<int>(written[i].xResolution));
        EXPECT_EQ(page.parameters().dpiY, static_cast<int>(written[i].yResolution));
        EXPECT_EQ(page.parameters().compression, c.compression);
        // A mean grey difference below 4.0 is accepted for JPEG; every other codec must give
        // identical pixels.
        if (c.lossy)
            EXPECT_LT(tifffiles::meanGreyDifference(page.image(), written[i].image), 4.0);
        else
            EXPECT_TRUE(tifffiles::samePixels(page.image(), written[i].image));
    }
}

// Bilevel pages cover the codecs libtiff offers for 1-bit data, including both CCITT fax codings.
// Grey, palette and colour pages cover the rest.
INSTANTIATE_TEST_SUITE_P(
    Compressions, TiffCompressionTest,
    ::testing::Values(
        CompressionCase{"BilevelNone", QImage::Format_Mono, COMPRESSION_NONE, false},
        CompressionCase{"BilevelPackBits", QImage::Format_Mono, COMPRESSION_PACKBITS, false},
        CompressionCase{"BilevelG3", QImage::Format_Mono, COMPRESSION_CCITTFAX3, false},
        CompressionCase{"BilevelG4", QImage::Format_Mono, COMPRESSION_CCITTFAX4, false},
        CompressionCase{"BilevelLzw", QImage::Format_Mono, COMPRESSION_LZW, false},
        CompressionCase{"GreyDeflate", QImage::Format_Grayscale8, COMPRESSION_ADOBE_DEFLATE, false},
        CompressionCase{"GreyJpeg", QImage::Format_Grayscale8, COMPRESSION_JPEG, true},
        CompressionCase{"PaletteLzw", QImage::Format_Indexed8, COMPRESSION_LZW, false},
        CompressionCase{"PalettePackBits", QImage::Format_Indexed8, COMPRESSION_PACKBITS, false},
        CompressionCase{"RgbNone", QImage::Format_RGB32, COMPRESSION_NONE, false},
        CompressionCase{"RgbDeflate", QImage::Format_RGB32, COMPRESSION_ADOBE_DEFLATE, false},
        CompressionCase{"RgbJpegYCbCr", QImage::Format_RGB32, COMPRESSION_JPEG, true}),
    [](const ::testing::TestParamInfo<CompressionCase>& info) { return info.param.name; });

// The ways a bilevel page can say which bit is black and in which order its
// bits lie all give the same black pixels.
TEST(TiffReaderTest, BilevelPhotometricAndFillOrderGiveTheSamePixels)
{
    // The pattern is 101 pixels wide, which is 12 bytes and 5 bits, so every row ends inside a
    // byte and the padding bits are exercised for both fill orders.
    QTemporaryDir dir;
    const QImage pattern = tifffiles::bilevelPattern(101, 57);
    struct Variant
    {
        bool minIsBlack;
        uint16_t fillOrder;
        uint16_t compression;
    };
    // minIsBlack flips which bit value means black, and LSB2MSB reverses the bits in each byte.
    // The reader has to undo both, so colour 0 comes out white and the pixels match the pattern.
    const Variant variants[] = {{false, FILLORDER_MSB2LSB, COMPRESSION_NONE},
                                {true, FILLORDER_MSB2LSB, COMPRESSION_NONE},
                                {false, FILLORDER_LSB2MSB, COMPRESSION_NONE},
                                {true, FILLORDER_LSB2MSB, COMPRESSION_CCITTFAX4},
                                {false, FILLORDER_LSB2MSB, COMPRESSION_CCITTFAX3}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(testing::Message()
                     << v.minIsBlack << " " << v.fillOrder << " " << v.compression);
        TiffPage page;
        page.image = pattern;
        page.minIsBlack = v.minIsBlack;
        page.fillOrder = v.fillOrder;
        page.compression = v.compression;
        // Each variant rewrites the same file before reading it.
        const QString path = dir.filePath(QStringLiteral("bilevel.tif"));
        ASSERT_TRUE(tifffiles::writeTiff(path, {page}));
        const Result<std::vector<Page>> pages = TiffDocumentReader().read(path);
        ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
        const QImage& image = pages.value().front().image();
        EXPECT_EQ(image.format(), QImage::Format_Mono);
        EXPECT_EQ(image.color(0), qRgb(255, 255, 255));
        EXPECT_TRUE(tifffiles::samePixels(image, pattern));
    }
}

// Tiled pages take the general path through libtiff's RGBA reading and still
// come out in their own format.
TEST(TiffReaderTest, TiledPagesKeepTheirFormat)
{
    // With 32-pixel tiles, a 70 by 50 page is 3 by 2 tiles, because 70 = 2×32+6 and 50 = 32+18.
    // The right and bottom tiles are only partly filled.
    QTemporaryDir dir;
    const QImage images[] = {tifffiles::bilevelPattern(70, 50), tifffiles::greyPattern(70, 50),
                             tifffiles::colourPattern(70, 50)};
    std::vector<TiffPage> written;
    for (const QImage& image : images) {
        TiffPage page;
        page.image = image;
        page.compression = COMPRESSION_LZW;
        page.minIsBlack = true;
        // The tile size, set on all three pages, is what sends them through the general RGBA path.
        page.tileSize = 32;
        written.push_back(page);
    }
    const QString path = dir.filePath(QStringLiteral("tiled.tif"));
    ASSERT_TRUE(tifffiles::writeTiff(path, written));
    const Result<std::vector<Page>> pages = TiffDocumentReader().read(path);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    ASSERT_EQ(pages.value().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages.value()[i].image().format(), images[i].format());
        EXPECT_TRUE(tifffiles::samePixels(pages.value()[i].image(), images[i]));
    }
    // Even though the bilevel page was written as min-is-black, its colour 0 must come back white.
    EXPECT_EQ(pages.value()[0].image().color(0), qRgb(255, 255, 255));
}

// The reader converts pixels per centimetre by multiplying by 2.54 and rounds to the nearest whole
// number rather than cutting off: 38.5 × 2.54 = 97.79 gives 98, and 80 × 2.54 = 203.2 gives 203.
TEST(TiffReaderTest, CentimetreResolutionBecomesDotsPerInch)
{
    QTemporaryDir dir;
    TiffPage page;
    page.image = tifffiles::bilevelPattern(16, 16);
    page.xResolution = 80.0f; // 203.2 dpi
    page.yResolution = 38.5f; // 97.79 dpi
    page.resolutionUnit = RESUNIT_CENTIMETER;
    const QString path = dir.filePath(QStringLiteral("cm.tif"));
    ASSERT_TRUE(tifffiles::writeTiff(path, {page}));
    const Result<std::vector<Page>> pages = TiffDocumentReader().read(path);
    ASSERT_TRUE(pages.ok());
    EXPECT_EQ(pages.value().front().parameters().dpiX, 203);
    EXPECT_EQ(pages.value().front().parameters().dpiY, 98);
}

TEST(TiffReaderTest, PageWithAlphaIsReadThroughTheGeneralPath)
{
    QTemporaryDir dir;
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(qRgba(200, 10, 10, 255));
    // Row 5 is half transparent (alpha 128); the rest of the page is opaque.
    for (int x = 0; x < 30; ++x)
        image.setPixel(x, 5, qRgba(0, 0, 200, 128));
    TiffPage page;
    page.image = image;
    page.compression = COMPRESSION_LZW;
    const QString path = dir.filePath(QStringLiteral("rgba.tif"));
    ASSERT_TRUE(tifffiles::writeTiff(path, {page}));
    const Result<std::vector<Page>> pages = TiffDocumentReader().read(path);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    const QImage& read = pages.value().front().image();
    EXPECT_EQ(read.format(), QImage::Format_ARGB32);
    EXPECT_EQ(read.pixel(3, 3), qRgba(200, 10, 10, 255));
    // Only the alpha is checked on the half-transparent row; the opaque pixel at (3, 3) must read
    // back exactly.
    EXPECT_EQ(qAlpha(read.pixel(3, 5)), 128);
}

namespace {

// One damaged input. fileName's extension picks the reader. A null damage writes no file at all,
// which gives the missing-file case.
struct DamagedCase
{
    const char* name;
    const char* fileName;
    // Makes the damaged file from a good two-page G4 document.
    QByteArray (*damage)(const QByteArray& good);
    // A word the message must hold besides the file name, if any.
    const char* mentions = nullptr;
};

// Keeps the first half of the file, rounded down.
QByteArray truncatedInTheMiddle(const QByteArray& good)
{
    return good.left(good.size() / 2);
}

// The directories stay whole, but the compressed pixels are overwritten.
QByteArray corruptedPixels(const QByteArray& good)
{
    // Changes start at byte 8, so the header survives, and stop at a third of the file.
    QByteArray bytes = good;
    for (int i = 8; i < bytes.size() / 3; ++i)
        bytes[i] = static_cast<char>(0x5a ^ (i * 31));
    return bytes;
}

// 4000 bytes from a fixed formula, the same on every run. The good file is ignored.
QByteArray garbage(const QByteArray&)
{
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes.append(static_cast<char>((i * 7919) % 251));
    return bytes;
}

// A zero-byte file; its case requires the word "empty" in the message.
QByteArray empty(const QByteArray&)
{
    return {};
}

// Keeps only the 8-byte header of the good file; everything it points to is cut away.
QByteArray onlyTheHeader(const QByteArray& good)
{
    return good.left(8);
}

// A well-formed little-endian TIFF header and directory claiming a page of
// 100000 by 100000 pixels.
QByteArray absurdSize(const QByteArray&)
{
    // The directory starts right after these 8 header bytes.
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    auto put16 = [&](int v) {
        bytes.append(static_cast<char>(v & 0xff)).append(static_cast<char>(v >> 8));
    };
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto entry = [&](int tag, int type, quint32 count, quint32 value) {
        put16(tag);
        put16(type);
        put32(count);
        put32(value);
    };
    // The entry count, matching the eight entries below. Each entry is 12 bytes: a 2-byte tag, a
    // 2-byte type, a 4-byte count and a 4-byte value.
    put16(8);
    entry(256, 4, 1, 100000); // ImageWidth
    entry(257, 4, 1, 100000); // ImageLength
    entry(258, 3, 1, 1);      // BitsPerSample
    entry(259, 3, 1, 1);      // Compression none
    entry(262, 3, 1, 0);      // Photometric min-is-white
    // The case requires "100000" in the message, so the reader must report the size read from this
    // directory.
    entry(273, 4, 1, 200);    // StripOffsets
    entry(278, 4, 1, 100000); // RowsPerStrip
    entry(279, 4, 1, 16);     // StripByteCounts
    // A next-directory offset of zero means this is the only page.
    put32(0);
    bytes.append(QByteArray(64, '\0'));
    return bytes;
}

// The CRC-32 that PNG stores after each chunk. It is computed bit by bit with the reflected
// polynomial 0xedb88320, starting from all ones and inverted at the end.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<uchar>(c);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only on a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, as PNG stores its lengths and CRCs.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((value >> shift) & 0xff));
    return bytes;
}

// The length counts only the data, not the type, while the CRC covers both type and data.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    return bigEndian32(static_cast<quint32>(data.size())) + type + data +
           bigEndian32(crc32(type + data));
}

// A valid PNG header for a 100000 by 100000 colour picture, and next to no
// pixels.
QByteArray absurdSizePng(const QByteArray&)
{
    // Width and height of 100000 each, followed by the remaining five header fields.
    const QByteArray header =
        bigEndian32(100000) + bigEndian32(100000) + QByteArray("\x08\x02\0\0\0", 5);
    // libpng reads the header up to the first pixel data chunk.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\0", 4)) + pngChunk("IEND", {});
}

class DamagedTiffTest : public ::testing::TestWithParam<DamagedCase>
{
};

} // namespace

// The good file is written for every case, even when the damage ignores it. MissingFile writes
// nothing, so its path does not exist when it is read.
TEST_P(DamagedTiffTest, FailsWithATextNamingTheFile)
{
    QTemporaryDir dir;
    const QString goodPath = dir.filePath(QStringLiteral("good.tif"));
    TiffPage page;
    page.image = tifffiles::bilevelPattern(400, 600);
    page.compression = COMPRESSION_CCITTFAX4;
    ASSERT_TRUE(tifffiles::writeTiff(goodPath, {page, page}));

    const DamagedCase c = GetParam();
    const QString path = dir.filePath(QString::fromLatin1(c.fileName));
    if (c.damage != nullptr)
        testfiles::write(path, c.damage(testfiles::read(goodPath)));

    // The extension decides the reader: the .png cases go through the picture reader, while .fax
    // goes through TIFF.
    const Result<std::vector<Page>> pages = DocumentReaders::read(path);
    ASSERT_FALSE(pages.ok());
    // The path is compared in native separators, because the message is expected to name it that
    // way.
    EXPECT_TRUE(pages.status().text().contains(QDir::toNativeSeparators(path)))
        << pages.status().text().toStdString();
    if (c.mentions != nullptr) {
        EXPECT_TRUE(pages.status().text().contains(QLatin1String(c.mentions)))
            << pages.status().text().toStdString();
    }
}

// Only AbsurdSize, AbsurdSizePicture and ZeroBytes require a word besides the file name.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DamagedTiffTest,
    ::testing::Values(DamagedCase{"Truncated", "cut.tif", truncatedInTheMiddle},
                      DamagedCase{"CorruptedPixels", "bad.tif", corruptedPixels},
                      DamagedCase{"Garbage", "garbage.tif", garbage},
                      DamagedCase{"ZeroBytes", "empty.tif", empty, "empty"},
                      DamagedCase{"OnlyHeader", "header.fax", onlyTheHeader},
                      DamagedCase{"AbsurdSize", "huge.tif", absurdSize, "100000"},
                      DamagedCase{"GarbagePicture", "garbage.png", garbage},
                      DamagedCase{"AbsurdSizePicture", "huge.png", absurdSizePng, "100000"},
                      DamagedCase{"MissingFile", "nothing-here.tif", nullptr}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// Extensions are matched without regard to case (a.TIFF, a.ICO, a.PDF), and only the last one
// counts (a.b.jpg). A name with no extension goes to SinglePicture.
TEST(DocumentReadersTest, ExtensionTableChoosesTheReader)
{
    using Kind = DocumentReaders::Kind;
    const std::pair<const char*, Kind> cases[] = {
        {"a.tif", Kind::Tiff},          {"a.TIFF", Kind::Tiff},
        {"a.fax", Kind::Tiff},          {"a.g3f", Kind::Tiff},
        {"a.g3n", Kind::Tiff},          {"a.xif", Kind::Tiff},
        {"a.gif", Kind::Gif},           {"a.dcx", Kind::Dcx},
        {"a.ICO", Kind::Icon},          {"a.avi", Kind::Video},
        {"a.dcm", Kind::Dicom},         {"a.dicom", Kind::Dicom},
        {"a.dic", Kind::Dicom},         {"a.v2", Kind::Dicom},
        {"a.png", Kind::SinglePicture}, {"a.b.jpg", Kind::SinglePicture},
        {"a.PDF", Kind::Pdf},           {"a.ps", Kind::PostScript},
        {"noext", Kind::SinglePicture}};
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(DocumentReaders::kindOf(QString::fromLatin1(name)), kind) << name;
}

// DCX, video and DICOM files are recognised by their kind, but reading them fails with the file
// named, whatever they contain.
TEST(DocumentReadersTest, KindsWeDoNotReadFailNamingTheFile)
{
    QTemporaryDir dir;
    for (const char* name : {"scan.dcx", "clip.avi", "head.dcm"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // The content does not matter here: 100 bytes of 'x'.
        testfiles::write(path, QByteArray(100, 'x'));
        const Result<std::vector<Page>> pages = DocumentReaders::read(path);
        ASSERT_FALSE(pages.ok());
        EXPECT_TRUE(pages.status().text().contains(QDir::toNativeSeparators(path)));
    }
}

// Dots per metre convert to dpi with rounding: 7874 × 0.0254 = 199.99 gives 200, and 11811 ×
// 0.0254 = 299.99 gives 300.
TEST(DocumentReadersTest, SinglePicturesKeepTheirFormatAndResolution)
{
    QTemporaryDir dir;
    struct PictureCase
    {
        const char* fileName;
        QImage image;
        QImage::Format expected;
    };
    QImage colour = tifffiles::colourPattern(40, 30);
    colour.setDotsPerMeterX(11811); // 300 dpi
    colour.setDotsPerMeterY(7874);  // 200 dpi
    QImage bilevel = tifffiles::bilevelPattern(33, 21);
    bilevel.setDotsPerMeterX(11811);
    bilevel.setDotsPerMeterY(11811);
    // The BMP case checks the same colour picture through a second format. The bilevel PNG must
    // keep Mono rather than be widened.
    const PictureCase cases[] = {{"colour.png", colour, QImage::Format_RGB32},
                                 {"bilevel.png", bilevel, QImage::Format_Mono},
                                 {"colour.bmp", colour, QImage::Format_RGB32}};
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const QString path = dir.filePath(QString::fromLatin1(c.fileName));
        ASSERT_TRUE(c.image.save(path));
        const Result<std::vector<Page>> pages = DocumentReaders::read(path);
        ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
        ASSERT_EQ(pages.value().size(), 1u);
        const Page& page = pages.value().front();
        EXPECT_EQ(page.image().format(), c.expected);
        EXPECT_TRUE(tifffiles::samePixels(page.image(), c.image));
        EXPECT_EQ(page.parameters().dpiX, 300);
        // Only the colour picture has 7874 dots per metre vertically; the bilevel one has 300 dpi
        // both ways.
        EXPECT_EQ(page.parameters().dpiY, c.image.dotsPerMeterY() == 7874 ? 200 : 300);
    }
}

namespace {

// Qt writes one image per icon file; two of them are joined into one file
// with two directory entries.
QByteArray twoImageIcon(const QString& folder)
{
    // Each single-image icon file has a 6-byte header and one 16-byte directory entry before its
    // image data. The entries and the image data are taken apart here and joined below.
    QByteArray payloads[2];
    QByteArray entries[2];
    const QSize sizes[2] = {QSize(16, 16), QSize(32, 32)};
    for (int i = 0; i < 2; ++i) {
        QImage image(sizes[i], QImage::Format_ARGB32);
        image.fill(i == 0 ? Qt::red : Qt::blue);
        const QString path = folder + QStringLiteral("/single%1.ico").arg(i);
        QImageWriter writer(path, "ico");
        if (!writer.write(image))
            return {};
        const QByteArray single = testfiles::read(path);
        // 6 + 16 = 22, so in each single file the image data starts at byte 22.
        constexpr int kHeader = 6;
        constexpr int kEntry = 16;
        entries[i] = single.mid(kHeader, kEntry);
        payloads[i] = single.mid(kHeader + kEntry);
    }
    // A new header for two entries.
    QByteArray file("\0\0\1\0\2\0", 6);
    // The first image data starts after the header and both entries: 6 + 2×16 = 38.
    quint32 offset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        QByteArray entry = entries[i];
        // Bytes 12 to 15 of an entry hold its image's offset, least significant byte first. They
        // are rewritten because the copied entries still point to byte 22.
        for (int b = 0; b < 4; ++b)
            entry[12 + b] = static_cast<char>((offset >> (8 * b)) & 0xff);
        file.append(entry);
        // The second image starts at 38 plus the size of the first image's data.
        offset += static_cast<quint32>(payloads[i].size());
    }
    return file + payloads[0] + payloads[1];
}

} // namespace

TEST(DocumentReadersTest, EveryImageOfAnIconFileIsAPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icons.ico"));
    const QByteArray icon = twoImageIcon(dir.path());
    ASSERT_FALSE(icon.isEmpty());
    testfiles::write(path, icon);
    const Result<std::vector<Page>> pages = DocumentReaders::read(path);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    ASSERT_EQ(pages.value().size(), 2u);
    EXPECT_EQ(pages.value()[0].image().size(), QSize(16, 16));
    EXPECT_EQ(pages.value()[1].image().size(), QSize(32, 32));
    // Checking the second page's colour shows it is the second image, not the first read twice.
    EXPECT_EQ(QColor(pages.value()[1].image().pixel(5, 5)), QColor(Qt::blue));
}

namespace {

// A two-frame GIF of 2 by 2 pixels: frame one all black, frame two all white.
QByteArray twoFrameGif()
{
    const unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9', 'a', 2,    0, 2, 0, 0x80, 0, 0, // screen, 2-colour table
        0,    0,    0,    255,  255, 255,                            // black, white
        0x21, 0xF9, 4,    0,    10,  0,   0xFF, 0,                   // graphic control
        0x2C, 0,    0,    0,    0,   2,   0,    2, 0, 0,             // image descriptor
        2,    2,    0x84, 0x51, 0,                                   // LZW data: 4 x index 0
        0x21, 0xF9, 4,    0,    10,  0,   0xFF, 0,                   // graphic control
        0x2C, 0,    0,    0,    0,   2,   0,    2, 0, 0,             // image descriptor
        2,    2,    0x8C, 0x53, 0,                                   // LZW data: 4 x index 1
        0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

// Saved at JPEG quality 95; the allowed mean grey difference of 6.0 is looser than the TIFF JPEG
// case's 4.0.
TEST(DocumentReadersTest, JpegPictureIsOneColourPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const QImage colour = tifffiles::colourPattern(64, 48);
    ASSERT_TRUE(colour.save(path, "JPEG", 95));
    const Result<std::vector<Page>> pages = DocumentReaders::read(path);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    ASSERT_EQ(pages.value().size(), 1u);
    EXPECT_EQ(pages.value().front().image().format(), QImage::Format_RGB32);
    EXPECT_LT(tifffiles::meanGreyDifference(pages.value().front().image(), colour), 6.0);
}

// Kinds that are recognised but fail to read must not be offered for opening.
TEST(DocumentReadersTest, OpenDialogOffersWhatCanBeRead)
{
    const QStringList extensions = DocumentReaders::readableExtensions();
    for (const char* readable :
         {"tif", "tiff", "fax", "gif", "ico", "png", "bmp", "jpg", "pdf", "ps"})
        EXPECT_TRUE(extensions.contains(QLatin1String(readable))) << readable;
    for (const char* unread : {"dcx", "avi", "dcm"})
        EXPECT_FALSE(extensions.contains(QLatin1String(unread))) << unread;
    const QString filter = DocumentReaders::openDialogFilter(QStringLiteral("Documents"));
    // The filter starts with the given label, lists the TIFF patterns first and ends with the
    // closing parenthesis.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Documents (*.tif *.tiff")));
    EXPECT_TRUE(filter.endsWith(QLatin1Char(')')));
}

// Both frames cover the whole 2 by 2 screen, so one pixel per page is enough to tell them apart.
TEST(DocumentReadersTest, EveryFrameOfAGifIsAPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frames.gif"));
    testfiles::write(path, twoFrameGif());
    const Result<std::vector<Page>> pages = DocumentReaders::read(path);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    ASSERT_EQ(pages.value().size(), 2u);
    EXPECT_EQ(QColor(pages.value()[0].image().pixel(1, 1)), QColor(Qt::black));
    EXPECT_EQ(QColor(pages.value()[1].image().pixel(1, 1)), QColor(Qt::white));
}

TEST(DocumentReadersTest, TargaPictureIsOnePage)
{
    // The test is skipped rather than failed when Qt has no TGA reader installed.
    if (!QImageReader::supportedImageFormats().contains("tga"))
        GTEST_SKIP() << "Qt's TGA reader (qt6-image-formats-plugins) is not installed";
    // Uncompressed true colour, 3 by 2 pixels, top-left origin, BGR order.
    QByteArray tga(18, '\0');
    // Width and height sit in the low bytes of little-endian 16-bit fields.
    tga[2] = 2;   // true colour
    tga[12] = 3;  // width
    tga[14] = 2;  // height
    tga[16] = 24; // bits per pixel
    tga[17] = 0x20;
    // Pixels come in blue, green, red order, top row first. The first pixel (0, 0, 255) is red,
    // the third (255, 0, 0) is blue, and the middle of the second row (255, 255, 255) is white.
    const unsigned char pixels[] = {0, 0, 255, 0,   255, 0,   255, 0, 0,
                                    0, 0, 0,   255, 255, 255, 0,   0, 0};
    tga.append(reinterpret_cast<const char*>(pixels), sizeof pixels);
    // Qt reads only TGA 2.0 files, which end with this footer.
    tga.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.tga"));
    testfiles::write(path, tga);

    const Result<std::vector<Page>> pages = DocumentReaders::read(path);
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    ASSERT_EQ(pages.value().size(), 1u);
    const QImage& image = pages.value().front().image();
    EXPECT_EQ(image.size(), QSize(3, 2));
    // (0, 0) being red and (2, 0) being blue shows the reader swapped the byte order and kept the
    // top-left origin.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}
