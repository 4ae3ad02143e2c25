/*
 * Builds one fixed A4 page at fax resolution and the measures that judge a black and white
 * rendering of it. make() first writes the grey ramp and the picture straight into the image's
 * scan lines, then opens a QPainter for text, highlights, table lines, a curve and colour blocks,
 * recording each text's ink box and each block in the returned MixedPage. toneError turns both
 * images into luminance planes, blurs each with a separable Gaussian and averages the absolute
 * difference over an area. textFidelity compares unblurred pixels inside the text boxes against a
 * threshold of 128, and shareSet counts non-zero mask bytes in a rectangle.
 */
#include "tests/support/MixedFaxPage.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mixedpage {
namespace {

// Converts kDpiX and kDpiY to the dots-per-metre Qt stores, e.g. 204 x 39.37 = 8031.5, which
// lround makes 8032.
constexpr double kInchesPerMetre = 39.3700787;
constexpr int kWidth = 1687;  // 210 mm at 204 dpi
constexpr int kHeight = 2291; // 297 mm at 196 dpi
// Left indent in pixels of all text, the ramp and the picture; the ramp spans the width less two
// margins, 1687 - 200 = 1487 pixels.
constexpr int kMargin = 100;
// In pixels; gaussianKernel takes a radius of ceil(3 x 1.5) = 5, so each blur pass uses 11 taps.
constexpr double kBlurSigma = 1.5;
// Luminance at or above this counts as white and below it as black when textFidelity compares the
// two pages.
constexpr float kMiddleGrey = 128.0F;

// Draws a line of text with its baseline at y and returns the box of its ink.
QRect drawText(QPainter& painter, int x, int y, const QString& text, int pixelSize,
               const QColor& colour, bool bold = false)
{
    // The font is set on every call so each line gets its own size and weight; the header notes
    // that the pixels depend on the fonts installed.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(x, y, text);
    // The metrics box is relative to a baseline at the origin, so it is moved to (x, y) and grown
    // by one pixel on every side to take in antialiased edge pixels.
    return QFontMetrics(font).boundingRect(text).translated(x, y).adjusted(-1, -1, 1, 1);
}

// y is advanced by one and a half line heights before each line (24 px gives steps of 36), so on
// return it holds the baseline of the last line; callers pass a copy when a block must not move
// the page's flow.
void drawParagraph(QPainter& painter, MixedPage& page, int x, int& y, int pixelSize,
                   const QColor& colour, const QStringList& lines)
{
    for (const QString& line : lines) {
        y += pixelSize * 3 / 2;
        page.textBoxes.push_back(drawText(painter, x, y, line, pixelSize, colour));
    }
}

// A deterministic grain, the same on every machine.
class Grain
{
public:
    // One 64-bit linear congruential step; the upper bits (shifted right by 33) are taken modulo
    // 2a + 1 and shifted down by a, so next(10) yields values from -10 to 10.
    int next(int amplitude)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<uint64_t>(2 * amplitude + 1)) -
               amplitude;
    }

private:
    // A fixed seed, and drawPhoto makes a new Grain on each call, so every page gets the same
    // noise.
    uint64_t m_state = 42;
};

