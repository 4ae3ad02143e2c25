/*
 * Keeps a page image in memory as one zstd-compressed copy of its whole pixel buffer, together
 * with what is needed to rebuild it: size, format, bytes per line, colour table and resolution.
 * pack builds it from a QImage. decode restores the whole image in one call, and readBands streams
 * it back in bands of rows to a receiver, so a caller never needs the full image at once. Both
 * readers need the rebuilt image to have the same bytes per line as the packed one, because the
 * compressed bytes include each row's padding.
 */
#include "editor/core/PackedPixels.h"

#include <QCoreApplication>

#include <zstd.h>

#include <memory>
#include <new>

namespace {

// The fastest level: pages are packed as they are read, and paper white and
// flat tints compress well at any level.
constexpr int kLevel = 1;

QString tr(const char* text)
{
    return QCoreApplication::translate("PackedPixels", text);
}

} // namespace

PackedPixels::PackedPixels(const QImage& image, QByteArray data)
    : m_width(image.width()), m_height(image.height()), m_format(image.format()),
      m_bytesPerLine(image.bytesPerLine()), m_colorTable(image.colorTable()),
      m_dotsPerMeterX(image.dotsPerMeterX()), m_dotsPerMeterY(image.dotsPerMeterY()),
      m_data(std::move(data))
{
}

// Compresses sizeInBytes(), including padding, into a buffer of ZSTD_compressBound size. It then
// truncates and squeezes that buffer so only the packed bytes stay allocated. It returns null for
// a null image, a zstd error or a failed allocation.
std::shared_ptr<const PackedPixels> PackedPixels::pack(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const size_t size = static_cast<size_t>(image.sizeInBytes());
    try {
        QByteArray data(static_cast<qsizetype>(ZSTD_compressBound(size)), Qt::Uninitialized);
        const size_t packed = ZSTD_compress(data.data(), static_cast<size_t>(data.size()),
                                            image.constBits(), size, kLevel);
        if (ZSTD_isError(packed) != 0u)
            return nullptr;
        data.truncate(static_cast<qsizetype>(packed));
        data.squeeze();
        return std::make_shared<const PackedPixels>(image, std::move(data));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Status PackedPixels::readBands(int rows, const PageBandReceiver& take) const
{
    const std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(),
                                                                     ZSTD_freeDCtx);
    // One band image is reused for every band. A rows value below 1 gives a null band and so the
    // memory failure.
    QImage band(m_width, qMin(rows, m_height), m_format);
    if (!context || band.isNull() || band.bytesPerLine() != m_bytesPerLine)
        return Status::failure(tr("there may not be enough memory for %1 by %2 pixels.")
                                   .arg(m_width)
                                   .arg(band.height()));
    if (!m_colorTable.isEmpty())
        band.setColorTable(m_colorTable);
    band.setDotsPerMeterX(m_dotsPerMeterX);
    band.setDotsPerMeterY(m_dotsPerMeterY);
    ZSTD_inBuffer in{m_data.constData(), static_cast<size_t>(m_data.size()), 0};
    // For example, 1000 rows read in bands of 256 give bands starting at rows 0, 256, 512 and 768,
    // and the last one holds 232 rows.
    for (int first = 0; first < m_height; first += band.height()) {
        const int count = qMin(band.height(), m_height - first);
        const size_t wanted = static_cast<size_t>(m_bytesPerLine) * static_cast<size_t>(count);
        // bits() detaches the band from any copy a receiver kept from the previous pass, so that
        // copy keeps its rows.
        ZSTD_outBuffer out{band.bits(), wanted, 0};
        while (out.pos < out.size) {
            const size_t written = out.pos;
            const size_t read = in.pos;
            const size_t result = ZSTD_decompressStream(context.get(), &out, &in);
            // Data that ends before the rows do makes no progress.
            if (ZSTD_isError(result) != 0u || (out.pos == written && in.pos == read))
                return Status::failure(tr("the page kept in memory is damaged."));
        }
        // A short last band is handed over as a copy with only its valid rows.
        const QImage rowsOfBand = count == band.height() ? band : band.copy(0, 0, m_width, count);
        // A receiver returning false ends reading early, and the call still reports success.
        if (!take(first, rowsOfBand))
            break;
    }
    return Status::success();
}

Result<QImage> PackedPixels::decode(bool* warned) const
{
    if (warned != nullptr)
        *warned = false;
    QImage image(m_width, m_height, m_format);
    if (image.isNull() || image.bytesPerLine() != m_bytesPerLine)
        return Status::failure(
            tr("there may not be enough memory for %1 by %2 pixels.").arg(m_width).arg(m_height));
    const size_t size = static_cast<size_t>(image.sizeInBytes());
    const size_t unpacked =
        ZSTD_decompress(image.bits(), size, m_data.constData(), static_cast<size_t>(m_data.size()));
    // The unpacked size must equal the whole buffer exactly. Any other size means the stored data
    // does not belong to this geometry.
    if (ZSTD_isError(unpacked) != 0u || unpacked != size)
        return Status::failure(tr("the page kept in memory is damaged."));
    if (!m_colorTable.isEmpty())
        image.setColorTable(m_colorTable);
    image.setDotsPerMeterX(m_dotsPerMeterX);
    image.setDotsPerMeterY(m_dotsPerMeterY);
    return image;
}
