// Writes the binary samples of the document fuzz targets into the corpus
// folder given as argument (fuzz/corpus): small TIFF files in the layouts
// and compressions documents come in, and one picture of every kind the
// picture target reads. Run by `tools/fuzz.sh --samples`; the text samples are
// written by hand.
#include "editor/core/ObjectClipboardFormat.h"
#include "editor/core/PageObject.h"
#include "fax/core/FaxImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <tiffio.h>
#include <vector>

namespace {

// 48 columns fill three 16-pixel tiles exactly, while 20 rows leave the second row of tiles only
// four rows deep, and 8-row strips come out as 8, 8 and 4 rows.
constexpr int kWidth = 48;
constexpr int kHeight = 20;

// A picture with text-like strokes, a tint and a photo-like gradient, so that
// every reduction to black and white has something to do.
QImage samplePicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 12, (x + y) * 3));
    }
    QPainter painter(&image);
    painter.fillRect(4, 4, 20, 3, Qt::black);
    painter.fillRect(30, 2, 3, 14, Qt::white);
    return image;
}

// pages is the number of directories written to one file; tiled picks 16x16 tiles instead of 8-row
// strips.
struct TiffLayout
{
    const char* name;
    int compression;
    int bitsPerSample;
    int samplesPerPixel;
    int photometric;
    int pages;
    bool tiled;
};

// A pixel value of the sample picture in the layout's terms.
unsigned sampleValue(const QImage& picture, int x, int y, int sample, const TiffLayout& layout)
{
    const QRgb rgb = picture.pixel(x, y);
    const int grey = qGray(rgb);
    // Values are scaled to the sample depth by integer division: with 4 bits max is 15, so grey
    // 200 gives 200*15/255=11, and MINISWHITE turns that into 4.
    const int max = (1 << layout.bitsPerSample) - 1;
    if (layout.samplesPerPixel >= 3) {
        // Index 3 is reached only by the 4-sample layout and gives its alpha sample full opacity.
        const int channel[] = {qRed(rgb), qGreen(rgb), qBlue(rgb), 255};
        return unsigned(channel[sample] * max / 255);
    }
    const int value = grey * max / 255;
    return unsigned(layout.photometric == PHOTOMETRIC_MINISWHITE ? max - value : value);
}

QByteArray scanline(const QImage& picture, int y, const TiffLayout& layout)
{
    // Rows round up to whole bytes: 48 one-bit samples need 6 bytes, 48 pixels of four 8-bit
    // samples need 192.
    const int bitsPerRow = kWidth * layout.bitsPerSample * layout.samplesPerPixel;
    QByteArray row((bitsPerRow + 7) / 8, '\0');
    int bit = 0;
    for (int x = 0; x < kWidth; ++x) {
        for (int s = 0; s < layout.samplesPerPixel; ++s) {
            const unsigned value = sampleValue(picture, x, y, s, layout);
            // Sample bits go out most significant first and fill each byte from 0x80 down, the
            // order TIFF expects for contiguous samples.
            for (int b = layout.bitsPerSample - 1; b >= 0; --b, ++bit) {
                if (value & (1u << b))
                    row[bit / 8] = char(row.at(bit / 8) | (0x80 >> (bit % 8)));
            }
        }
    }
    return row;
}