// A picture made of what photographs are made of: a sky that brightens
// towards the horizon, darker ground, soft-edged shapes of several colours, a
// sharper silhouette and film grain.
void drawPhoto(QImage& image, const QRect& area)
{
    // Centre and radius are fractions of the picture area: cx of its width, cy and radius of its
    // height.
    struct Blob
    {
        double cx, cy, radius;
        QColor colour;
    };
    const Blob blobs[] = {{0.25, 0.65, 0.18, QColor(40, 90, 30)},
                          {0.7, 0.7, 0.22, QColor(120, 70, 40)},
                          {0.55, 0.35, 0.12, QColor(230, 200, 170)},
                          {0.85, 0.25, 0.08, QColor(250, 240, 200)}};
    Grain grain;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // v runs from 0 at the top row to just under 1 at the bottom row; u does the same from
        // left to right.
        const double v = static_cast<double>(y - area.top()) / area.height();
        for (int x = area.left(); x <= area.right(); ++x) {
            const double u = static_cast<double>(x - area.left()) / area.width();
            double r, g, b;
            // The upper half brightens as v grows (blue reaches 250 at v = 0.5), and the ground
            // then starts at a darker (90, 80, 50) that falls further towards the bottom.
            if (v < 0.5) {
                r = 60 + 150 * v;
                g = 100 + 160 * v;
                b = 170 + 160 * v;
            } else {
                r = 90 - 60 * (v - 0.5);
                g = 80 - 50 * (v - 0.5);
                b = 50 - 30 * (v - 0.5);
            }
            for (const Blob& blob : blobs) {
                // dx is rescaled by width / height so it is in the same unit as dy and the blobs
                // come out round, not stretched.
                const double dx = (u - blob.cx) * area.width() / area.height();
                const double dy = v - blob.cy;
                // The weight is 1 at a blob's centre, where its colour replaces the background,
                // and exp(-1.25), about 0.29, at one radius away.
                const double weight =
                    std::exp(-(dx * dx + dy * dy) / (2 * blob.radius * blob.radius) * 2.5);
                r += (blob.colour.red() - r) * weight;
                g += (blob.colour.green() - g) * weight;
                b += (blob.colour.blue() - b) * weight;
            }
            // A dark silhouette with an edge of about two pixels.
            const double distance =
                std::hypot((u - 0.4) * area.width(), (v - 0.55) * area.height());
            // A logistic step around a disc of 70 pixels centred at (0.4, 0.55): 0.5 at distance
            // 70, about 0.88 at 68 and 0.12 at 72, hence the edge of about two pixels.
            const double inside = 1.0 / (1.0 + std::exp((distance - 70.0) / 1.0));
            r += (25 - r) * inside;
            g += (20 - g) * inside;
            b += (30 - b) * inside;
            // The same offset goes into all three channels, so the grain changes brightness and
            // not hue; the clamps keep every channel in 0..255.
            const int noise = grain.next(10);
            line[x] = qRgb(std::clamp(static_cast<int>(r) + noise, 0, 255),
                           std::clamp(static_cast<int>(g) + noise, 0, 255),
                           std::clamp(static_cast<int>(b) + noise, 0, 255));
        }
    }
}

void drawRamp(QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // Grey rises from 0 in the left column to 255 in the right one; for the 1487-pixel
            // ramp column 743 gets 743 x 255 / 1486 = 127.
            const int grey = (x - area.left()) * 255 / (area.width() - 1);
            line[x] = qRgb(grey, grey, grey);
        }
    }
}

// The taps are divided by their sum so they add up to 1 and the blur keeps the mean brightness of
// flat areas.
std::vector<float> gaussianKernel()
{
    const int radius = static_cast<int>(std::ceil(3 * kBlurSigma));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const auto value = static_cast<float>(std::exp(-(i * i) / (2 * kBlurSigma * kBlurSigma)));
        kernel[static_cast<size_t>(i + radius)] = value;
        sum += value;
    }
    for (float& value : kernel)
        value /= sum;
    return kernel;
}

// Separable blur: a horizontal pass into across, then a vertical pass over across, 22 taps a pixel
// instead of 121; coordinates outside the image are clamped, so border pixels repeat.
std::vector<float> blurred(const std::vector<float>& plane, int width, int height)
{
    const std::vector<float> kernel = gaussianKernel();
    const int radius = static_cast<int>(kernel.size() / 2);
    // Row-major index into a plane of width floats a row, as luminance lays it out.
    const auto at = [width](int x, int y) { return static_cast<size_t>(y) * width + x; };
    std::vector<float> across(plane.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += kernel[static_cast<size_t>(k + radius)] *
                       plane[at(std::clamp(x + k, 0, width - 1), y)];
            across[at(x, y)] = sum;
        }
    std::vector<float> result(plane.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += kernel[static_cast<size_t>(k + radius)] *
                       across[at(x, std::clamp(y + k, 0, height - 1))];
            result[at(x, y)] = sum;
        }
    return result;
}

} // namespace

