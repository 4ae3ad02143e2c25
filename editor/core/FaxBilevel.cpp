#include "editor/core/FaxBilevel.h"

#include "editor/core/BilevelPacker.h"
#include "editor/core/Page.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <memory>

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

// The decision for a row needs the rows down to kLookAhead below it: edges
// within kPrintReach, each found from the rows within kEdgeRadius of it.
constexpr int kLookAhead = kEdgeRadius + kPrintReach;
// Rows kept of each intermediate result: the window of 2 * kPrintReach + 1
// rows around the row being decided plus the rows read ahead of it, as a
// power of two so that a row's place is its number masked. A page is worked
// through in these few rows instead of whole-page planes, so everything stays
// in the processor's cache and no page-sized memory is touched but the
// source and the result.
constexpr int kRingRows = 16;
static_assert(kRingRows >= 2 * kPrintReach + 1 + kEdgeRadius, "the ring must hold the window");

using Row = std::vector<uchar>;

struct Smaller
{
    uchar operator()(uchar a, uchar b) const { return std::min(a, b); }
};
struct Larger
{
    uchar operator()(uchar a, uchar b) const { return std::max(a, b); }
};

// Rows of one intermediate result, the last kRingRows of them.
class RowRing
{
public:
    explicit RowRing(int width) : m_width(static_cast<size_t>(width)), m_data(kRingRows * m_width)
    {
    }
    uchar* row(int y) { return m_data.data() + static_cast<size_t>(y & (kRingRows - 1)) * m_width; }

private:
    size_t m_width;
    Row m_data;
};

// The smallest (or largest) value within radius of every pixel of a row,
// borders repeated: windows of 2, 4, 8 ... pixels are combined from halves,
// and the last one from two overlapping ones, so that a window of 13 costs
// four comparisons a pixel rather than twelve.
template <typename Pick> class ExtremesAcross
{
public:
    ExtremesAcross(int width, int radius)
        : m_width(width), m_radius(radius),
          m_padded(static_cast<size_t>(width) + 2 * static_cast<size_t>(radius)),
          m_spare(m_padded.size())
    {
    }

    void apply(const uchar* in, uchar* out)
    {
        // A local bound: stores of bytes could alias a member.
        const int width = m_width;
        const Pick pick;
        const int length = m_width + 2 * m_radius;
        std::fill_n(m_padded.begin(), m_radius, in[0]);
        std::copy_n(in, m_width, m_padded.begin() + m_radius);
        std::fill_n(m_padded.begin() + m_radius + m_width, m_radius, in[m_width - 1]);
        const int window = 2 * m_radius + 1;
        uchar* done = m_padded.data();
        uchar* spare = m_spare.data();
        int span = 1;
        int valid = length;
        for (; 2 * span <= window; span *= 2) {
            valid -= span;
            for (int x = 0; x < valid; ++x)
                spare[x] = pick(done[x], done[x + span]);
            std::swap(done, spare);
        }
        const uchar* last = done + (window - span);
        for (int x = 0; x < width; ++x)
            out[x] = pick(done[x], last[x]);
    }

private:
    int m_width;
    int m_radius;
    Row m_padded;
    Row m_spare;
};

// Pixel by pixel the smallest (or largest) value over rows first to last.
template <typename Pick>
void extremesDown(RowRing& rows, int first, int last, int width, uchar* out)
{
    const Pick pick;
    std::copy_n(rows.row(first), width, out);
    for (int y = first + 1; y <= last; ++y) {
        const uchar* row = rows.row(y);
        for (int x = 0; x < width; ++x)
            out[x] = pick(out[x], row[x]);
    }
}

// The luminance of a band of a page's rows, as it looks on white paper:
// straight from the formats pages mostly have, through Qt's conversion of the
// band for the others, so that no converted copy of the whole page is made.
class LuminanceRows
{
public:
    explicit LuminanceRows(const QImage& band) : m_band(band)
    {
        switch (band.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_Grayscale8:
            break;
        default:
            m_band = band.convertToFormat(QImage::Format_ARGB32);
            break;
        }
    }

