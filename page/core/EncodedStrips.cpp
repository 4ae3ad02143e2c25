/*
 * Decodes stored Group 4 strips in two ways. The strict way runs each strip through one
 * Group4Decoder and writes its run changes into a Format_Mono image. The tolerant way writes the
 * strips into an in-memory TIFF and reads them back through libtiff, whose captured messages
 * decide failure and the warned flag. decode tries the strict way first and falls back on the
 * tolerant one only when that yields a null image.
 */
#include "page/core/EncodedStrips.h"

#include "codec/core/Group4Layout.h"
#include "codec/core/MemoryTiff.h"
#include "codec/core/TiffHandle.h"
#include "codec/core/TiffMessageCapture.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int kMaxByte = 255;

QString tr(const char* text)
{
    return QCoreApplication::translate("EncodedStrips", text);
}

bool writeStrips(TIFF* tiff, const EncodedStrips& page)
{
    return SetGroup4Layout(tiff, static_cast<uint32_t>(page.width()),
                           static_cast<uint32_t>(page.height()),
                           static_cast<uint32_t>(page.rowsPerStrip())) &&
           WriteRawStrips(tiff, page.strips()) && TIFFWriteDirectory(tiff) == 1;
}

QImage whiteMonoImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    // Index 0 is white and index 1 is black, matching rows where a 0 bit is white.
    if (!image.isNull())
        image.setColorTable({qRgb(kMaxByte, kMaxByte, kMaxByte), qRgb(0, 0, 0)});
    return image;
}

QImage readRows(TIFF* tiff, int width, int height)
{
    QImage image = whiteMonoImage(width, height);
    if (image.isNull())
        return image;
    for (int row = 0; row < height; ++row) {
        // A single row that fails to read discards the whole image.
        if (TIFFReadScanline(tiff, image.scanLine(row), static_cast<uint32_t>(row)) < 0)
            return {};
    }
    return image;
}

} // namespace

EncodedStrips::EncodedStrips(int width, int height, int rowsPerStrip,
                             std::vector<QByteArray> strips)
    : m_width(width), m_height(height), m_rowsPerStrip(rowsPerStrip), m_strips(std::move(strips))
{
}

qint64 EncodedStrips::byteCount() const
{
    qint64 bytes = 0;
    for (const QByteArray& strip : m_strips)
        bytes += strip.size();
    return bytes;
}

bool EncodedStrips::decodeStrips(const Group4Decoder::RowReceiver& take) const
{
    Group4Decoder decoder(m_width);
    for (size_t s = 0; s < m_strips.size(); ++s) {
        // The last strip may hold fewer rows: with height 100 and 32 rows per strip, strips 0 to 2
        // give 32 rows each and strip 3 gives min(32, 100 - 96) = 4.
        const int rows = std::min(m_rowsPerStrip, m_height - static_cast<int>(s) * m_rowsPerStrip);
        if (!decoder.decode(m_strips[s], rows, take))
            return false;
    }
    return true;
}

bool EncodedStrips::isCodedCleanly() const
{
    // An empty receiver makes the decoder check the coding without writing any pixels.
    return decodeStrips({});
}

QImage EncodedStrips::decodeStrictly() const
{
    QImage image = whiteMonoImage(m_width, m_height);
    if (image.isNull())
        return image;
    int row = 0;
    const bool decoded = decodeStrips([&](const int* changes, int count) {
        // The row counter relies on take being called once per row, top to bottom.
        FillRowFromChanges(image.scanLine(row++), m_width, changes, count);
    });
    return decoded ? image : QImage();
}

Result<QImage> EncodedStrips::decode(bool* warned) const
{
    // Data as any conforming coder makes it takes the quick way; the
    // general codec decodes the rest and says what is wrong with it.
    QImage image = decodeStrictly();
    if (!image.isNull()) {
        if (warned != nullptr)
            *warned = false;
        return image;
    }
    return decodeTolerantly(warned);
}

Result<QImage> EncodedStrips::decodeTolerantly(bool* warned) const
{
    TiffMessageCapture capture;
    MemoryTiff file;
    {
        // The writer is scoped so that its handle is released before the same memory file is
        // opened for reading.
        const TiffHandle writer(file.open("w", capture));
        if (!writer || !writeStrips(writer.get(), *this))
            return Status::failure(capture.hasErrors() ? capture.errorText()
                                                       : tr("the page data cannot be kept."));
    }
    const TiffHandle reader(file.open("r", capture));
    const QImage image = reader ? readRows(reader.get(), m_width, m_height) : QImage();
    // Errors captured while reading win over any rows that were read.
    if (capture.hasErrors())
        return Status::failure(capture.errorText());
    if (warned != nullptr)
        *warned = !capture.warnings().isEmpty();
    // A null image with no captured error is reported as a lack of memory.
    if (image.isNull())
        return Status::failure(
            tr("there may not be enough memory for %1 by %2 pixels.").arg(m_width).arg(m_height));
    return image;
}
