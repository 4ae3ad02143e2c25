/*
 * Packs an image's rows with Zstandard in frames of kRowsPerFrame rows, one after another in one
 * byte array, with frameEnds holding each frame's cumulative end offset. decode unpacks them all
 * into a full image, and readBands unpacks them into one band buffer that is refilled for each
 * band. The format, bytes per line, colour table and resolution are stored so that unpacked bytes
 * land in an image of identical layout. Both readers refuse when a new image's bytesPerLine
 * differs from the stored one. Every frame must unpack to exactly its rows' bytes, or the data
 * counts as damaged.
 */
#include "page/core/PackedPixels.h"

#include <QCoreApplication>

#include <zstd.h>

#include <algorithm>
#include <cstring>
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

QString damaged()
{
    return tr("the page kept in memory is damaged.");
}

using CompressionContext = std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)>;
using DecompressionContext = std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)>;

// Unpacks a frame that must give exactly size bytes.
bool unpack(ZSTD_DCtx* context, QByteArrayView frame, uchar* out, size_t size)
{
    const size_t unpacked =
        ZSTD_decompressDCtx(context, out, size, frame.data(), static_cast<size_t>(frame.size()));
    // Requiring exactly size bytes catches a frame that unpacks short and would leave rows
    // unwritten.
    return ZSTD_isError(unpacked) == 0u && unpacked == size;
}

// The first rows of a band, on the band's own memory rather than copied:
// the receiver reads them before the band is filled again.
QImage firstRows(QImage& band, int rows)
{
    // This constructor uses band's memory without owning it, so the view is only good until band
    // is refilled. The colour table and resolution are set separately after it.
    QImage image(band.bits(), band.width(), rows, band.bytesPerLine(), band.format());
    image.setColorTable(band.colorTable());
    image.setDotsPerMeterX(band.dotsPerMeterX());
    image.setDotsPerMeterY(band.dotsPerMeterY());
    return image;
}

} // namespace

PackedPixels::PackedPixels(const QImage& image, QByteArray data, std::vector<qsizetype> frameEnds,
                           int rowsPerFrame)
    : m_width(image.width()), m_height(image.height()), m_format(image.format()),
      m_bytesPerLine(image.bytesPerLine()), m_colorTable(image.colorTable()),
      m_dotsPerMeterX(image.dotsPerMeterX()), m_dotsPerMeterY(image.dotsPerMeterY()),
      m_data(std::move(data)), m_frameEnds(std::move(frameEnds)),
      m_rowsPerFrame(std::max(1, rowsPerFrame))
{
}

// The whole page is one frame ending at data's size. A height of 0 becomes one row per frame
// through the max in the other constructor.
PackedPixels::PackedPixels(const QImage& image, QByteArray data)
    : PackedPixels(image, data, {data.size()}, image.height())
{
}

