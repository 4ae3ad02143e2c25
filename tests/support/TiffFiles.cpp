/*
 * Builds multi-page TIFF test files with libtiff and makes the images to put in them and compare
 * against. For each page, writeTiff sets the common tags and then the pixel tags, and only then
 * writes any data. It writes the pixels either as tiles through writeTiles or as scanlines. Both
 * paths take their bytes from rowOf, which packs one image row in the layout those tags announce.
 * The pattern makers give recognisable source images, and samePixels and meanGreyDifference judge
 * what a reader decodes against them.
 */
#include "tests/support/TiffFiles.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tifffiles {

namespace {

// The page number is zero-based and paired with the total count, so the third of five pages is
// written as 2, 5.
void setCommonTags(TIFF* tiff, const TiffPage& page, uint16_t index, uint16_t count)
{
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.image.height()));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.xResolution);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.yResolution);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.resolutionUnit);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, index, count);
}

// The bytes returned must match setPixelTags exactly. Mono gives (width + 7) / 8 bytes, so a width
// of 10 gives 2 bytes. Grey and palette give one byte per pixel. Colour gives 3 interleaved bytes
// per pixel, or 4 with alpha.
std::vector<uchar> rowOf(const TiffPage& page, int y)
{
    const QImage& image = page.image;
    std::vector<uchar> row;
    switch (image.format()) {
    case QImage::Format_Mono: {
        const int bytes = (image.width() + 7) / 8;
        row.assign(image.constScanLine(y), image.constScanLine(y) + bytes);
        // Qt's Mono index 1 is black, which already suits MinIsWhite, where a set bit is black.
        // MinIsBlack needs every bit flipped.
        if (page.minIsBlack) {
            for (uchar& b : row)
                b = static_cast<uchar>(~b);
        }
        break;
    }
    case QImage::Format_Grayscale8:
        row.assign(image.constScanLine(y), image.constScanLine(y) + image.width());
        // In Grayscale8, 0 is black, but MinIsWhite reads 0 as white, so the levels are mirrored:
        // black 0 is written as 255.
        if (page.minIsBlack == false) {
            for (uchar& b : row)
                b = static_cast<uchar>(255 - b);
        }
        break;
    case QImage::Format_Indexed8:
        row.assign(image.constScanLine(y), image.constScanLine(y) + image.width());
        break;
    default: {
        const bool alpha = image.format() == QImage::Format_ARGB32;
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row.push_back(static_cast<uchar>(qRed(pixels[x])));
            row.push_back(static_cast<uchar>(qGreen(pixels[x])));
            row.push_back(static_cast<uchar>(qBlue(pixels[x])));
            if (alpha)
                row.push_back(static_cast<uchar>(qAlpha(pixels[x])));
        }
        break;
    }
    }
    return row;
}

// Must run after setCommonTags. The JPEG pseudo-tags used below exist only once the compression
// tag has been set to JPEG.
void setPixelTags(TIFF* tiff, const TiffPage& page)
{
    const QImage& image = page.image;
    switch (image.format()) {
    case QImage::Format_Mono:
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     page.minIsBlack ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_FILLORDER, page.fillOrder);
        break;
    case QImage::Format_Grayscale8:
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     page.minIsBlack ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
        break;
    case QImage::Format_Indexed8: {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // The TIFF colour map for 8-bit samples has 256 entries of 16 bits each. Qt's 8-bit levels
        // are scaled by 257, so 255 becomes 65535 and 128 becomes 32896. Entries past the image's
        // colour table stay 0.
        std::vector<uint16_t> r(256), g(256), b(256);
        const QVector<QRgb> table = image.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i) {
            r[static_cast<size_t>(i)] = static_cast<uint16_t>(qRed(table[i]) * 257);
            g[static_cast<size_t>(i)] = static_cast<uint16_t>(qGreen(table[i]) * 257);
            b[static_cast<size_t>(i)] = static_cast<uint16_t>(qBlue(table[i]) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        break;
    }
    default: {
        const bool alpha = image.format() == QImage::Format_ARGB32;
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
        if (alpha) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        // Photometric YCbCr together with JPEGCOLORMODE_RGB lets rowOf keep supplying RGB, and
        // libtiff converts it while encoding.
        if (page.compression == COMPRESSION_JPEG && page.jpegYCbCr) {
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else {
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
        break;
    }
    }
    if (page.compression == COMPRESSION_JPEG)
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
    // Tiled pages get tile dimensions and no ROWSPERSTRIP.
    if (page.tileSize > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(page.tileSize));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, static_cast<uint32_t>(page.tileSize));
        return;
    }
    // JPEG strips without a set height get 16 rows. Other pages fall back to libtiff's default
    // strip size.
    if (page.rowsPerStrip > 0)
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.rowsPerStrip);
    else
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                     page.compression == COMPRESSION_JPEG ? 16u : TIFFDefaultStripSize(tiff, 0));
}

// Must agree with rowOf's packing. Every format that is not Mono, Grayscale8, Indexed8 or ARGB32
// is written as 3 bytes per pixel, hence 24.
int bitsPerPixel(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
        return 1;
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_ARGB32:
        return 32;
    default:
        return 24;
    }
}

