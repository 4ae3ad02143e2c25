// The pure parts of the clipboard and the stamps: the PCX and DCX reader,
// the stamp file and name rules, the printed-size scaling, the clipboard
// layouts and the area selection.
#include "document/core/PcxReader.h"
#include "editor/core/AreaSelection.h"
#include "editor/core/LayerStack.h"
#include "editor/core/ObjectClipboardFormat.h"
#include "editor/core/StampLibrary.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// --- PCX files written the way paint programs write them -----------------------

void PutWord(QByteArray& data, int offset, int value)
{
    // Writes a 16-bit word low byte first, as every header word here is stored; the value is cut
    // to 16 bits, so callers keep within 0 to 65535.
    qToLittleEndian<quint16>(static_cast<quint16>(value), data.data() + offset);
}

// Run-length encodes one plane line as PCX does: runs of 2 or more, and any
// byte with both top bits set, go as a count byte and the value.
QByteArray Encode(const QByteArray& line)
{
    // Each run is written as a count byte (0xC0 plus the run length) and then the value, so the
    // count can reach at most 63. For example, {5, 5, 5, 0xC1} becomes C3 05 C1 C1: a run of three
    // fives, then the lone 0xC1, which needs a count of one because its top bits would otherwise
    // read as a count.
    QByteArray out;
    for (int i = 0; i < line.size();) {
        int run = 1;
        // The cap of 63 keeps the run length within the six low bits of the count byte; longer
        // runs are split over several pairs.
        while (i + run < line.size() && line[i + run] == line[i] && run < 63)
            ++run;
        const auto byte = static_cast<quint8>(line[i]);
        // A single byte below 0xC0 goes out bare. Any other single byte needs the count prefix so
        // the reader does not take it for a count.
        if (run > 1 || (byte & 0xC0) == 0xC0)
            out.append(static_cast<char>(0xC0 | run));
        out.append(line[i]);
        i += run;
    }
    return out;
}

// planesOfLines[y][p] is plane p of line y, already padded to bytesPerLine.
QByteArray Pcx(int width, int height, int bits, int planes, int bytesPerLine,
               const std::vector<std::vector<QByteArray>>& lines, int dpi,
               const QByteArray& tail = {})
{
    // The header is 128 bytes and zeroed, so every field this builder does not set, such as the
    // left and top edge and the 16-colour palette, reads as zero.
    QByteArray data(128, '\0');
    // These are the fixed leading header bytes the reader checks first; the "no PCX magic" case
    // fails because they are missing there.
    data[0] = 0x0A;
    data[1] = 5;
    data[2] = 1;
    data[3] = static_cast<char>(bits);
    // The header stores the last column and row rather than the size, hence the minus one: width 3
    // is stored as 2.
    PutWord(data, 8, width - 1);
    PutWord(data, 10, height - 1);
    // The same value is written for both axes; offsets 12 and 14 are what PcxPicture::dpiX comes
    // from, and 0 means no resolution.
    PutWord(data, 12, dpi);
    PutWord(data, 14, dpi);
    data[65] = static_cast<char>(planes);
    // Bytes per plane line; it may exceed what the width needs, and the reader must skip the
    // padding. Setting it below the width is the "lines shorter than the width" refusal.
    PutWord(data, 66, bytesPerLine);
    // Lines are encoded one after another and, within a line, plane by plane; each plane is
    // encoded on its own, so no run crosses from one plane into the next.
    for (const auto& line : lines)
        for (const QByteArray& plane : line)
            data += Encode(plane);
    // The tail follows all pixel data, which is where PalettePcx puts its palette block.
    return data + tail;
}