std::shared_ptr<const PackedPixels> PackedPixels::pack(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const CompressionContext context(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (!context)
        return nullptr;
    // With 310 bytes per line, a frame holds at most 9920 bytes. A height of 3508 gives (3508 +
    // 31) / 32 = 110 frames, so the buffer is sized for 110 worst-case frames.
    const size_t frameBytes = static_cast<size_t>(image.bytesPerLine()) * kRowsPerFrame;
    const int frames = (image.height() + kRowsPerFrame - 1) / kRowsPerFrame;
    try {
        // The buffer is left uninitialised: compression writes every byte up to end, and the rest
        // is cut off below.
        QByteArray data(static_cast<qsizetype>(ZSTD_compressBound(frameBytes) * frames),
                        Qt::Uninitialized);
        std::vector<qsizetype> frameEnds;
        frameEnds.reserve(static_cast<size_t>(frames));
        size_t end = 0;
        for (int first = 0; first < image.height(); first += kRowsPerFrame) {
            const int rows = std::min(kRowsPerFrame, image.height() - first);
            // Each frame is compressed on its own into the space left after the previous one.
            const size_t packed = ZSTD_compressCCtx(
                context.get(), data.data() + end, static_cast<size_t>(data.size()) - end,
                image.constScanLine(first), static_cast<size_t>(image.bytesPerLine()) * rows,
                kLevel);
            if (ZSTD_isError(packed) != 0u)
                return nullptr;
            end += packed;
            frameEnds.push_back(static_cast<qsizetype>(end));
        }
        // Shrinks the allocation to the packed size.
        data.truncate(static_cast<qsizetype>(end));
        data.squeeze();
        return std::make_shared<const PackedPixels>(image, std::move(data), std::move(frameEnds),
                                                    kRowsPerFrame);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QByteArrayView PackedPixels::frame(int index) const
{
    // A frame starts where the previous one ends: with frameEnds {500, 900}, frame 1 spans bytes
    // 500 to 900. Offsets out of order or past the data give an empty view, which cannot unpack to
    // the frame's size.
    const qsizetype start = index == 0 ? 0 : m_frameEnds[static_cast<size_t>(index - 1)];
    const qsizetype end = m_frameEnds[static_cast<size_t>(index)];
    if (start > end || end > m_data.size())
        return {};
    return QByteArrayView(m_data.constData() + start, end - start);
}

int PackedPixels::frameRows(int index) const
{
    // The last frame may be short: with height 3508, frame 109 holds min(32, 3508 - 3488) = 20
    // rows.
    return std::min(m_rowsPerFrame, m_height - index * m_rowsPerFrame);
}

// A frame that lies wholly within a band unpacks straight into it; one that
// a band boundary cuts (bands of another height than the frames) unpacks to
// a buffer of its own, kept while the next band takes the rest of it.
Status PackedPixels::readBands(int rows, const PageBandReceiver& take) const
{
    const DecompressionContext context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    // A request taller than the page gives a single band of the page's height.
    QImage band(m_width, qMin(rows, m_height), m_format);
    // Rows are copied byte for byte, so the band's bytes per line must equal the stored value.
    if (!context || band.isNull() || band.bytesPerLine() != m_bytesPerLine)
        return Status::failure(tr("there may not be enough memory for %1 by %2 pixels.")
                                   .arg(m_width)
                                   .arg(band.height()));
    if (!m_colorTable.isEmpty())
        band.setColorTable(m_colorTable);
    band.setDotsPerMeterX(m_dotsPerMeterX);
    band.setDotsPerMeterY(m_dotsPerMeterY);
    const auto bytesPerLine = static_cast<size_t>(m_bytesPerLine);
    QByteArray cut;
    int cutFrame = -1;
    for (int first = 0; first < m_height; first += band.height()) {
        const int count = qMin(band.height(), m_height - first);
        for (int row = first; row < first + count;) {
            const int index = row / m_rowsPerFrame;
            if (index >= static_cast<int>(m_frameEnds.size()))
                return Status::failure(damaged());
            const int frameFirst = index * m_rowsPerFrame;
            const int frameLast = frameFirst + frameRows(index);
            const size_t frameBytes = bytesPerLine * static_cast<size_t>(frameRows(index));
            uchar* to = band.scanLine(row - first);
            // A frame that starts at this row and ends within the band unpacks directly into the
            // band.
            if (frameFirst == row && frameLast <= first + count) {
                if (!unpack(context.get(), frame(index), to, frameBytes))
                    return Status::failure(damaged());
                row = frameLast;
                continue;
            }
            // A frame that a band boundary cuts is unpacked once into cut and kept. With 50-row
            // bands, band 0 copies rows 32 to 49 of frame 1, and band 1 copies rows 50 to 63 from
            // the same buffer without unpacking it again.
            if (cutFrame != index) {
                cut.resize(static_cast<qsizetype>(frameBytes));
                if (!unpack(context.get(), frame(index), reinterpret_cast<uchar*>(cut.data()),
                            frameBytes))
                    return Status::failure(damaged());
                cutFrame = index;
            }
            // Copies up to the end of the frame or of the band, whichever comes first.
            const int end = std::min(frameLast, first + count);
            std::memcpy(to, cut.constData() + bytesPerLine * static_cast<size_t>(row - frameFirst),
                        bytesPerLine * static_cast<size_t>(end - row));
            row = end;
        }
        // A short last band is passed as a view of its first rows. A receiver returning false
        // stops the reading early, and the result is still success.
        if (!take(first, count == band.height() ? band : firstRows(band, count)))
            break;
    }
    return Status::success();
}

Result<QImage> PackedPixels::decode(bool* warned) const
{
    // Unpacking lossless data makes nothing up, so warned is always false.
    if (warned != nullptr)
        *warned = false;
    QImage image(m_width, m_height, m_format);
    if (image.isNull() || image.bytesPerLine() != m_bytesPerLine)
        return Status::failure(
            tr("there may not be enough memory for %1 by %2 pixels.").arg(m_width).arg(m_height));
    const DecompressionContext context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!context)
        return Status::failure(
            tr("there may not be enough memory for %1 by %2 pixels.").arg(m_width).arg(m_height));
    const int frames = (m_height + m_rowsPerFrame - 1) / m_rowsPerFrame;
    // A frame count that does not match the height means the data is damaged.
    if (frames != static_cast<int>(m_frameEnds.size()))
        return Status::failure(damaged());
    for (int index = 0; index < frames; ++index) {
        const size_t bytes = static_cast<size_t>(m_bytesPerLine) * frameRows(index);
        // Each frame unpacks straight into the image, starting at row index * m_rowsPerFrame.
        if (!unpack(context.get(), frame(index), image.scanLine(index * m_rowsPerFrame), bytes))
            return Status::failure(damaged());
    }
    if (!m_colorTable.isEmpty())
        image.setColorTable(m_colorTable);
    image.setDotsPerMeterX(m_dotsPerMeterX);
    image.setDotsPerMeterY(m_dotsPerMeterY);
    return image;
}