bool writeTiff(const QString& path, const TiffLayout& layout)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    const QImage picture = samplePicture();
    bool ok = true;
    // Each page becomes a new directory, so every tag is set again for it; a failed write stops
    // the loop with ok false.
    for (int page = 0; page < layout.pages && ok; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 204.0);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 98.0);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // The fourth sample must be declared an extra sample, here associated alpha.
        if (layout.samplesPerPixel == 4) {
            const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            // The colour map has one entry per possible value on each channel, 16 for 4 bits and
            // 256 for 8; red rises from 0 to 65535 and green falls as red rises.
            const int entries = 1 << layout.bitsPerSample;
            std::vector<uint16_t> red(entries), green(entries), blue(entries);
            for (int i = 0; i < entries; ++i) {
                red[i] = uint16_t(i * 65535 / (entries - 1));
                green[i] = uint16_t(65535 - red[i]);
                blue[i] = uint16_t((i * 7919) & 0xFFFF);
            }
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        // The JPEG quality tag is only accepted once JPEG compression is set, which the
        // compression tag above has done.
        if (layout.compression == COMPRESSION_JPEG)
            TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 50);
        if (layout.tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
            // rowBytes is the tile size over its 16 rows: 2 bytes for a bilevel tile, 64 for an
            // RGBA one.
            const tmsize_t tileSize = TIFFTileSize(tiff);
            // Six tiles for 48x20; in the lower row of tiles only rows 16 to 19 are copied and the
            // rest stay zero.
            for (uint32_t ty = 0; ty < kHeight && ok; ty += 16) {
                for (uint32_t tx = 0; tx < kWidth && ok; tx += 16) {
                    QByteArray tile(tileSize, '\0');
                    const int rowBytes = int(tileSize / 16);
                    for (int y = 0; y < 16 && int(ty) + y < kHeight; ++y) {
                        const QByteArray row = scanline(picture, int(ty) + y, layout);
                        // Byte offset of the tile's first column in the scanline, e.g. 2 bytes for
                        // the bilevel column at 16; leftJustified pads with zeros if the row runs
                        // short.
                        const int from =
                            int(tx) * layout.bitsPerSample * layout.samplesPerPixel / 8;
                        tile.replace(y * rowBytes, rowBytes,
                                     row.mid(from, rowBytes).leftJustified(rowBytes, '\0'));
                    }
                    ok = TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) >= 0;
                }
            }
        } else {
            // Rows must be written in order from 0, one call each, for the strips to be filled.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
            for (int y = 0; y < kHeight && ok; ++y) {
                QByteArray row = scanline(picture, y, layout);
                ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
            }
        }
        ok = ok && TIFFWriteDirectory(tiff);
    }
    // Closed whether or not the writing succeeded; a failed file may be left half written.
    TIFFClose(tiff);
    return ok;
}

// Each name becomes the file tiff/<name>.tif.
const TiffLayout kTiffLayouts[] = {
    {"bilevel-none", COMPRESSION_NONE, 1, 1, PHOTOMETRIC_MINISWHITE, 1, false},
    {"bilevel-g3", COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE, 2, false},
    {"bilevel-g4-minisblack", COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISBLACK, 1, false},
    {"bilevel-rle", COMPRESSION_CCITTRLE, 1, 1, PHOTOMETRIC_MINISWHITE, 1, false},
    {"bilevel-packbits-tiled", COMPRESSION_PACKBITS, 1, 1, PHOTOMETRIC_MINISWHITE, 1, true},
    {"grey4-lzw", COMPRESSION_LZW, 4, 1, PHOTOMETRIC_MINISBLACK, 1, false},
    {"grey8-deflate", COMPRESSION_ADOBE_DEFLATE, 8, 1, PHOTOMETRIC_MINISBLACK, 1, false},
    {"grey16-none", COMPRESSION_NONE, 16, 1, PHOTOMETRIC_MINISBLACK, 1, false},
    {"palette8-lzw", COMPRESSION_LZW, 8, 1, PHOTOMETRIC_PALETTE, 2, false},
    {"palette4-packbits", COMPRESSION_PACKBITS, 4, 1, PHOTOMETRIC_PALETTE, 1, false},
    {"rgb-jpeg", COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_RGB, 1, false},
    {"rgba-lzw-tiled", COMPRESSION_LZW, 8, 4, PHOTOMETRIC_RGB, 1, true},
};

// The picture target takes the extension from the first byte: see picture.cpp.
struct PictureSample
{
    // selector is the first byte of the sample file, placed before the encoded picture.
    const char* name;
    const char* format;
    char selector;
};

// Selector 3 is absent here because the GIF sample is written from the byte table below.
const PictureSample kPictureSamples[] = {
    {"png", "PNG", 0}, {"bmp", "BMP", 1}, {"jpg", "JPG", 2}, {"ico", "ICO", 4},
    {"pbm", "PBM", 5}, {"pgm", "PGM", 6}, {"ppm", "PPM", 7},
};

// Two frames of one pixel each, as the smallest animated GIF.
const unsigned char kTwoFrameGif[] = {
    'G', 'I', 'F',  '8',  '9', 'a',  1, 0, 1,    0,    0x80, 0,    0, 0xFF, 0xFF, 0xFF, 0,
    0,   0,   0x21, 0xF9, 4,   0,    0, 0, 0,    0,    0x2C, 0,    0, 0,    0,    1,    0,
    1,   0,   0,    2,    2,   0x44, 1, 0, 0x21, 0xF9, 4,    0,    0, 0,    0,    0,    0x2C,
    0,   0,   0,    0,    1,   0,    1, 0, 0,    2,    2,    0x4C, 1, 0,    0x3B};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Objects of every kind with a few styles, as a copy in one window puts