// A 3 x 2 picture in 24 bits: red, green, blue / white, black, grey.
QByteArray ColourPcx()
{
    // Builds one plane line of three pixels and pads it to the four bytes given as bytesPerLine
    // below.
    const auto plane = [](std::initializer_list<int> values) {
        QByteArray line;
        for (int v : values)
            line.append(static_cast<char>(v));
        line.append('\0'); // padded to an even byte count
        return line;
    };
    // The second line sets each pixel to the same value in all three planes, giving white, black
    // and (128, 128, 128): the grey the test checks at (2, 1).
    return Pcx(3, 2, 8, 3, 4,
               {{plane({255, 0, 0}), plane({0, 255, 0}), plane({0, 0, 255})},
                {plane({255, 0, 128}), plane({255, 0, 128}), plane({255, 0, 128})}},
               300);
}

// A 10 x 2 black-and-white picture: black left half on the first line.
QByteArray MonoPcx()
{
    // A set bit is colour 1, white: the first line is 5 black, 5 white.
    const QByteArray first("\x07\xC0", 2);
    // Every bit of the first byte is set, and the two top bits of the second byte hold pixels 8
    // and 9; its six low bits are padding. Both bytes have their top bits set, so Encode writes
    // each as a count of one: C1 FF, C1 C0.
    const QByteArray second("\xFF\xC0", 2);
    // One plane of 1 bit with 2 bytes per line gives 16 bits for 10 pixels.
    return Pcx(10, 2, 1, 1, 2, {{first}, {second}}, 200);
}

// An 8 x 1 palette picture with its VGA palette at the end.
QByteArray PalettePcx()
{
    // The pixels are palette indices 0 to 7.
    QByteArray line;
    for (int i = 0; i < 8; ++i)
        line.append(static_cast<char>(i));
    // The palette block is a marker byte followed by 256 red, green and blue triples.
    QByteArray palette(1 + 768, '\0');
    // This marker is what the reader looks for in front of the 768 palette bytes.
    palette[0] = 0x0C;
    // Entry i is (i*10 mod 256, 7, 255-i), so index 3 gives (30, 7, 252), as
    // ReadsEachPixelFormatWithItsResolution expects.
    for (int i = 0; i < 256; ++i) {
        // The modulo keeps red within a byte once i*10 passes 255: for example, index 30 gives 300
        // % 256 = 44.
        palette[1 + 3 * i] = static_cast<char>(i * 10 % 256);
        palette[2 + 3 * i] = static_cast<char>(7);
        palette[3 + 3 * i] = static_cast<char>(255 - i);
    }
    // A dpi of 0 leaves the header without a resolution, so the reader reports dpiX 0.
    return Pcx(8, 1, 8, 1, 8, {{line}}, 0, palette);
}

// Builds a DCX container: a four-byte leading value, one four-byte offset per page, and a zero
// offset that ends the list, followed by the pages. Two pages give a 16-byte table, and the first
// page starts at 16.
QByteArray Dcx(const std::vector<QByteArray>& pages)
{
    // The size has room for the leading value, one offset per page and the closing zero. With no
    // pages it is 8 bytes: the leading value and the zero, which the reader refuses as "DCX
    // without pages".
    QByteArray data(4 + 4 * (static_cast<int>(pages.size()) + 1), '\0');
    qToLittleEndian<quint32>(987654321, data.data());
    for (size_t i = 0; i < pages.size(); ++i) {
        // data.size() is read before the page is appended, so each offset points at the start of
        // its own page.
        qToLittleEndian<quint32>(static_cast<quint32>(data.size()), data.data() + 4 + 4 * i);
        data += pages[i];
    }
    return data;
}
} // namespace

