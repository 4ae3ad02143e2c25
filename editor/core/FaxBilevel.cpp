#include "editor/core/FaxBilevel.h"

#include "editor/core/BilevelPacker.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr int kMaxByte = 255;
constexpr int kMiddleGrey = BilevelPacker::kMiddleGrey;
// Luminance weights (ITU-R BT.601) scaled to 256, as BilevelPacker uses.
constexpr int kRedWeight = 77;
constexpr int kGreenWeight = 150;
constexpr int kBlueWeight = 29;
constexpr int kWeightShift = 8;

// A strong edge: within a 5 x 5 neighbourhood the luminance spans at least
// half the scale. Dark print on paper or on a light tint spans far more; the
// slopes and grain of photographs and ramps span less at fax resolution.
constexpr int kEdgeRadius = 2;
constexpr int kStrongEdge = 128;
// How far from a strong edge the two levels meeting there still count as
// print and its background: about half the height of small print at fax
// resolution, so the paper or tint between the letters of a word and
// between close lines is cut, not dotted.
constexpr int kPrintReach = 6;
// A pixel that lies within this much of the darkest or the lightest level
// around it belongs to one of the two levels; one between them (the soft
// flank of a shape in a photograph) is diffused.
constexpr int kLevelTolerance = 40;

// Floyd and Steinberg's weights, in sixteenths.
constexpr int kRightWeight = 7;
constexpr int kBelowBehindWeight = 3;
constexpr int kBelowWeight = 5;
constexpr int kBelowAheadWeight = 1;
constexpr int kWeightTotal = 16;

using Plane = std::vector<uchar>;

// The page as luminance, one byte a pixel, as it looks on white paper.
Plane luminanceOf(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    Plane plane(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = plane.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            const int grey = (qRed(pixel) * kRedWeight + qGreen(pixel) * kGreenWeight +
                              qBlue(pixel) * kBlueWeight) >>
                             kWeightShift;
            out[x] = static_cast<uchar>((grey * alpha + kMaxByte * (kMaxByte - alpha)) / kMaxByte);
        }
    }
    return plane;
}

// The smallest (or largest) value within radius of every pixel, in a square
// window, borders repeated. Done one direction at a time with whole rows, so
// that the compiler can work on many pixels at once.
template <typename Pick> Plane squareFilter(const Plane& in, int width, int height, int radius)
{
    const Pick pick;
    const size_t w = static_cast<size_t>(width);
    Plane across(in.size());
    std::vector<uchar> padded(w + 2 * static_cast<size_t>(radius));
    for (int y = 0; y < height; ++y) {
        const uchar* row = in.data() + static_cast<size_t>(y) * w;
        std::fill_n(padded.begin(), radius, row[0]);
        std::copy_n(row, w, padded.begin() + radius);
        std::fill_n(padded.begin() + radius + width, radius, row[w - 1]);
        uchar* out = across.data() + static_cast<size_t>(y) * w;
        std::copy_n(padded.begin(), w, out);
        for (int k = 1; k <= 2 * radius; ++k) {
            const uchar* shifted = padded.data() + k;
            for (size_t x = 0; x < w; ++x)
                out[x] = pick(out[x], shifted[x]);
        }
    }
    Plane result(in.size());
    for (int y = 0; y < height; ++y) {
        uchar* out = result.data() + static_cast<size_t>(y) * w;
        const int first = std::max(0, y - radius);
        const int last = std::min(height - 1, y + radius);
        std::copy_n(across.data() + static_cast<size_t>(first) * w, w, out);
        for (int row = first + 1; row <= last; ++row) {
            const uchar* other = across.data() + static_cast<size_t>(row) * w;
            for (size_t x = 0; x < w; ++x)
                out[x] = pick(out[x], other[x]);
        }
    }
    return result;
}

struct Smaller
{
    uchar operator()(uchar a, uchar b) const { return std::min(a, b); }
};
struct Larger
{
    uchar operator()(uchar a, uchar b) const { return std::max(a, b); }
};

Plane crispFromLuminance(const Plane& grey, int width, int height)
{
    const Plane low = squareFilter<Smaller>(grey, width, height, kEdgeRadius);
    const Plane high = squareFilter<Larger>(grey, width, height, kEdgeRadius);
    Plane edge(grey.size());
    for (size_t i = 0; i < grey.size(); ++i)
        edge[i] = high[i] - low[i] >= kStrongEdge ? 1 : 0;

    const Plane nearEdge = squareFilter<Larger>(edge, width, height, kPrintReach);
    const Plane darkest = squareFilter<Smaller>(grey, width, height, kPrintReach);
    const Plane lightest = squareFilter<Larger>(grey, width, height, kPrintReach);
    Plane crisp(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) {
        const int value = grey[i];
        const bool onALevel =
            value - darkest[i] <= kLevelTolerance || lightest[i] - value <= kLevelTolerance;
        crisp[i] = edge[i] != 0 || (nearEdge[i] != 0 && onALevel) ? 1 : 0;
    }
    return crisp;
}

// Serpentine Floyd-Steinberg over the diffused pixels; crisp pixels are cut
// at middle grey and neither take nor pass on error.
QImage reduce(const Plane& grey, const Plane& crisp, const QImage& source)
{
    const int width = source.width();
    const int height = source.height();
    QImage result(source.size(), QImage::Format_Mono);
    if (result.isNull())
        return result;
    result.setColorTable({qRgb(kMaxByte, kMaxByte, kMaxByte), qRgb(0, 0, 0)});
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    result.fill(0);

    // Error rows with one spare pixel on each side.
    std::vector<int> current(static_cast<size_t>(width) + 2, 0);
    std::vector<int> next(current.size(), 0);
    for (int y = 0; y < height; ++y) {
        const bool forward = y % 2 == 0;
        const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(width);
        uchar* out = result.scanLine(y);
        std::fill(next.begin(), next.end(), 0);
        for (int i = 0; i < width; ++i) {
            const int x = forward ? i : width - 1 - i;
            const size_t at = static_cast<size_t>(x) + 1;
            const size_t ahead = forward ? at + 1 : at - 1;
            const size_t behind = forward ? at - 1 : at + 1;
            const int value = grey[offset + static_cast<size_t>(x)];
            bool black;
            if (crisp[offset + static_cast<size_t>(x)] != 0) {
                black = value < kMiddleGrey;
            } else {
                const int wanted = value + current[at] / kWeightTotal;
                black = wanted < kMiddleGrey;
                const int error = wanted - (black ? 0 : kMaxByte);
                current[ahead] += error * kRightWeight;
                next[behind] += error * kBelowBehindWeight;
                next[at] += error * kBelowWeight;
                next[ahead] += error * kBelowAheadWeight;
            }
            if (black)
                out[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
        }
        std::swap(current, next);
    }
    return result;
}

} // namespace

std::vector<uchar> CrispPixels(const QImage& image)
{
    if (image.isNull())
        return {};
    return crispFromLuminance(luminanceOf(image), image.width(), image.height());
}

QImage ToFaxBilevel(const QImage& image)
{
    if (image.isNull())
        return {};
    const BilevelPacker packer(image, BilevelPacker::TwoColours::MapDarkerToBlack);
    if (packer.isBilevel())
        return BilevelPacker::toMonoImage(image, BilevelPacker::TwoColours::MapDarkerToBlack);
    const Plane grey = luminanceOf(image);
    return reduce(grey, crispFromLuminance(grey, image.width(), image.height()), image);
}