    void read(int y, uchar* out) const
    {
        switch (m_band.format()) {
        case QImage::Format_RGB32:
            opaque(reinterpret_cast<const QRgb*>(m_band.constScanLine(y)), out);
            break;
        case QImage::Format_Grayscale8:
            // Equal weights of one level sum to that level.
            std::copy_n(m_band.constScanLine(y), m_band.width(), out);
            break;
        default:
            onWhite(reinterpret_cast<const QRgb*>(m_band.constScanLine(y)), out);
            break;
        }
    }

private:
    static int grey(QRgb pixel)
    {
        return (qRed(pixel) * kRedWeight + qGreen(pixel) * kGreenWeight +
                qBlue(pixel) * kBlueWeight) >>
               kWeightShift;
    }

    // The same sum in 16 bits, where it fits (at most 255 * 256), so that
    // many pixels go at once.
    static uchar opaqueGrey(QRgb pixel)
    {
        const auto red = static_cast<uint16_t>(qRed(pixel) * kRedWeight);
        const auto green = static_cast<uint16_t>(qGreen(pixel) * kGreenWeight);
        const auto blue = static_cast<uint16_t>(qBlue(pixel) * kBlueWeight);
        return static_cast<uchar>(static_cast<uint16_t>(red + green + blue) >> kWeightShift);
    }

    void opaque(const QRgb* line, uchar* out) const
    {
        const int width = m_band.width();
        for (int x = 0; x < width; ++x)
            out[x] = opaqueGrey(line[x]);
    }

    void onWhite(const QRgb* line, uchar* out) const
    {
        const int width = m_band.width();
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            out[x] = static_cast<uchar>(
                alpha == kMaxByte
                    ? grey(pixel)
                    : (grey(pixel) * alpha + kMaxByte * (kMaxByte - alpha)) / kMaxByte);
        }
    }

    QImage m_band;
};

// Decides, row after row, which pixels are cut at middle grey (crisp) and
// which are diffused, reading the page only a few rows ahead.
class CrispRows
{
public:
    CrispRows(int width, int height)
        : m_width(width), m_height(height), m_grey(m_width), m_low(m_width), m_high(m_width),
          m_darkest(m_width), m_lightest(m_width), m_edge(m_width), m_nearEdge(m_width),
          m_lowAcross(m_width, kEdgeRadius), m_highAcross(m_width, kEdgeRadius),
          m_darkestAcross(m_width, kPrintReach), m_lightestAcross(m_width, kPrintReach),
          m_edgeAcross(m_width, kPrintReach), m_below(static_cast<size_t>(m_width)),
          m_above(m_below.size()), m_reach(m_below.size()), m_darkestDown(m_below.size()),
          m_lightestDown(m_below.size()), m_crisp(m_below.size())
    {
    }

    // Rows go in from the top, their luminance written to nextRow() and then
    // handed over with rowDone(); take(y, luminance, crisp) is called for
    // every row, in order, as soon as the rows below it that matter are in,
    // with one byte a pixel in each row; crisp is 1 where the pixel is cut.
    uchar* nextRow() { return m_grey.row(m_read); }

    template <typename Take> void rowDone(Take take)
    {
        summarise(m_read);
        advance(m_read, take);
        ++m_read;
    }

    // After the last row.
    template <typename Take> void finish(Take take)
    {
        for (int r = m_height; r < m_height + kLookAhead; ++r)
            advance(r, take);
    }

private:
    // What is known of a whole row, so that the usual rows of paper white or
    // of a flat tint skip the work that could only find nothing.
    struct RowSummary
    {
        uchar darkest = 0;
        uchar lightest = 0;
        bool hasEdge = false;
    };

    RowSummary& summary(int y) { return m_summaries[static_cast<size_t>(y & (kRingRows - 1))]; }

    template <typename Take> void advance(int r, Take take)
    {
        const int edgeRow = r - kEdgeRadius;
        if (edgeRow >= 0 && edgeRow < m_height)
            findEdges(edgeRow);
        const int y = r - kLookAhead;
        if (y >= 0) {
            decide(y);
            take(y, static_cast<const uchar*>(m_grey.row(y)),
                 static_cast<const uchar*>(m_crisp.data()));
        }
    }