MixedPage make()
{
    MixedPage page;
    page.image = QImage(kWidth, kHeight, QImage::Format_RGB32);
    page.image.fill(Qt::white);
    page.image.setDotsPerMeterX(static_cast<int>(std::lround(kDpiX * kInchesPerMetre)));
    page.image.setDotsPerMeterY(static_cast<int>(std::lround(kDpiY * kInchesPerMetre)));

    // 1487 x 110 pixels; the picture below it is 900 x 640 from y 1200, so its right column is 999
    // and its bottom row 1839.
    page.ramp = QRect(kMargin, 1020, kWidth - 2 * kMargin, 110);
    page.photo = QRect(kMargin, 1200, 900, 640);
    // Both are drawn through scan lines before the QPainter below is opened on the image.
    drawRamp(page.image, page.ramp);
    drawPhoto(page.image, page.photo);

    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // y follows the text flow: the title's baseline is 100, then y becomes 120 and the 24-pixel
    // lines fall at 156, 192 and 228, and the small print at 255.
    int y = 60;
    page.textBoxes.push_back(drawText(painter, kMargin, y + 40, QStringLiteral("Quarterly Report"),
                                      44, Qt::black, true));
    y += 60;
    drawParagraph(
        painter, page, kMargin, y, 24, Qt::black,
        {QStringLiteral("The figures below cover the three months to the end of June."),
         QStringLiteral("Sales rose in every region except the north, where two stores"),
         QStringLiteral("closed for refitting; margins held at 31.4 % (last year 30.9 %).")});
    drawParagraph(painter, page, kMargin, y, 18, Qt::black,
                  {QStringLiteral("Small print: prices exclude tax; stock counted on 30/06, "
                                  "figures rounded to the nearest thousand.")});

    // Text on coloured highlights.
    const QRect yellow(kMargin - 10, y + 14, 1100, 96);
    // The highlight is filled before its text so the letters lie on top; with y at 255 the yellow
    // box covers rows 269 to 364.
    painter.fillRect(yellow, QColor(255, 236, 60));
    // A copy keeps y unchanged by the highlighted lines; the flow then moves by a fixed 130 pixels
    // past the box.
    int inYellow = y;
    drawParagraph(painter, page, kMargin, inYellow, 24, Qt::black,
                  {QStringLiteral("Important: the new price list applies from 1 August."),
                   QStringLiteral("Please destroy all copies of the old list.")});
    y += 130;
    const QRect green(kMargin - 10, y + 14, 1300, 60);
    painter.fillRect(green, QColor(150, 220, 150));
    int inGreen = y;
    drawParagraph(painter, page, kMargin, inGreen, 24, QColor(0, 0, 160),
                  {QStringLiteral("Approved by the board on 12 July, minutes item 7.")});
    y += 90;
    drawParagraph(painter, page, kMargin, y, 26, QColor(200, 0, 0),
                  {QStringLiteral("OVERDUE - second reminder - pay within 7 days")});

    // Thin lines: a table grid, a diagonal and a signature-like curve.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    const int tableTop = y + 40;
    for (int row = 0; row <= 4; ++row)
        painter.drawLine(kMargin, tableTop + row * 40, kMargin + 900, tableTop + row * 40);
    for (int column = 0; column <= 3; ++column)
        painter.drawLine(kMargin + column * 300, tableTop, kMargin + column * 300, tableTop + 160);
    // Back on for the 1.5-pixel diagonal and curve, so these have grey edge pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(kMargin + 1000, tableTop, kMargin + 1450, tableTop + 160);
    QPainterPath curve;
    curve.moveTo(kMargin + 1000, tableTop + 150);
    curve.cubicTo(kMargin + 1100, tableTop + 20, kMargin + 1200, tableTop + 220, kMargin + 1450,
                  tableTop + 60);
    painter.drawPath(curve);
    int inTable = tableTop;
    for (int row = 0; row < 4; ++row) {
        // Each cell's text baseline lies 30 pixels below its row line, in the first and second
        // columns.
        int baseline = inTable + row * 40 + 4;
        page.textBoxes.push_back(drawText(painter, kMargin + 10, baseline + 26,
                                          QStringLiteral("Item %1").arg(row + 1), 20, Qt::black));
        page.textBoxes.push_back(drawText(painter, kMargin + 310, baseline + 26,
                                          QStringLiteral("%1 pcs").arg((row + 3) * 17), 20,
                                          Qt::black));
    }

    // Solid colour blocks to the right of the picture, each with a caption.
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 160, 60), QColor(40, 60, 200),
                              QColor(250, 150, 20), QColor(170, 170, 170)};
    // Five blocks of 260 x 100 from x 1059 (the picture's right column 999 plus 60), stepping 128
    // pixels down, so the last ends at row 1811, beside the picture.
    int blockY = page.photo.top();
    for (const QColor& colour : colours) {
        const QRect block(page.photo.right() + 60, blockY, 260, 100);
        painter.fillRect(block, colour);
        page.colourBlocks.push_back(block);
        blockY += 128;
    }

    // The caption starts 30 pixels below the picture's bottom row 1839; its first baseline lands
    // at 1869 + 33 = 1902.
    y = page.photo.bottom() + 30;
    drawParagraph(
        painter, page, kMargin, y, 22, Qt::black,
        {QStringLiteral("Figure 1: the new store in the harbour district, opened in May."),
         QStringLiteral("Contact: accounts department, phone 555-0142, fax 555-0143.")});
    // Painting is ended before the image is returned with the page.
    painter.end();
    return page;
}

