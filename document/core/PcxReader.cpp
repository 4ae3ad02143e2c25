/*
 * Parses PCX pictures and DCX page directories from bytes held in memory. read() tells the two
 * apart by the DCX magic number, and readDcx() cuts the file at each offset of its table and hands
 * each slice to readPcx(). readPcx() checks the 128-byte header and refuses a size the data could
 * not hold before it decodes anything. It then decodes the run-length data for all lines and
 * planes into one buffer and builds an image for one of three pixel layouts. Each call works only
 * on the bytes it is given and keeps no state between calls.
 */
#include "document/core/PcxReader.h"

#include <QCoreApplication>
#include <QtEndian>

namespace {
constexpr int kHeaderSize = 128;
constexpr char kPcxMagic = 0x0A;
// A DCX file starts with this number in four little-endian bytes, followed by a table of page
// offsets with at most kDcxMaxPages entries.
constexpr quint32 kDcxMagic = 987654321;
constexpr int kDcxMaxPages = 1023;
// In a 256-colour picture the palette is the last 768 bytes of the file, preceded by this marker
// byte.
constexpr int kPaletteMarker = 0x0C;
constexpr int kVgaPaletteSize = 768;
// The two top bits of a byte mark a run; the other six give its length.
constexpr quint8 kRunMarker = 0xC0;
constexpr quint8 kRunLength = 0x3F;
constexpr qint64 kLongestRun = kRunLength;

QString tr(const char* text)
{
    return QCoreApplication::translate("PcxReader", text);
}

// Reads the 16-bit little-endian field at offset; every caller passes an offset inside the
// 128-byte header, which readPcx() has checked is present.
quint16 Word(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

// Decodes the run-length data into exactly size bytes; false when the data
// ends first.
bool decodeRuns(const QByteArray& data, int start, int size, QByteArray& out, int& end)
{
    out.resize(size);
    int in = start;
    int written = 0;
    while (written < size) {
        if (in >= data.size())
            return false;
        auto byte = static_cast<quint8>(data[in++]);
        int count = 1;
        // A byte with both top bits set, such as 0xC5, repeats the byte after it 5 times; any
        // other byte stands for itself once. A run byte of 0xC0 gives a count of 0 and writes
        // nothing.
        if ((byte & kRunMarker) == kRunMarker) {
            count = byte & kRunLength;
            if (in >= data.size())
                return false;
            byte = static_cast<quint8>(data[in++]);
        }
        // A run may run past the end of a line (some writers do that);
        // bytes past the picture are dropped.
        for (int i = 0; i < count && written < size; ++i)
            out[written++] = static_cast<char>(byte);
    }
    // end tells readPcx() where the pixel data stops, so that a VGA palette is only looked for
    // after it.
    end = in;
    return true;
}

// Reads entry index of the 16-colour palette, which the header holds from offset 16 at three bytes
// an entry; index 15 reads up to offset 63, still inside the header.
QRgb EgaColour(const QByteArray& data, int index)
{
    const int at = 16 + 3 * index;
    return qRgb(static_cast<quint8>(data[at]), static_cast<quint8>(data[at + 1]),
                static_cast<quint8>(data[at + 2]));
}
} // namespace

namespace PcxReader {

Result<PcxPicture> readPcx(const QByteArray& data)
{
    if (data.size() < kHeaderSize || data[0] != kPcxMagic)
        return Status::failure(tr("The file is not a PCX picture."));
    // Encoding byte 1 means run-length encoding, the only encoding read.
    if (data[2] != 1)
        return Status::failure(tr("The PCX picture is not run-length encoded."));
    const int bitsPerPixel = static_cast<quint8>(data[3]);
    const int xMin = Word(data, 4);
    const int yMin = Word(data, 6);
    const int xMax = Word(data, 8);
    const int yMax = Word(data, 10);
    const int planes = static_cast<quint8>(data[65]);
    const int bytesPerLine = Word(data, 66);
    // The bounds are inclusive: xMin 0 and xMax 1727 give a width of 1728.
    const int width = xMax - xMin + 1;
    const int height = yMax - yMin + 1;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return Status::failure(tr("The PCX picture has an impossible size."));
    const bool mono = bitsPerPixel == 1 && planes >= 1 && planes <= 4;
    const bool eight = bitsPerPixel == 8 && (planes == 1 || planes == 3);
    if (!mono && !eight)
        return Status::failure(tr("The PCX picture has a pixel format that cannot be read."));
    if (bytesPerLine < (width * bitsPerPixel + 7) / 8)
        return Status::failure(tr("The PCX picture's lines are too short for its width."));

    // A picture line holds each plane's line one after another, so plane p of line y starts at
    // lineBytes * y + bytesPerLine * p.
    const qint64 lineBytes = qint64(bytesPerLine) * planes;
    // Two bytes of data give at most 63 pixel bytes: a picture larger than
    // that cannot be in the data, and is refused before any memory is asked.
    if (lineBytes * height > qint64(data.size()) * kLongestRun / 2 + kLongestRun)
        return Status::failure(tr("The PCX picture's data ends early."));
    // As an example of the check above, 1000 bytes of data can expand to at most 1000 * 63 / 2 +
    // 63 = 31563 pixel bytes.
    QByteArray pixels;
    int end = kHeaderSize;
    if (!decodeRuns(data, kHeaderSize, static_cast<int>(lineBytes * height), pixels, end))
        return Status::failure(tr("The PCX picture's data ends early."));

    PcxPicture picture;
    picture.dpiX = Word(data, 12);
    picture.dpiY = Word(data, 14);
    const auto* rows = reinterpret_cast<const quint8*>(pixels.constData());

    // For 24 bits, each line holds the red, green and blue planes in turn, each bytesPerLine long.
    if (eight && planes == 3) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const quint8* line = rows + lineBytes * y;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x]);
        }
        picture.image = image;
        return picture;
    }
    if (eight) {
        QImage image(width, height, QImage::Format_Indexed8);
        QVector<QRgb> colours(256);
        // The palette is used only when its marker sits after the pixel data ends, so a marker
        // byte inside the pixels is not taken for one.
        const int paletteAt = data.size() - kVgaPaletteSize - 1;
        if (paletteAt >= end && static_cast<quint8>(data[paletteAt]) == kPaletteMarker) {
            for (int i = 0; i < 256; ++i) {
                const int at = paletteAt + 1 + 3 * i;
                colours[i] = qRgb(static_cast<quint8>(data[at]), static_cast<quint8>(data[at + 1]),
                                  static_cast<quint8>(data[at + 2]));
            }
        } else {
            // No palette: a grey picture.
            for (int i = 0; i < 256; ++i)
                colours[i] = qRgb(i, i, i);
        }
        image.setColorTable(colours);
        // Only the first width bytes of each line are pixels; bytesPerLine may be larger, and the
        // rest is padding.
        for (int y = 0; y < height; ++y)
            memcpy(image.scanLine(y), rows + lineBytes * y, static_cast<size_t>(width));
        picture.image = image;
        return picture;
    }
    // 1 bit in 1 to 4 planes: each plane gives one bit of the colour index.
    QImage image(width, height, QImage::Format_Indexed8);
    // With planes bits per pixel there are 2, 4, 8 or 16 colours. With one plane, index 0 is black
    // and 1 is white; with more planes, the colours come from the header's 16-entry palette.
    QVector<QRgb> colours(1 << planes);
    if (planes == 1) {
        colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else {
        for (int i = 0; i < colours.size(); ++i)
            colours[i] = EgaColour(data, i);
    }
    image.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        uchar* out = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int index = 0;
            for (int p = 0; p < planes; ++p) {
                // Pixels are packed most significant bit first, so x = 10 reads byte 1 of the
                // plane line with mask 0x20.
                const quint8 byte = rows[lineBytes * y + qint64(bytesPerLine) * p + x / 8];
                if (byte & (0x80 >> (x % 8)))
                    index |= 1 << p;
            }
            out[x] = static_cast<uchar>(index);
        }
    }
    picture.image = image;
    return picture;
}