// them on the clipboard, and a picture in our raw layout.
bool writeClipboardSamples(const QDir& corpus)
{
    ObjectStyle plain;
    ObjectStyle styled;
    styled.penColor = Qt::red;
    styled.fontFamily = QStringLiteral("DejaVu Sans");
    styled.fontSize = 0;
    styled.textAngle = 125;
    std::vector<std::unique_ptr<PageObject>> objects;
    const QRectF box(10, 20, 120, 40);
    for (const PageObject::Kind kind :
         {PageObject::Kind::Line, PageObject::Kind::Box, PageObject::Kind::Ellipse,
          PageObject::Kind::Text, PageObject::Kind::Memo})
        objects.push_back(
            std::make_unique<PageObject>(kind, box, objects.size() % 2 ? styled : plain));
    // Indexes follow the push order above, so 3 is the Text object and 4 the Memo.
    objects[3]->setText(QStringLiteral("URGENT"));
    objects[4]->setText(QStringLiteral("two\nlines"));
    objects.push_back(std::make_unique<PageObject>(
        PageObject::Kind::Polyline, QVector<QPointF>{{0, 0}, {30, 40}, {60, 5}}, styled));
    std::vector<const PageObject*> all;
    for (const auto& object : objects)
        all.push_back(object.get());
    QImage picture(5, 3, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    // The clipboard target reads an even first byte as the objects layout and an odd one as the
    // raw picture layout.
    return writeFile(corpus.filePath(QStringLiteral("clipboard/objects")),
                     char(0) + ObjectClipboardFormat::encodeObjects(all)) &&
           writeFile(corpus.filePath(QStringLiteral("clipboard/one-text")),
                     char(0) + ObjectClipboardFormat::encodeObjects({all[3]})) &&
           writeFile(corpus.filePath(QStringLiteral("clipboard/raw-image")),
                     char(1) + ObjectClipboardFormat::encodeRawImage(picture));
}

} // namespace

int main(int argc, char** argv)
{
    // Image format plugins used by QImage::save are found through the application object.
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        // 2 marks a wrong call, 1 at the end any sample that could not be written.
        return 2;
    }
    const QDir corpus(QFile::decodeName(argv[1]));
    // Results are not checked here; a folder that cannot be made shows up as failed writes below.
    corpus.mkpath(QStringLiteral("tiff"));
    corpus.mkpath(QStringLiteral("picture"));
    corpus.mkpath(QStringLiteral("clipboard"));
    bool ok = writeClipboardSamples(corpus);
    // Every layout is tried even after a failure, so all failing samples are reported.
    for (const TiffLayout& layout : kTiffLayouts) {
        const bool written = writeTiff(
            corpus.filePath(QStringLiteral("tiff/%1.tif").arg(QLatin1String(layout.name))), layout);
        if (!written)
            std::fprintf(stderr, "cannot write the %s sample\n", layout.name);
        ok = ok && written;
    }
    // Our own fax image: Group 4 strips the writer may pass through.
    std::vector<Page> pages;
    pages.emplace_back(samplePicture(), PageParameters{});
    pages.push_back(Page::blank(QSize(kWidth, kHeight)));
    // The fax image is written before ok is looked at, so it is made even when an earlier sample
    // failed.
    ok = WriteFaxImage(pages, corpus.filePath(QStringLiteral("tiff/fax-image.tif"))).ok() && ok;

    for (const PictureSample& sample : kPictureSamples) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoded into memory so the selector byte can be put before the encoded bytes.
        const bool saved = samplePicture().save(&buffer, sample.format);
        if (!saved)
            std::fprintf(stderr, "cannot write the %s sample\n", sample.name);
        ok =
            ok && saved &&
            writeFile(corpus.filePath(QStringLiteral("picture/%1").arg(QLatin1String(sample.name))),
                      sample.selector + bytes);
    }
    ok = ok && writeFile(corpus.filePath(QStringLiteral("picture/gif")),
                         char(3) + QByteArray(reinterpret_cast<const char*>(kTwoFrameGif),
                                              sizeof(kTwoFrameGif)));
    return ok ? 0 : 1;
}