std::vector<float> luminance(const QImage& image)
{
    // Any input format, a 1-bit image included, is first converted to 32-bit RGB so each pixel
    // reads as a QRgb.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<float> plane(static_cast<size_t>(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            plane[static_cast<size_t>(y) * rgb.width() + x] =
                0.299F * qRed(line[x]) + 0.587F * qGreen(line[x]) + 0.114F * qBlue(line[x]);
    }
    return plane;
}

double toneError(const QImage& original, const QImage& bilevel, const QRect& area)
{
    const int width = original.width();
    const int height = original.height();
    // Images of different sizes are scored 1.0, the worst possible value, instead of being
    // compared.
    if (bilevel.size() != original.size())
        return 1.0;
    // Whole images are blurred before the area is cut out, so pixels on the area's edge are
    // averaged with their real neighbours.
    const std::vector<float> a = blurred(luminance(original), width, height);
    const std::vector<float> b = blurred(luminance(bilevel), width, height);
    const QRect region = area.isNull() ? original.rect() : area.intersected(original.rect());
    double sum = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            sum += std::abs(a[i] - b[i]);
        }
    // Dividing by 255 and the pixel count gives 0 to 1; a flat mid grey rendered as a fine even
    // pattern of black and white dots blurs to about 127.5 and scores near 0.
    return sum / (255.0 * region.width() * region.height());
}

// No blur here: each pixel counts as equal when both pages are on the same side of 128;
// overlapping boxes count their shared pixels twice, and an empty list gives 0.
double textFidelity(const QImage& original, const QImage& bilevel, const std::vector<QRect>& boxes)
{
    const std::vector<float> a = luminance(original);
    const std::vector<float> b = luminance(bilevel);
    const int width = original.width();
    long long equal = 0;
    long long total = 0;
    for (const QRect& box : boxes) {
        const QRect region = box.intersected(original.rect());
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                equal += (a[i] < kMiddleGrey) == (b[i] < kMiddleGrey) ? 1 : 0;
                ++total;
            }
    }
    return total == 0 ? 0.0 : static_cast<double>(equal) / static_cast<double>(total);
}

double shareSet(const std::vector<unsigned char>& mask, const QSize& size, const QRect& area)
{
    const QRect region = area.intersected(QRect(QPoint(0, 0), size));
    long long set = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            set += mask[static_cast<size_t>(y) * size.width() + x] != 0 ? 1 : 0;
    return static_cast<double>(set) / (static_cast<double>(region.width()) * region.height());
}

} // namespace mixedpage