bool isDcx(const QByteArray& data)
{
    return data.size() >= 4 && qFromLittleEndian<quint32>(data.constData()) == kDcxMagic;
}

Result<std::vector<PcxPicture>> readDcx(const QByteArray& data)
{
    if (!isDcx(data))
        return Status::failure(tr("The file is not a DCX file."));
    // The offset table ends at the first zero entry, after kDcxMaxPages entries, or where the file
    // ends.
    std::vector<quint32> offsets;
    for (int i = 0; i < kDcxMaxPages; ++i) {
        const int at = 4 + 4 * i;
        if (at + 4 > data.size())
            break;
        const quint32 offset = qFromLittleEndian<quint32>(data.constData() + at);
        if (offset == 0)
            break;
        offsets.push_back(offset);
    }
    std::vector<PcxPicture> pages;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] >= static_cast<quint32>(data.size()))
            return Status::failure(tr("A page of the DCX file lies beyond its end."));
        // A page ends where the next begins, or at the end of the file.
        const quint32 next = i + 1 < offsets.size() && offsets[i + 1] > offsets[i]
                                 ? std::min<quint32>(offsets[i + 1], data.size())
                                 : static_cast<quint32>(data.size());
        // When the offsets are not in rising order, a page runs to the end of the file. A slice
        // shorter than the page's data makes readPcx() fail as ending early instead of reading on
        // into the next page.
        Result<PcxPicture> page =
            readPcx(data.mid(static_cast<int>(offsets[i]), static_cast<int>(next - offsets[i])));
        // The first page that fails ends the whole read with its failure, and no partial set of
        // pages is returned.
        if (!page.ok())
            return page.status();
        pages.push_back(std::move(page).value());
    }
    if (pages.empty())
        return Status::failure(tr("The DCX file holds no page."));
    return pages;
}

Result<std::vector<PcxPicture>> read(const QByteArray& data)
{
    if (isDcx(data))
        return readDcx(data);
    Result<PcxPicture> picture = readPcx(data);
    if (!picture.ok())
        return picture.status();
    return std::vector<PcxPicture>{std::move(picture).value()};
}

// Decodes fully and then drops the pictures, so a fuzzer goes through every path that read()
// takes.
bool parsePcxOrDcx(const QByteArray& data)
{
    return read(data).ok();
}

} // namespace PcxReader
