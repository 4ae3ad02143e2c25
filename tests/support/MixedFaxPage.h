#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// A test page that mixes everything a printed page may hold - text in several
// sizes and colours, text on coloured highlights, thin lines, a grey ramp, a
// photograph-like picture and solid colour blocks - drawn at fax fine
// resolution (204 x 196 dpi, A4), and the two figures that judge a black and
// white rendering of it:
//
// - tone error: the mean absolute difference between the page's luminance
//   and the 1-bit page, both blurred with a Gaussian of sigma 1.5 pixels (as
//   the eye averages the dots of a halftone), as a fraction of full white;
// - text fidelity: the share of pixels inside the text boxes that equal a
//   plain middle-grey threshold of the page there.
//
// Shared by the halftone tests and the fax quality benchmark.
namespace mixedpage {

constexpr int kDpiX = 204;
constexpr int kDpiY = 196;

struct MixedPage
{
    QImage image; // Format_RGB32, resolution set
    std::vector<QRect> textBoxes;
    QRect ramp;
    QRect photo;
    std::vector<QRect> colourBlocks;
};

// Needs a QGuiApplication (fonts). Always the same pixels for the same fonts.
MixedPage make();

// Luminance (BT.601) of every pixel, 0 to 255, row after row.
std::vector<float> luminance(const QImage& image);

// The fraction of full white (0 to 1) by which the blurred 1-bit page differs
// from the blurred original on average, within area (the whole page when
// area is null). bilevel is any image whose pixels are black or white.
double toneError(const QImage& original, const QImage& bilevel, const QRect& area = {});

// The share (0 to 1) of pixels in the boxes where bilevel equals the plain
// middle-grey threshold of original.
double textFidelity(const QImage& original, const QImage& bilevel, const std::vector<QRect>& boxes);

// The share of pixels in the area where mask (one byte a pixel, row after
// row, the size of image) is not 0.
double shareSet(const std::vector<unsigned char>& mask, const QSize& size, const QRect& area);

} // namespace mixedpage
