/*
 * Maps a page's bits per sample, samples per pixel and photometric onto a QImage format
 * (PixelFormatFor) and converts an image into that format. Transparent images are flattened onto
 * white for every target except ARGB32. Bilevel targets go through BilevelPacker's threshold, grey
 * through Qt's conversion and palette targets through Qt's indexed conversion with an optional
 * colour table.
 */
#include "page/core/PixelFormat.h"

#include "codec/core/BilevelPacker.h"

#include <QPainter>

namespace {

// Transparent parts of the flattened image count as white paper.
QImage onWhite(const QImage& image)
{
    // Without alpha there is nothing to flatten.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage opaque(image.size(), QImage::Format_RGB32);
    // Resolution is copied, as the new image does not take it from the source.
    opaque.setDotsPerMeterX(image.dotsPerMeterX());
    opaque.setDotsPerMeterY(image.dotsPerMeterY());
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

QImage toGrey(const QImage& image)
{
    return onWhite(image).convertToFormat(QImage::Format_Grayscale8);
}

QImage toIndexed(const QImage& image, const QVector<QRgb>& colorTable)
{
    const QImage opaque = onWhite(image);
    // Without a table Qt chooses the palette itself; ThresholdDither picks each pixel's colour
    // without dither patterns.
    if (colorTable.isEmpty())
        return opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return opaque.convertToFormat(QImage::Format_Indexed8, colorTable, Qt::ThresholdDither);
}

} // namespace

QImage::Format PixelFormatFor(const PageParameters& parameters)
{
    // Checked first, so one 1-bit sample gives Format_Mono whatever the photometric says.
    if (parameters.isBilevel())
        return QImage::Format_Mono;
    if (parameters.samplesPerPixel == 1)
        return parameters.photometric == PageParameters::kPhotometricPalette
                   ? QImage::Format_Indexed8
                   : QImage::Format_Grayscale8;
    // 4 or more samples keep alpha; 2 or 3 samples give RGB32.
    return parameters.samplesPerPixel >= 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

QImage ConvertToPixelFormat(const QImage& image, const PageParameters& parameters,
                            const QVector<QRgb>& colorTable)
{
    return ConvertToPixelFormat(image, PixelFormatFor(parameters), colorTable);
}

QImage ConvertToPixelFormat(const QImage& image, QImage::Format format,
                            const QVector<QRgb>& colorTable)
{
    // A null image is returned unchanged.
    if (image.isNull())
        return image;
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return BilevelPacker::toMonoImage(image, BilevelPacker::TwoColours::Threshold);
    case QImage::Format_Indexed8:
        return toIndexed(image, colorTable);
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return toGrey(image);
    case QImage::Format_ARGB32:
        // The only target that keeps transparency.
        return image.convertToFormat(QImage::Format_ARGB32);
    default:
        return onWhite(image);
    }
}