    void summarise(int y)
    {
        // A local bound: stores of bytes could alias a member.
        const int width = m_width;
        const uchar* grey = m_grey.row(y);
        uchar darkest = kMaxByte;
        uchar lightest = 0;
        for (int x = 0; x < width; ++x) {
            darkest = std::min(darkest, grey[x]);
            lightest = std::max(lightest, grey[x]);
        }
        RowSummary& row = summary(y);
        row.darkest = darkest;
        row.lightest = lightest;
        if (row.darkest == row.lightest) {
            for (RowRing* ring : {&m_low, &m_high, &m_darkest, &m_lightest})
                std::fill_n(ring->row(y), m_width, row.darkest);
            return;
        }
        m_lowAcross.apply(grey, m_low.row(y));
        m_highAcross.apply(grey, m_high.row(y));
        m_darkestAcross.apply(grey, m_darkest.row(y));
        m_lightestAcross.apply(grey, m_lightest.row(y));
    }

    void findEdges(int y)
    {
        // A local bound: stores of bytes could alias a member.
        const int width = m_width;
        const int first = std::max(0, y - kEdgeRadius);
        const int last = std::min(m_height - 1, y + kEdgeRadius);
        int darkest = kMaxByte;
        int lightest = 0;
        for (int row = first; row <= last; ++row) {
            darkest = std::min<int>(darkest, summary(row).darkest);
            lightest = std::max<int>(lightest, summary(row).lightest);
        }
        RowSummary& row = summary(y);
        row.hasEdge = false;
        if (lightest - darkest < kStrongEdge)
            return;
        uchar* below = m_below.data();
        uchar* above = m_above.data();
        extremesDown<Smaller>(m_low, first, last, m_width, below);
        extremesDown<Larger>(m_high, first, last, m_width, above);
        uchar* edge = m_edge.row(y);
        uchar any = 0;
        for (int x = 0; x < width; ++x) {
            edge[x] = static_cast<uchar>(above[x] - below[x]) >= kStrongEdge ? 1 : 0;
            any |= edge[x];
        }
        row.hasEdge = any != 0;
        if (row.hasEdge)
            m_edgeAcross.apply(edge, m_nearEdge.row(y));
    }

    void decide(int y)
    {
        // A local bound: stores of bytes could alias a member.
        const int width = m_width;
        const int first = std::max(0, y - kPrintReach);
        const int last = std::min(m_height - 1, y + kPrintReach);
        // Rows without an edge add nothing to the reach of the others.
        bool anyEdge = false;
        uchar* reach = m_reach.data();
        uchar* crisp = m_crisp.data();
        std::fill_n(reach, m_width, 0);
        for (int row = first; row <= last; ++row) {
            if (!summary(row).hasEdge)
                continue;
            anyEdge = true;
            const uchar* near = m_nearEdge.row(row);
            for (int x = 0; x < width; ++x)
                reach[x] = std::max(reach[x], near[x]);
        }
        if (!anyEdge) {
            std::fill_n(crisp, m_width, 0);
            return;
        }
        uchar* darkest = m_darkestDown.data();
        uchar* lightest = m_lightestDown.data();
        extremesDown<Smaller>(m_darkest, first, last, m_width, darkest);
        extremesDown<Larger>(m_lightest, first, last, m_width, lightest);
        const uchar* grey = m_grey.row(y);
        const uchar* edge = summary(y).hasEdge ? m_edge.row(y) : reach;
        const uchar edgeMask = summary(y).hasEdge ? 1 : 0;
        for (int x = 0; x < width; ++x) {
            // In bytes, so that many pixels go at once: the window's
            // extremes hold the pixel's own value, so nothing wraps.
            const uchar value = grey[x];
            const bool onALevel = static_cast<uchar>(value - darkest[x]) <= kLevelTolerance ||
                                  static_cast<uchar>(lightest[x] - value) <= kLevelTolerance;
            crisp[x] = static_cast<uchar>((edge[x] & edgeMask) | (reach[x] & onALevel));
        }
    }

    int m_width;
    int m_height;
    int m_read = 0;
    RowRing m_grey;
    // Across each row: extremes within kEdgeRadius and within kPrintReach.
    RowRing m_low;
    RowRing m_high;
    RowRing m_darkest;
    RowRing m_lightest;
    // The strong edges of each row, and how far across they reach.
    RowRing m_edge;
    RowRing m_nearEdge;
    ExtremesAcross<Smaller> m_lowAcross;
    ExtremesAcross<Larger> m_highAcross;
    ExtremesAcross<Smaller> m_darkestAcross;
    ExtremesAcross<Larger> m_lightestAcross;
    ExtremesAcross<Larger> m_edgeAcross;
    RowSummary m_summaries[kRingRows];
    // Work rows: extremes down the rows around an edge row and around the
    // row being decided, and the decision itself.
    Row m_below;
    Row m_above;
    Row m_reach;
    Row m_darkestDown;
    Row m_lightestDown;
    Row m_crisp;
};