// Walks the tiles from the top left in steps of tileSize. Parts of edge tiles that lie outside the
// image stay zero. Each tile row is cut from rowOf's row. For example, an RGB page 40 wide with
// tiles of 16 has 48 bytes per tile row. The tile at tx 32 starts at byte 96 of the 120-byte row
// and copies only 24 bytes. Byte offsets work for Mono only because tileSize is a multiple of 16,
// so tx * bits is always a whole number of bytes.
bool writeTiles(TIFF* tiff, const TiffPage& page)
{
    const int size = page.tileSize;
    const int bits = bitsPerPixel(page.image);
    const size_t tileRowBytes = static_cast<size_t>(size * bits / 8);
    std::vector<uchar> tile(tileRowBytes * static_cast<size_t>(size));
    for (int ty = 0; ty < page.image.height(); ty += size) {
        for (int tx = 0; tx < page.image.width(); tx += size) {
            std::fill(tile.begin(), tile.end(), 0);
            for (int r = 0; r < size && ty + r < page.image.height(); ++r) {
                const std::vector<uchar> row = rowOf(page, ty + r);
                const size_t from = static_cast<size_t>(tx * bits / 8);
                const size_t count = std::min(tileRowBytes, row.size() - from);
                std::copy_n(row.begin() + static_cast<long>(from), count,
                            tile.begin() +
                                static_cast<long>(tileRowBytes * static_cast<size_t>(r)));
            }
            // Plane 0, since samples are interleaved (contiguous).
            const uint32_t index =
                TIFFComputeTile(tiff, static_cast<uint32_t>(tx), static_cast<uint32_t>(ty), 0, 0);
            if (TIFFWriteEncodedTile(tiff, index, tile.data(), static_cast<tmsize_t>(tile.size())) <
                0)
                return false;
        }
    }
    return true;
}

} // namespace

// Pages are written in order. TIFFWriteDirectory finishes each page and starts the next, so each
// page's tags must be set before its rows. After the first failure no further page is started, but
// the file is still closed, and it may hold only part of the pages.
bool writeTiff(const QString& path, const std::vector<TiffPage>& pages)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr)
        return false;
    bool ok = true;
    for (size_t i = 0; i < pages.size() && ok; ++i) {
        const TiffPage& page = pages[i];
        setCommonTags(tiff, page, static_cast<uint16_t>(i), static_cast<uint16_t>(pages.size()));
        setPixelTags(tiff, page);
        if (page.tileSize > 0)
            ok = writeTiles(tiff, page);
        // The tileSize test skips scanlines for tiled pages. Rows go out top to bottom, one call
        // per row.
        for (int y = 0; page.tileSize == 0 && y < page.image.height() && ok; ++y) {
            std::vector<uchar> row = rowOf(page, y);
            ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// fill(0) starts the page all white. Diagonal pixels are those where (x + 3y) % 97 < 2, so row 0
// blackens x = 0, 1, 97 and 98. Bars appear in rows 7–13, 28–34 and so on, broken at columns 0–4,
// 20–24 and so on, and wherever (7x + y) % 23 >= 15.
QImage bilevelPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const bool diagonal = (x + 3 * y) % 97 < 2;
            const bool bar = (y / 7) % 3 == 1 && (x / 5) % 4 != 0 && (x * 7 + y) % 23 < 15;
            if (frame || diagonal || bar)
                image.setPixel(x, y, 1);
        }
    }
    return image;
}

// The ramp runs from 0 at the left to 255 at the right, and qMax keeps a width of 1 from dividing
// by zero. The dark bar covers the three rows just below the middle: for a height of 100, rows
// 51–53.
QImage greyPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<uchar>(
                y > height / 2 && y < height / 2 + 4 ? 0 : (x * 255) / qMax(1, width - 1));
    }
    return image;
}

// Dark bars fill rows 6–11, 30–35 and so on, except every fifth 4-pixel column. Elsewhere, red
// rises with x and blue rises with y.
QImage colourPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool text = (y / 6) % 4 == 1 && (x / 4) % 5 != 0;
            line[x] =
                text ? qRgb(10, 10, 30)
                     : qRgb((x * 255) / qMax(1, width - 1), 200, (y * 255) / qMax(1, height - 1));
        }
    }
    return image;
}

// Index (x / 3 + y / 5) % 8 uses all eight entries in diagonal bands.
QImage palettePattern(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0),
                         qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 255, 255),
                         qRgb(128, 128, 128)});
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<uchar>((x / 3 + y / 5) % 8);
    }
    return image;
}

// Converting both images to ARGB32 compares colours, not stored indices or bits. Only width * 4
// bytes per row are compared, so row padding is never compared.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < left.height(); ++y) {
        if (std::memcmp(left.constScanLine(y), right.constScanLine(y),
                        static_cast<size_t>(left.width()) * 4) != 0)
            return false;
    }
    return true;
}

// A size mismatch returns 255, the largest possible mean. Otherwise the absolute grey differences
// are summed over all pixels and divided by the pixel count: two pixels differing by 10 and 0 give
// 5.
double meanGreyDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255.0;
    const QImage left = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage right = b.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0.0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x)
            sum += std::abs(left.constScanLine(y)[x] - right.constScanLine(y)[x]);
    }
    return sum / (static_cast<double>(left.width()) * left.height());
}

} // namespace tifffiles