// readPcx reads a single picture, while read below takes either a PCX or a DCX file and returns a
// list.
TEST(PcxReaderTest, ReadsEachPixelFormatWithItsResolution)
{
    // Each of the three pictures takes a different pixel path: three 8-bit planes, one 1-bit
    // plane, and 8-bit indices into the trailing palette.
    const Result<PcxPicture> colour = PcxReader::readPcx(ColourPcx());
    ASSERT_TRUE(colour.ok()) << colour.status().text().toStdString();
    EXPECT_EQ(colour.value().image.size(), QSize(3, 2));
    EXPECT_EQ(colour.value().dpiX, 300);
    EXPECT_EQ(colour.value().image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(colour.value().image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(colour.value().image.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(colour.value().image.pixel(2, 1), qRgb(128, 128, 128));

    const Result<PcxPicture> mono = PcxReader::readPcx(MonoPcx());
    ASSERT_TRUE(mono.ok()) << mono.status().text().toStdString();
    EXPECT_EQ(mono.value().image.size(), QSize(10, 2));
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(mono.value().image.pixel(x, 0), x < 5 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x;
        EXPECT_EQ(mono.value().image.pixel(x, 1), qRgb(255, 255, 255)) << x;
    }

    const Result<PcxPicture> palette = PcxReader::readPcx(PalettePcx());
    ASSERT_TRUE(palette.ok()) << palette.status().text().toStdString();
    EXPECT_EQ(palette.value().dpiX, 0) << "no resolution in the header";
    EXPECT_EQ(palette.value().image.pixel(3, 0), qRgb(30, 7, 252));
}

TEST(PcxReaderTest, ReadsEveryPageOfADcxFile)
{
    // The pages differ in size and format, so a reader that reused the first header for the second
    // page would fail the size check.
    const Result<std::vector<PcxPicture>> pages = PcxReader::read(Dcx({MonoPcx(), ColourPcx()}));
    ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
    ASSERT_EQ(pages.value().size(), 2u);
    EXPECT_EQ(pages.value()[0].image.size(), QSize(10, 2));
    EXPECT_EQ(pages.value()[1].image.size(), QSize(3, 2));
}

TEST(PcxReaderTest, RefusesBrokenFilesWithAReason)
{
    // Each case breaks one thing in otherwise good data. Offset 8 set to 65000 means a width of
    // 65001, and the reader must refuse it.
    QByteArray hugeSize = ColourPcx();
    PutWord(hugeSize, 8, 65000);
    QByteArray shortLines = ColourPcx();
    PutWord(shortLines, 66, 1);
    QByteArray badPlanes = ColourPcx();
    badPlanes[65] = 7;
    // Only the header is kept, followed by a count byte of 63 whose value byte never comes.
    QByteArray runPastEnd = ColourPcx().left(128);
    runPastEnd.append(static_cast<char>(0xFF)); // a run whose value byte is missing
    QByteArray dcxBeyondEnd = Dcx({MonoPcx()});
    // Moves the first page's offset a gigabyte past the end of the data.
    qToLittleEndian<quint32>(1u << 30, dcxBeyondEnd.data() + 4);
    const struct
    {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"header cut", ColourPcx().left(60)},
        {"no PCX magic", QByteArray(200, 'x')},
        {"data ends early", ColourPcx().left(140)},
        {"huge size", hugeSize},
        {"lines shorter than the width", shortLines},
        {"unknown plane count", badPlanes},
        {"run value missing", runPastEnd},
        {"DCX page beyond the end", dcxBeyondEnd},
        {"DCX without pages", Dcx({})},
    };
    // Every case must fail both in read, with a non-empty reason, and in the bool-only
    // parsePcxOrDcx.
    for (const auto& c : cases) {
        const Result<std::vector<PcxPicture>> read = PcxReader::read(c.data);
        EXPECT_FALSE(read.ok()) << c.what;
        if (!read.ok()) {
            EXPECT_FALSE(read.status().text().isEmpty()) << c.what;
        }
        EXPECT_FALSE(PcxReader::parsePcxOrDcx(c.data)) << c.what;
    }
}

// --- Stamp files and names --------------------------------------------------------

TEST(StampLibraryTest, OnlyTheFixedExtensionsAreStamps)
{
    // Extensions are matched without regard to case, and only against the fixed set: ".jpeg" and
    // ".tiff" are refused, as are names whose last extension differs. A name that is only an
    // extension, such as ".tif", still counts.
    const struct
    {
        const char* name;
        bool stamp;
    } cases[] = {{"a.GIF", true},   {"c.tif", true},      {"d.PcX", true},  {"e.png", true},
                 {"f.bmp", true},   {"g.tga", true},      {"h.jpg", true},  {"i.dcx", true},
                 {"b.jpeg", false}, {"j.tiff", false},    {"noext", false}, {"k.if", false},
                 {"l.g", false},    {"m.gif.txt", false}, {".tif", true}};
    for (const auto& c : cases)
        EXPECT_EQ(StampLibrary::IsStampFileName(QString::fromLatin1(c.name)), c.stamp) << c.name;
}

TEST(StampLibraryTest, TheFolderListsStampFilesOnly)
{
    // The files are created empty, so the listing can go by name alone.
    QTemporaryDir folder;
    for (const char* name : {"a.GIF", "b.jpeg", "c.tif", "notes.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList listed = StampLibrary::ListStampFiles(folder.path());
    // Sorted first, so the comparison does not depend on the order in which the folder lists its
    // files.
    listed.sort();
    EXPECT_EQ(listed, QStringList({QStringLiteral("a.GIF"), QStringLiteral("c.tif")}));
}

TEST(StampLibraryTest, TheFolderLiesInTheUserFolderWhenItExists)
{
    // The user folder is not created until after the first check, so both branches are tested in
    // one run.
    QTemporaryDir base;
    const QString user = base.filePath(QStringLiteral("user"));
    const QString settingsFile = base.filePath(QStringLiteral("portable/Quillon2.ini"));
    // Both answers end in a slash, and the expected strings must keep it.
    EXPECT_EQ(StampLibrary::StampsFolderFor(user, settingsFile),
              base.filePath(QStringLiteral("portable/Stamps/")))
        << "no user folder: beside the settings file";
    ASSERT_TRUE(QDir().mkpath(user));
    EXPECT_EQ(StampLibrary::StampsFolderFor(user, settingsFile), user + QStringLiteral("/Stamps/"));
}

TEST(StampLibraryTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    // Empty names and names that merely begin with dots are accepted. Any separator, drive prefix,
    // or name that is exactly "." or ".." is refused, and the refusal text must repeat the name.
    const struct
    {
        const char* name;
        bool accepted;
    } cases[] = {{"sig", true},      {"", true},          {"my seal 2", true},
                 {"..sig", true},    {"../sig", false},   {"..\\sig", false},
                 {"sub/sig", false}, {"/etc/sig", false}, {"C:sig", false},
                 {"..", false},      {".", false},        {"a\\..\\..\\b", false}};
    for (const auto& c : cases) {
        const Status checked = StampLibrary::CheckStampName(QString::fromLatin1(c.name));
        EXPECT_EQ(checked.ok(), c.accepted) << c.name;
        if (!checked.ok()) {
            EXPECT_TRUE(checked.text().contains(QString::fromLatin1(c.name))) << c.name;
        }
    }
}

TEST(StampLibraryTest, AStampKeepsItsPrintedSize)
{
    // PrintedSize scales each axis by page dpi over stamp dpi. For example, 600 x 300 at 300 dpi
    // on a 204 x 98 page becomes 600*204/300 = 408 by 300*98/300 = 98. A zero on either side
    // leaves the pixel size unchanged.
    const struct
    {
        const char* what;
        QSize pixels;
        int stampDpi, pageDpiX, pageDpiY;
        QSize shown;
    } cases[] = {
        {"300 dpi stamp on a 200 dpi page", {600, 300}, 300, 200, 200, {400, 200}},
        {"fax normal page", {600, 300}, 300, 204, 98, {408, 98}},
        {"stamp without resolution", {600, 300}, 0, 200, 200, {600, 300}},
        {"page without resolution", {600, 300}, 300, 0, 0, {600, 300}},
        {"same resolution", {123, 45}, 200, 200, 200, {123, 45}},
    };
    // One stamp dpi is passed for both axes, so these cases test only different page resolutions
    // per axis.
    for (const auto& c : cases)
        EXPECT_EQ(
            StampLibrary::PrintedSize(c.pixels, c.stampDpi, c.stampDpi, c.pageDpiX, c.pageDpiY),
            c.shown)
            << c.what;
}

TEST(StampLibraryTest, StarterStampsAreBlackOnTransparentAt300Dpi)
{
    QTemporaryDir folder;
    // The starter stamps are written as PNG files named after their words, which is what the paths
    // below rely on.
    ASSERT_TRUE(StampLibrary::WriteStarterStamps(folder.path()).ok());
    for (const char* word : {"URGENT", "CONFIDENTIAL", "COPY"}) {
        const QString path = folder.filePath(QString::fromLatin1(word) + QStringLiteral(".png"));
        const Result<StampLibrary::StampPicture> stamp = StampLibrary::ReadStamp(path);
        ASSERT_TRUE(stamp.ok()) << word;
        EXPECT_EQ(stamp.value().dpiX, 300) << word;
        const QImage& image = stamp.value().image;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << word << ": transparent outside the frame";
        // Counts the fully opaque pixels; each must be near black, and there must be more than ten
        // rows' worth of them so that a nearly empty stamp fails.
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    EXPECT_LT(qGray(pixel), 40) << word;
                    ++black;
                }
            }
        EXPECT_GT(black, image.width() * 10) << word;
    }
}

// --- Clipboard layouts --------------------------------------------------------------

TEST(ObjectClipboardFormatTest, ObjectsComeBackAsTheyWent)
{
    // Fields are set away from their defaults wherever possible. A fontSize of 0 and a
    // transparency of 90 also test edge values, so a field that is dropped in encoding shows up as
    // a mismatch.
    ObjectStyle style;
    style.penColor = Qt::red;
    style.penStyle = ObjectStyle::PenStyle::DashDot;
    style.penWidth = 3;
    style.brushStyle = ObjectStyle::BrushStyle::Horizontal;
    style.fontFamily = QStringLiteral("Serif");
    style.fontSize = 0;
    style.italic = true;
    style.textAngle = 125;
    style.alignment = ObjectStyle::Alignment::Center;
    style.endShape = ObjectStyle::LineEnd::OUTArrow;
    style.sizeable = false;
    style.transparency = 90;
    PageObject text(PageObject::Kind::Text, QRectF(10, 20, 300, 40), style);
    text.setText(QStringLiteral("URGENT \u00e9"));
    const PageObject line(PageObject::Kind::Polyline, QVector<QPointF>{{1, 2}, {30.5, 40}, {70, 8}},
                          ObjectStyle());

    // Objects are passed by pointer, and decoding returns newly owned copies.
    const QByteArray data = ObjectClipboardFormat::encodeObjects({&text, &line});
    Result<std::vector<std::unique_ptr<PageObject>>> decoded =
        ObjectClipboardFormat::decodeObjects(data);
    ASSERT_TRUE(decoded.ok()) << decoded.status().text().toStdString();
    ASSERT_EQ(decoded.value().size(), 2u);
    const PageObject& t = *decoded.value()[0];
    EXPECT_EQ(t.kind(), PageObject::Kind::Text);
    EXPECT_EQ(t.rect(), QRectF(10, 20, 300, 40));
    EXPECT_EQ(t.text(), text.text());
    EXPECT_EQ(t.style().penColor, QColor(Qt::red));
    EXPECT_EQ(t.style().penStyle, ObjectStyle::PenStyle::DashDot);
    EXPECT_EQ(t.style().penWidth, 3);
    EXPECT_EQ(t.style().brushStyle, ObjectStyle::BrushStyle::Horizontal);
    EXPECT_EQ(t.style().fontFamily, QStringLiteral("Serif"));
    EXPECT_EQ(t.style().fontSize, 0);
    EXPECT_TRUE(t.style().italic);
    EXPECT_EQ(t.style().textAngle, 125);
    EXPECT_EQ(t.style().alignment, ObjectStyle::Alignment::Center);
    EXPECT_EQ(t.style().endShape, ObjectStyle::LineEnd::OUTArrow);
    EXPECT_FALSE(t.style().sizeable);
    EXPECT_EQ(t.style().transparency, 90);
    EXPECT_EQ(decoded.value()[1]->kind(), PageObject::Kind::Polyline);
    // The fractional point 30.5 checks that coordinates are not rounded to whole numbers on the
    // way through.
    EXPECT_EQ(decoded.value()[1]->points(), line.points());
}

TEST(ObjectClipboardFormatTest, OtherLayoutsAndDamageAreRefusedClearly)
{
    const PageObject box(PageObject::Kind::Box, QRectF(0, 0, 10, 10), ObjectStyle());
    // These edits rely on the encoded layout keeping, in big-endian order, the layout version at
    // byte 4, the object count at byte 8 and the first object's kind at byte 12.
    const QByteArray good = ObjectClipboardFormat::encodeObjects({&box});
    QByteArray newer = good;
    qToBigEndian<quint32>(ObjectClipboardFormat::kObjectsVersion + 1, newer.data() + 4);
    QByteArray badKind = good;
    qToBigEndian<qint32>(77, badKind.data() + 12);
    QByteArray hugeCount = good;
    // A count of 0x7FFFFFFF must be refused as damage rather than used to reserve room for that
    // many objects.
    qToBigEndian<qint32>(0x7FFFFFFF, hugeCount.data() + 8);
    const struct
    {
        const char* what;
        QByteArray data;
        const char* says;
    } cases[] = {
        {"a newer layout", newer, "another version"},
        {"not ours", QByteArray("hello world, these are no objects"), "no objects"},
        {"cut short", good.left(good.size() - 5), "damaged"},
        {"unknown kind", badKind, "damaged"},
        {"impossible count", hugeCount, "damaged"},
    };
    // Each refusal is checked by a word in its text, so a newer layout is reported differently
    // from damage.
    for (const auto& c : cases) {
        const auto decoded = ObjectClipboardFormat::decodeObjects(c.data);
        ASSERT_FALSE(decoded.ok()) << c.what;
        EXPECT_TRUE(decoded.status().text().contains(QLatin1String(c.says)))
            << c.what << ": " << decoded.status().text().toStdString();
    }
}

TEST(ObjectClipboardFormatTest, RawPicturesKeepFormatAlphaAndResolution)
{
    QImage alpha(7, 3, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 40));
    alpha.setPixel(6, 2, qRgba(255, 0, 0, 200));
    alpha.setDotsPerMeterX(11811); // 300 dpi
    alpha.setDotsPerMeterY(3858);  // 98 dpi
    // A width of 13 leaves padding bits in each row, which the round trip must not turn into
    // pixels.
    QImage mono(13, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Index 0 is white in the colour table, so the only black pixel is the one set at (12, 1).
    mono.fill(0);
    mono.setPixel(12, 1, 1);
    for (const QImage& image : {alpha, mono}) {
        const Result<QImage> back =
            ObjectClipboardFormat::decodeRawImage(ObjectClipboardFormat::encodeRawImage(image));
        ASSERT_TRUE(back.ok()) << back.status().text().toStdString();
        EXPECT_EQ(back.value().format(), image.format());
        EXPECT_EQ(back.value(), image);
        EXPECT_EQ(back.value().dotsPerMeterX(), image.dotsPerMeterX());
        EXPECT_EQ(back.value().dotsPerMeterY(), image.dotsPerMeterY());
    }
    const QByteArray data = ObjectClipboardFormat::encodeRawImage(alpha);
    // Dropping even the last byte must be refused.
    EXPECT_FALSE(ObjectClipboardFormat::parseRawImage(data.left(data.size() - 1)));
    QByteArray huge = data;
    // Width and height at bytes 12 and 16 are raised to 30000 each, far more pixels than the data
    // holds.
    qToBigEndian<qint32>(30000, huge.data() + 12);
    qToBigEndian<qint32>(30000, huge.data() + 16);
    EXPECT_FALSE(ObjectClipboardFormat::parseRawImage(huge)) << "size larger than the data";
}

// --- Areas ---------------------------------------------------------------------------

TEST(AreaSelectionTest, CopiesTheBoundingBoxWithGreyOutsideTheShape)
{
    QImage page(100, 80, QImage::Format_ARGB32);
    page.fill(Qt::white);
    const QColor grey = LayerStack::backgroundColor();
    // The triangle's bounding box runs from (10, 10) to (90, 70), so the copy is 80 x 60. Piece
    // pixel (75, 55) is page pixel (85, 65), beyond the slanted edge and so outside the triangle.
    const AreaSelection triangle =
        AreaSelection::polygon(QPolygonF({{10, 10}, {90, 10}, {10, 70}}));
    const QImage piece = triangle.copyFrom(page, grey);
    EXPECT_EQ(piece.size(), QSize(80, 60));
    EXPECT_EQ(piece.pixel(5, 5), qRgb(255, 255, 255)) << "inside the triangle";
    EXPECT_EQ(QColor(piece.pixel(75, 55)), grey) << "outside, in the box";

    const QImage box = AreaSelection::rectangle(QRectF(20, 30, 10, 5)).copyFrom(page, grey);
    EXPECT_EQ(box.size(), QSize(10, 5));
    EXPECT_EQ(box.pixel(0, 0), qRgb(255, 255, 255));

    // fill paints the page itself inside the shape only: the centre (20, 20) turns grey, while the
    // corner of the ellipse's box stays white.
    AreaSelection::ellipse(QRectF(0, 0, 40, 40)).fill(page, grey);
    EXPECT_EQ(QColor(page.pixel(20, 20)), grey);
    EXPECT_EQ(page.pixel(1, 1), qRgb(255, 255, 255)) << "the ellipse leaves its corners";
    EXPECT_TRUE(AreaSelection().isEmpty());
    // Two points enclose no area, so the polygon counts as empty.
    EXPECT_TRUE(AreaSelection::polygon(QPolygonF(QList<QPointF>{{0, 0}, {5, 5}})).isEmpty());
}

// Every reader of outside data meets damaged copies of good data: each must
// answer, with a picture or a refusal, and never read past its buffer.
TEST(ClipboardStampsCoreTest, DamagedDataIsAnsweredNotMisread)
{
    const PageObject box(PageObject::Kind::Polyline, QVector<QPointF>{{1, 2}, {3, 4}},
                         ObjectStyle());
    // The picture is indexed, so the raw image reader also meets a colour table.
    QImage picture(5, 4, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(1);
    const struct
    {
        const char* what;
        QByteArray good;
        bool (*parse)(const QByteArray&);
    } readers[] = {
        {"PCX", ColourPcx(), PcxReader::parsePcxOrDcx},
        {"palette PCX", PalettePcx(), PcxReader::parsePcxOrDcx},
        {"DCX", Dcx({MonoPcx(), ColourPcx()}), PcxReader::parsePcxOrDcx},
        {"objects", ObjectClipboardFormat::encodeObjects({&box}),
         ObjectClipboardFormat::parseObjects},
        {"raw picture", ObjectClipboardFormat::encodeRawImage(picture),
         ObjectClipboardFormat::parseRawImage},
    };
    // A fixed sequence of changes, so that a failure comes back every run.
    quint32 state = 12345;
    // A linear congruential step from a fixed seed; the low eight bits are shifted away and the
    // rest is used.
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (const auto& r : readers) {
        // The good data must be accepted first; otherwise every damaged round would be refused for
        // the wrong reason and would test nothing.
        EXPECT_TRUE(r.parse(r.good)) << r.what;
        for (int round = 0; round < 3000; ++round) {
            QByteArray damaged = r.good;
            // Each round changes one to four random bytes of a fresh copy, so the damage never
            // builds up from one round to the next.
            const int changes = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < changes; ++i)
                damaged[static_cast<int>(next() % damaged.size())] = static_cast<char>(next());
            // One round in five, roughly, also cuts the data to a random shorter length, down to
            // nothing.
            if (next() % 5 == 0)
                damaged.truncate(static_cast<int>(next() % damaged.size()));
            // The answer is not checked, since a damaged copy may still be valid. What the round
            // tests is only that the reader returns without running past the buffer.
            r.parse(damaged);
        }
    }
}
