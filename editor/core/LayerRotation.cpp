/*
 * Rotates a layer's picture with QTransform, choosing nearest-pixel sampling for quarter turns and
 * black-and-white pictures and smooth sampling otherwise, and tests whether a picture holds only
 * opaque black, opaque white and fully transparent pixels.
 */
#include "editor/core/LayerRotation.h"

#include <QTransform>

#include <cmath>

namespace {
constexpr QRgb kOpaqueBlack = 0xff000000u;
constexpr QRgb kOpaqueWhite = 0xffffffffu;

bool IsQuarterTurn(double degrees)
{
    // Example: 180 degrees is 2.0 turns and counts; 45 is 0.5 and does not.
    const double turns = degrees / 90.0;
    return std::abs(turns - std::round(turns)) < 1e-9;
}
} // namespace

bool IsBilevelPicture(const QImage& image)
{
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        return true;
    if (image.isNull())
        return false;
    // Every other format is brought to ARGB32 so each pixel compares as one 0xAARRGGBB value.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = line[x];
            // Fully transparent pixels pass whatever their colour bits hold.
            if (qAlpha(pixel) == 0)
                continue;
            if (pixel != kOpaqueBlack && pixel != kOpaqueWhite)
                return false;
        }
    }
    return true;
}

QImage RotatedLayerImage(const QImage& image, double degrees)
{
    if (image.isNull())
        return image;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QTransform turn = QTransform().rotate(degrees);
    const Qt::TransformationMode mode = IsQuarterTurn(degrees) || IsBilevelPicture(image)
                                            ? Qt::FastTransformation
                                            : Qt::SmoothTransformation;
    return source.transformed(turn, mode).convertToFormat(QImage::Format_ARGB32);
}