// Serpentine Floyd-Steinberg over the diffused pixels, row by row; crisp
// pixels are cut at middle grey and neither take nor pass on error.
class Diffusion
{
public:
    explicit Diffusion(int width)
        : m_width(width), m_current(static_cast<size_t>(width) + 2, 0), m_next(m_current.size(), 0),
          m_black(static_cast<size_t>(width))
    {
    }

    // Writes the row packed, most significant bit first, 1 black.
    void reduceRow(int y, const uchar* grey, const uchar* crisp, uchar* out)
    {
        // A local bound: stores of bytes could alias a member.
        const int width = m_width;
        // Paper white with no error carried into it stays white and carries
        // none on, so rows of paper and print need no diffusion at all.
        uchar pending = 0;
        uchar* black = m_black.data();
        for (int x = 0; x < width; ++x) {
            black[x] = grey[x] < kMiddleGrey ? 1 : 0;
            pending |= static_cast<uchar>((crisp[x] == 0) & (grey[x] != kMaxByte));
        }
        if (pending != 0 || !m_currentClean) {
            // The row below is written whole, so it needs no clearing.
            const bool carries = y % 2 == 0 ? diffuse<1>(grey, crisp) : diffuse<-1>(grey, crisp);
            std::swap(m_current, m_next);
            m_currentClean = !carries;
        }
        pack(out);
    }

private:
    // Returns whether any error was passed on. The error on its way along
    // the row and the sums for the pixels below the last two are kept in
    // registers rather than added up in memory: the chain from one pixel to
    // the next is what bounds the speed here. A crisp pixel neither takes nor
    // passes on error, which is the same as passing on an error of 0.
    template <int Step> bool diffuse(const uchar* grey, const uchar* crisp)
    {
        // A local bound: stores of bytes could alias a member.
        const int width = m_width;
        // Error rows have one spare pixel on each side.
        const int* current = m_current.data() + 1;
        int* next = m_next.data() + 1;
        uchar* black = m_black.data();
        int errors = 0;
        int ahead = 0;      // for the pixel ahead in this row
        int below = 0;      // gathered for the pixel below this one
        int belowAhead = 0; // gathered for the pixel below the one ahead
        const int start = Step > 0 ? 0 : width - 1;
        for (int i = 0; i < width; ++i) {
            const int x = start + Step * i;
            const bool cut = crisp[x] != 0;
            const int value = grey[x];
            const int sum = current[x] + ahead;
            // value + sum / 16 < middle grey, as a bound on sum worked out
            // beside the chain (sum / 16 rounds towards zero).
            const int headroom = kMiddleGrey - value;
            const int bound = kWeightTotal * headroom - (headroom < 1 ? kWeightTotal - 1 : 0);
            const bool isBlack = sum < bound;
            const int share = sum / kWeightTotal;
            const int level = isBlack ? value : value - kMaxByte;
            const int error = cut ? 0 : share + level;
            black[x] = cut ? black[x] : static_cast<uchar>(isBlack);
            ahead = cut ? 0 : share * kRightWeight + level * kRightWeight;
            next[x - Step] = below + error * kBelowBehindWeight;
            below = belowAhead + error * kBelowWeight;
            belowAhead = error * kBelowAheadWeight;
            errors |= error;
        }
        next[start + Step * (width - 1)] = below;
        next[start + Step * width] = belowAhead;
        return errors != 0;
    }

    void pack(uchar* out) const
    {
        const uchar* black = m_black.data();
        const int whole = m_width / 8;
        for (int byte = 0; byte < whole; ++byte) {
            const uchar* bits = black + 8 * byte;
            out[byte] =
                static_cast<uchar>(bits[0] << 7 | bits[1] << 6 | bits[2] << 5 | bits[3] << 4 |
                                   bits[4] << 3 | bits[5] << 2 | bits[6] << 1 | bits[7]);
        }
        if (m_width % 8 != 0) {
            uchar last = 0;
            for (int x = whole * 8; x < m_width; ++x)
                last |= static_cast<uchar>(black[x] << (7 - x % 8));
            out[whole] = last;
        }
    }

    int m_width;
    std::vector<int> m_current;
    std::vector<int> m_next;
    // Whether the error row of this row holds nothing but zeros.
    bool m_currentClean = true;
    Row m_black;
};

