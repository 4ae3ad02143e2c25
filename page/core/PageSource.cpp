/*
 * Supplies the default banding for a page source: it decodes the whole page once, then ForEachBand
 * hands it over as row views sharing the decoded image's pixels.
 */
#include "page/core/PageSource.h"

#include <algorithm>

Status PageSource::readBands(int rows, const PageBandReceiver& take) const
{
    Result<QImage> image = decode();
    if (!image.ok())
        return image.status();
    ForEachBand(image.value(), rows, take);
    return Status::success();
}

void ForEachBand(const QImage& image, int rows, const PageBandReceiver& take)
{
    for (int first = 0; first < image.height(); first += rows) {
        // The last band may be short: height 10 with rows 4 gives bands at 0, 4 and 8 of 4, 4 and
        // 2 rows.
        const int count = std::min(rows, image.height() - first);
        // A view of the rows, sharing the image's pixels.
        QImage band(image.constScanLine(first), image.width(), count, image.bytesPerLine(),
                    image.format());
        // Mono and indexed views need the colour table to read their pixels.
        if (image.colorCount() > 0)
            band.setColorTable(image.colorTable());
        if (!take(first, band))
            return;
    }
}
