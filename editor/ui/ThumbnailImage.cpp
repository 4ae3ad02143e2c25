/*
 * Makes a small greyscale or colour copy of an image that fits a box without being enlarged.
 * MakeThumbnail first stretches the height by pixelAspect and then shrinks the result to fit with
 * FittedSize. A 1-bit source goes to AverageBilevel, which reads its packed bits and turns each
 * target pixel into the mean of its two palette greys. Other formats are scaled smoothly, or
 * returned as they are when the size already matches.
 */
#include "editor/ui/ThumbnailImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
QSize FittedSize(const QSize& source, const QSize& box)
{
    // Only shrinks: a source that already fits comes back unchanged.
    if (source.width() <= box.width() && source.height() <= box.height())
        return source;
    QSize fitted = source.scaled(box, Qt::KeepAspectRatio);
    // Keeping the aspect ratio can round a very thin side down to 0, so the size is held to at
    // least 1 by 1.
    return fitted.expandedTo(QSize(1, 1));
}

int GreyOfIndex(const QImage& image, int index)
{
    const QVector<QRgb> colours = image.colorTable();
    // A palette shorter than the index is treated as no palette.
    if (index < colours.size())
        return qGray(colours.at(index));
    // A bilevel image without a palette: index 0 black, 1 white, as Qt draws it.
    return index == 0 ? 0 : 255;
}

// Averages each block of source pixels that falls on one target pixel.
QImage AverageBilevel(const QImage& source, const QSize& target)
{
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    const bool lsbFirst = source.format() == QImage::Format_MonoLSB;

    // Maps each source column to target column x * tw / sw, with qint64 to avoid overflow, and
    // counts the columns each target column gathers. For sw 5 and tw 2, columns 0 to 4 map to 0,
    // 0, 0, 1, 1, so the widths are 3 and 2.
    std::vector<int> columnOf(static_cast<size_t>(sw));
    std::vector<int> columnWidth(static_cast<size_t>(tw), 0);
    for (int x = 0; x < sw; ++x) {
        columnOf[static_cast<size_t>(x)] = static_cast<int>(qint64(x) * tw / sw);
        ++columnWidth[static_cast<size_t>(columnOf[static_cast<size_t>(x)])];
    }

    // The count of index-1 pixels in each target cell, row after row of tw cells.
    std::vector<int> ones(static_cast<size_t>(tw) * static_cast<size_t>(th), 0);
    std::vector<int> rowHeight(static_cast<size_t>(th), 0);
    for (int y = 0; y < sh; ++y) {
        const int ty = static_cast<int>(qint64(y) * th / sh);
        ++rowHeight[static_cast<size_t>(ty)];
        int* counts = ones.data() + static_cast<size_t>(ty) * static_cast<size_t>(tw);
        const uchar* line = source.constScanLine(y);
        // Whole bytes are read; end stops at the width, so the padding bits of the last byte are
        // never counted.
        for (int byteIndex = 0; byteIndex * 8 < sw; ++byteIndex) {
            const uchar bits = line[byteIndex];
            if (bits == 0)
                continue; // eight pixels of index 0: nothing to count
            const int end = qMin(sw, byteIndex * 8 + 8);
            for (int x = byteIndex * 8; x < end; ++x) {
                // MonoLSB keeps pixel x in bit x & 7, Format_Mono in bit 7 - (x & 7).
                const int shift = lsbFirst ? (x & 7) : 7 - (x & 7);
                counts[columnOf[static_cast<size_t>(x)]] += (bits >> shift) & 1;
            }
        }
    }

    const int grey0 = GreyOfIndex(source, 0);
    const int grey1 = GreyOfIndex(source, 1);
    QImage result(target, QImage::Format_Grayscale8);
    for (int ty = 0; ty < th; ++ty) {
        uchar* out = result.scanLine(ty);
        for (int tx = 0; tx < tw; ++tx) {
            const int cell =
                columnWidth[static_cast<size_t>(tx)] * rowHeight[static_cast<size_t>(ty)];
            const int set =
                ones[static_cast<size_t>(ty) * static_cast<size_t>(tw) + static_cast<size_t>(tx)];
            // Mean grey of the cell. For a cell of 3 by 2 with 2 bits set, grey1 255 and grey0 0,
            // it is 2 * 255 / 6 = 85. A cell that no source row or column falls on (th above sh
            // after the height stretch) gets index 0's grey.
            out[tx] = cell > 0 ? static_cast<uchar>((set * grey1 + (cell - set) * grey0) / cell)
                               : static_cast<uchar>(grey0);
        }
    }
    return result;
}
} // namespace

QImage MakeThumbnail(const QImage& source, const QSize& box, double pixelAspect)
{
    if (source.isNull() || box.isEmpty())
        return {};
    // Height is scaled by pixelAspect, rounded and kept at least 1. A 1100-row page at 204 / 98
    // dpi is shown 2290 rows tall.
    const QSize shown(source.width(),
                      std::max(1, static_cast<int>(std::lround(source.height() * pixelAspect))));
    const QSize target = FittedSize(shown, box);
    // Bilevel sources always take this path, even at their own size, and come back as Grayscale8.
    if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB)
        return AverageBilevel(source, target);
    if (target == source.size())
        return source;
    // The target already holds the corrected proportions, so the aspect ratio is not kept again.
    return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
