#pragma once

#include "page/core/PageParameters.h"

#include <QImage>
#include <QVector>

// Converts an image (usually a flattened page) to the pixel format the page
// parameters describe: 1 bit per sample gives a black-and-white Format_Mono
// image by a luminance threshold; 8-bit grey gives Format_Grayscale8; a palette
// page gives Format_Indexed8 (in colorTable's colours when given); anything
// else gives Format_RGB32, or Format_ARGB32 with 4 samples per pixel.
QImage ConvertToPixelFormat(const QImage& image, const PageParameters& parameters,
                            const QVector<QRgb>& colorTable = {});
// The same for a page format given directly (Format_Mono, Format_Grayscale8,
// Format_Indexed8, Format_RGB32, Format_ARGB32).
QImage ConvertToPixelFormat(const QImage& image, QImage::Format format,
                            const QVector<QRgb>& colorTable = {});
// The page format that bits per sample, samples per pixel and photometric
// describe.
QImage::Format PixelFormatFor(const PageParameters& parameters);
