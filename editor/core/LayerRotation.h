#pragma once

#include <QImage>

// Rotating a layer's picture by any angle, clockwise in degrees. The picture
// grows to hold the rotated one; the corners it gains are transparent. Colour
// and grey pictures are resampled smoothly; a black-and-white picture is
// rotated crisply (each pixel takes the nearest source pixel), so it stays
// black and white and its thin strokes stay sharp when the page is faxed.
// Multiples of 90 degrees move pixels without resampling.
QImage RotatedLayerImage(const QImage& image, double degrees);

// A picture of black and white only (a 1-bit image, or 32-bit pixels that
// are all black, white or fully transparent).
bool IsBilevelPicture(const QImage& image);