// Rows taken from a page at a time: a band of a colour A4 page at 300 dpi
// takes some 300 KB, well within the processor's cache.
constexpr int kBandRows = 32;

// Hands every row of a band to the decision.
template <typename Take> void decideBand(CrispRows& rows, const QImage& band, Take take)
{
    const LuminanceRows luminance(band);
    for (int y = 0; y < band.height(); ++y) {
        luminance.read(y, rows.nextRow());
        rows.rowDone(take);
    }
}

template <typename Take> void decideRows(const QImage& image, Take take)
{
    CrispRows rows(image.width(), image.height());
    ForEachBand(image, kBandRows, [&rows, &take](int, const QImage& band) {
        decideBand(rows, band, take);
        return true;
    });
    rows.finish(take);
}

QImage blankResult(QSize size, int dotsPerMeterX, int dotsPerMeterY)
{
    QImage result(size, QImage::Format_Mono);
    if (result.isNull())
        return result;
    result.setColorTable({qRgb(kMaxByte, kMaxByte, kMaxByte), qRgb(0, 0, 0)});
    result.setDotsPerMeterX(dotsPerMeterX);
    result.setDotsPerMeterY(dotsPerMeterY);
    return result;
}

} // namespace

std::vector<uchar> CrispPixels(const QImage& image)
{
    if (image.isNull())
        return {};
    const size_t width = static_cast<size_t>(image.width());
    std::vector<uchar> crisp(width * static_cast<size_t>(image.height()));
    decideRows(image, [&crisp, width](int y, const uchar*, const uchar* row) {
        std::copy_n(row, width, crisp.begin() + static_cast<ptrdiff_t>(width * y));
    });
    return crisp;
}

QImage ToFaxBilevel(const QImage& image)
{
    if (image.isNull())
        return {};
    const BilevelPacker packer(image, BilevelPacker::TwoColours::MapDarkerToBlack);
    if (packer.isBilevel())
        return BilevelPacker::toMonoImage(image, BilevelPacker::TwoColours::MapDarkerToBlack);
    QImage result = blankResult(image.size(), image.dotsPerMeterX(), image.dotsPerMeterY());
    if (result.isNull())
        return result;
    Diffusion diffusion(image.width());
    decideRows(image, [&diffusion, &result](int y, const uchar* grey, const uchar* crisp) {
        diffusion.reduceRow(y, grey, crisp, result.scanLine(y));
    });
    return result;
}

Result<QImage> ToFaxBilevel(const Page& page)
{
    if (page.isNull())
        return QImage();
    if (!page.readsInBands()) {
        const Status decoded = page.decode();
        if (!decoded.ok())
            return decoded;
        return ToFaxBilevel(page.image());
    }
    QImage result;
    std::unique_ptr<Diffusion> diffusion;
    CrispRows rows(page.width(), page.height());
    const auto take = [&diffusion, &result](int y, const uchar* grey, const uchar* crisp) {
        diffusion->reduceRow(y, grey, crisp, result.scanLine(y));
    };
    // A page of at most two colours is mapped, not reduced; it shows as soon
    // as a band has more, which on pages with anything in colour is early.
    bool mayBeBilevel = true;
    const Status read = page.readBands(kBandRows, [&](int, const QImage& band) {
        if (result.isNull()) {
            result = blankResult(QSize(page.width(), page.height()), band.dotsPerMeterX(),
                                 band.dotsPerMeterY());
            if (result.isNull())
                return false;
            diffusion = std::make_unique<Diffusion>(page.width());
        }
        if (mayBeBilevel)
            mayBeBilevel =
                BilevelPacker(band, BilevelPacker::TwoColours::MapDarkerToBlack).isBilevel();
        decideBand(rows, band, take);
        return true;
    });
    if (!read.ok())
        return read;
    if (result.isNull())
        return Status::failure(QCoreApplication::translate("FaxBilevel",
                                                           "there may not be enough memory for "
                                                           "%1 by %2 pixels.")
                                   .arg(page.width())
                                   .arg(page.height()));
    if (mayBeBilevel) {
        // Every band had at most two colours; whether the page has is
        // settled on the whole of it.
        const Status decoded = page.decode();
        if (!decoded.ok())
            return decoded;
        return ToFaxBilevel(page.image());
    }
    rows.finish(take);
    return result;
}
