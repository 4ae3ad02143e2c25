#include "fax/core/FaxBilevel.h"

#include "codec/core/BilevelPacker.h"
#include "fax/core/FaxRowKernels.h"
#include "page/core/Page.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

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

// Rows of one intermediate result, the last few of them (kRingRows unless
// said otherwise, a power of two), each of a given length.
class RowRing
{
public:
    explicit RowRing(size_t length, int rows = kRingRows)
        : m_length(length), m_mask(rows - 1), m_data(static_cast<size_t>(rows) * m_length)
    {
    }
    // Where row y is kept among the rows.
    int place(int y) const { return y & m_mask; }
    uchar* row(int y) { return m_data.data() + static_cast<size_t>(place(y)) * m_length; }

private:
    size_t m_length;
    int m_mask;
    Row m_data;
};

// What a row of a ring holds: per pixel the smallest value of a window
// followed by the largest (a row of twice the page's width), or the largest
// alone.
enum class RowPick { Extremes, Largest };

void combine(const FaxRowKernels& kernels, RowPick pick, const uchar* a, const uchar* b, uchar* out,
             int width)
{
    if (pick == RowPick::Extremes)
        kernels.extremes(a, b, a + width, b + width, out, out + width, width);
    else
        kernels.larger(a, b, out, width);
}

// Extremes down the rows of a ring over windows of up to 2^(levels + 1) - 1
// rows. A window's extremes are those of the two windows of a power of two
// rows that cover it from its two ends, and a window of 2^k rows combines
// two of 2^(k-1): the 13 rows around a pixel cost four comparisons rather
// than twelve. A row of a level is made when first asked for and kept while
// its rows are in the ring, so rows far from any edge cost nothing. Each
// level keeps as many rows as the windows use at a time (levelRows, from
// windows of 2 rows up): fewer would cost rows made again, not wrong ones,
// and more only memory that every page touches afresh.
class RowPyramid
{
public:
    RowPyramid(const FaxRowKernels& kernels, RowRing& base, RowPick pick, int width,
               std::initializer_list<int> levelRows)
        : m_kernels(kernels), m_base(base), m_pick(pick), m_width(width)
    {
        const size_t length = static_cast<size_t>(width) * (pick == RowPick::Extremes ? 2 : 1);
        for (const int rows : levelRows)
            m_levels.push_back(
                Level{RowRing(length, rows), std::vector<int>(static_cast<size_t>(rows), -1)});
    }

    // The two rows whose combination gives the extremes over rows first to
    // last, all of them within the page and the ring.
    std::pair<const uchar*, const uchar*> over(int first, int last)
    {
        int level = 0;
        while (level < static_cast<int>(m_levels.size()) && (2 << level) <= last - first + 1)
            ++level;
        const int rows = 1 << level;
        return {at(level, first), at(level, last - rows + 1)};
    }

private:
    struct Level
    {
        RowRing rows;
        // The row each place of the ring holds, -1 for none yet.
        std::vector<int> held;
    };

    // The extremes over 2^level rows from row y on.
    const uchar* at(int level, int y)
    {
        if (level == 0)
            return m_base.row(y);
        Level& made = m_levels[static_cast<size_t>(level - 1)];
        uchar* row = made.rows.row(y);
        int& held = made.held[static_cast<size_t>(made.rows.place(y))];
        if (held != y) {
            const uchar* upper = at(level - 1, y);
            const uchar* lower = at(level - 1, y + (1 << (level - 1)));
            combine(m_kernels, m_pick, upper, lower, row, m_width);
            held = y;
        }
        return row;
    }

    const FaxRowKernels& m_kernels;
    RowRing& m_base;
    RowPick m_pick;
    int m_width;
    std::vector<Level> m_levels;
};

// The smallest and largest value within kEdgeRadius and within kPrintReach
// of every pixel of a row, borders repeated. Both windows come from one set
// of windows of 2, 4 and 8 pixels, each combined from two of the one below;
// a window is then covered by two of them from its ends.
class ExtremesAcross
{
public:
    ExtremesAcross(const FaxRowKernels& kernels, int width)
        : m_kernels(kernels), m_width(width), m_length(width + 2 * kPrintReach),
          m_padded(static_cast<size_t>(m_length)), m_low(3 * m_padded.size()), m_high(m_low.size())
    {
    }

    // Writes the smallest of each edge window, then the largest, to near
    // (2 * width bytes), and the same for the print windows to reach.
    void apply(const uchar* in, uchar* near, uchar* reach)
    {
        const uchar* padded = pad(in);
        const auto level = [this](Row& plane, int k) { return plane.data() + k * m_length; };
        // Windows of 2, 4 and 8 pixels, starting at each place.
        const uchar* low = padded;
        const uchar* high = padded;
        for (int k = 0, span = 1; k < 3; ++k, span *= 2) {
            m_kernels.extremes(low, low + span, high, high + span, level(m_low, k),
                               level(m_high, k), m_length - (2 * span - 1));
            low = level(m_low, k);
            high = level(m_high, k);
        }
        // A pixel's place in the padded row is x + kPrintReach: the edge
        // window from x + kPrintReach - kEdgeRadius, of 5, is two windows of
        // 4; the print window from x, of 13, two of 8.
        constexpr int kEdgeStart = kPrintReach - kEdgeRadius;
        constexpr int kEdgeWindow = 2 * kEdgeRadius + 1;
        constexpr int kPrintWindow = 2 * kPrintReach + 1;
        const uchar* low4 = level(m_low, 1) + kEdgeStart;
        const uchar* high4 = level(m_high, 1) + kEdgeStart;
        m_kernels.extremes(low4, low4 + (kEdgeWindow - 4), high4, high4 + (kEdgeWindow - 4), near,
                           near + m_width, m_width);
        const uchar* low8 = level(m_low, 2);
        const uchar* high8 = level(m_high, 2);
        m_kernels.extremes(low8, low8 + (kPrintWindow - 8), high8, high8 + (kPrintWindow - 8),
                           reach, reach + m_width, m_width);
    }

    // The largest value within kPrintReach of every pixel, the same way.
    void largest(const uchar* in, uchar* out)
    {
        const uchar* done = pad(in);
        for (int k = 0, span = 1; k < 3; ++k, span *= 2) {
            uchar* next = m_high.data() + k * m_length;
            m_kernels.larger(done, done + span, next, m_length - (2 * span - 1));
            done = next;
        }
        m_kernels.larger(done, done + (2 * kPrintReach + 1 - 8), out, m_width);
    }

private:
    const uchar* pad(const uchar* in)
    {
        std::fill_n(m_padded.begin(), kPrintReach, in[0]);
        std::copy_n(in, m_width, m_padded.begin() + kPrintReach);
        std::fill_n(m_padded.begin() + kPrintReach + m_width, kPrintReach, in[m_width - 1]);
        return m_padded.data();
    }

    const FaxRowKernels& m_kernels;
    int m_width;
    int m_length;
    Row m_padded;
    // Three levels of windows (2, 4, 8 pixels) one after the other.
    Row m_low;
    Row m_high;
};
static_assert(2 * kEdgeRadius + 1 > 4 && 2 * kEdgeRadius + 1 <= 8,
              "the edge window is covered by two windows of 4");
static_assert(2 * kPrintReach + 1 > 8 && 2 * kPrintReach + 1 <= 16,
              "the print window is covered by two windows of 8");

// The luminance of a band of a page's rows, as it looks on white paper:
// straight from the formats pages mostly have, through Qt's conversion of the
// band for the others, so that no converted copy of the whole page is made.
class LuminanceRows
{
public:
    LuminanceRows(const FaxRowKernels& kernels, const QImage& band)
        : m_kernels(kernels), m_band(band)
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
            m_kernels.luminance(reinterpret_cast<const QRgb*>(m_band.constScanLine(y)), out,
                                m_band.width());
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

    const FaxRowKernels& m_kernels;
    QImage m_band;
};

// Decides, row after row, which pixels are cut at middle grey (crisp) and
// which are diffused, reading the page only a few rows ahead.
class CrispRows
{
public:
    CrispRows(const FaxRowKernels& kernels, int width, int height)
        : m_kernels(kernels), m_width(width), m_height(height), m_grey(rowLength(1)),
          m_lowHigh(rowLength(2)), m_darkLight(rowLength(2)), m_edge(rowLength(1)),
          m_nearEdge(rowLength(1)), m_across(kernels, width),
          m_lowHighDown(kernels, m_lowHigh, RowPick::Extremes, width, {4, 4}),
          m_darkLightDown(kernels, m_darkLight, RowPick::Extremes, width, {8, 16, 8}),
          m_nearEdgeDown(kernels, m_nearEdge, RowPick::Largest, width, {8, 16, 8}),
          m_crisp(rowLength(1))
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
    static constexpr int kNotFilled = -1;

    // What is known of a whole row, so that the usual rows of paper white or
    // of a flat tint skip the work that could only find nothing. The place
    // of the rings a summary belongs to outlives its row, and so does what
    // the place was last filled with.
    struct RowSummary
    {
        uchar darkest = 0;
        uchar lightest = 0;
        bool hasEdge = false;
        // The level the row's extremes across were filled with when the row
        // was flat, else kNotFilled.
        int filledWith = kNotFilled;
        // Whether the row's reach is all zeros.
        bool reachesNowhere = false;
    };

    size_t rowLength(int planes) const
    {
        return static_cast<size_t>(m_width) * static_cast<size_t>(planes);
    }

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
        const uchar* grey = m_grey.row(y);
        RowSummary& row = summary(y);
        m_kernels.rowExtremes(grey, m_width, &row.darkest, &row.lightest);
        if (row.darkest == row.lightest) {
            // Paper white is usually the same in the row the ring last held
            // here, and needs no filling again.
            if (row.filledWith != row.darkest) {
                std::fill_n(m_lowHigh.row(y), rowLength(2), row.darkest);
                std::fill_n(m_darkLight.row(y), rowLength(2), row.darkest);
                row.filledWith = row.darkest;
            }
            return;
        }
        m_across.apply(grey, m_lowHigh.row(y), m_darkLight.row(y));
        row.filledWith = kNotFilled;
    }

    void findEdges(int y)
    {
        const int first = std::max(0, y - kEdgeRadius);
        const int last = std::min(m_height - 1, y + kEdgeRadius);
        int darkest = kMaxByte;
        int lightest = 0;
        for (int row = first; row <= last; ++row) {
            darkest = std::min<int>(darkest, summary(row).darkest);
            lightest = std::max<int>(lightest, summary(row).lightest);
        }
        RowSummary& row = summary(y);
        row.hasEdge = lightest - darkest >= kStrongEdge;
        if (row.hasEdge) {
            const auto [upper, lower] = m_lowHighDown.over(first, last);
            row.hasEdge = m_kernels.strongEdges(upper, lower, upper + m_width, lower + m_width,
                                                kStrongEdge, m_edge.row(y), m_width);
        }
        // Rows without an edge reach nowhere.
        if (row.hasEdge) {
            m_across.largest(m_edge.row(y), m_nearEdge.row(y));
            row.reachesNowhere = false;
        } else if (!row.reachesNowhere) {
            std::fill_n(m_nearEdge.row(y), m_width, 0);
            row.reachesNowhere = true;
        }
    }

    void decide(int y)
    {
        const int first = std::max(0, y - kPrintReach);
        const int last = std::min(m_height - 1, y + kPrintReach);
        uchar* crisp = m_crisp.data();
        bool anyEdge = false;
        for (int row = first; row <= last; ++row)
            anyEdge = anyEdge || summary(row).hasEdge;
        if (!anyEdge) {
            std::fill_n(crisp, m_width, 0);
            return;
        }
        const auto [reachA, reachB] = m_nearEdgeDown.over(first, last);
        const auto [darkA, darkB] = m_darkLightDown.over(first, last);
        // A row without an edge has no edge row to read; its mask of 0
        // makes any row do.
        const bool onEdgeRow = summary(y).hasEdge;
        m_kernels.crisp(m_grey.row(y), darkA, darkB, darkA + m_width, darkB + m_width,
                        onEdgeRow ? m_edge.row(y) : reachA, onEdgeRow ? 1 : 0, reachA, reachB,
                        kLevelTolerance, crisp, m_width);
    }

    const FaxRowKernels& m_kernels;
    int m_width;
    int m_height;
    int m_read = 0;
    RowRing m_grey;
    // Across each row: extremes within kEdgeRadius (low and high) and within
    // kPrintReach (darkest and lightest), each row the smallest values
    // followed by the largest.
    RowRing m_lowHigh;
    RowRing m_darkLight;
    // The strong edges of each row, and how far across they reach.
    RowRing m_edge;
    RowRing m_nearEdge;
    ExtremesAcross m_across;
    // The same down the rows.
    RowPyramid m_lowHighDown;
    RowPyramid m_darkLightDown;
    RowPyramid m_nearEdgeDown;
    RowSummary m_summaries[kRingRows];
    Row m_crisp;
};

// Serpentine Floyd-Steinberg over the diffused pixels, row by row; crisp
// pixels are cut at middle grey and neither take nor pass on error.
class Diffusion
{
public:
    Diffusion(const FaxRowKernels& kernels, int width)
        : m_kernels(kernels), m_width(width), m_current(static_cast<size_t>(width) + 2),
          m_next(static_cast<size_t>(width) + 2), m_black(static_cast<size_t>(width))
    {
    }

    // Writes the row packed, most significant bit first, 1 black.
    void reduceRow(int y, const uchar* grey, const uchar* crisp, uchar* out)
    {
        // Paper white with no error carried into it stays white and carries
        // none on, so rows of paper and print need no diffusion at all.
        const bool pending = m_kernels.threshold(grey, crisp, kMiddleGrey, m_black.data(), m_width);
        if (pending || !m_current.isClean()) {
            m_next.clear();
            const Span active = activeSpan(grey, crisp);
            if (!active.isEmpty()) {
                if (y % 2 == 0)
                    diffuse<1>(grey, crisp, active);
                else
                    diffuse<-1>(grey, crisp, active);
            }
            std::swap(m_current, m_next);
        }
        m_kernels.pack(m_black.data(), out, m_width);
    }

private:
    // Pixels first to last of a row, or none.
    struct Span
    {
        int first = 0;
        int last = -1;
        bool isEmpty() const { return last < first; }
    };

    // The errors for a row, with one spare pixel on each side (-1 and width),
    // and where any of them may be other than 0.
    struct ErrorRow
    {
        std::vector<int> errors;
        Span written;

        explicit ErrorRow(size_t length) : errors(length, 0) {}
        bool isClean() const { return written.isEmpty(); }
        void clear()
        {
            if (!written.isEmpty())
                std::fill(errors.begin() + 1 + written.first, errors.begin() + 2 + written.last, 0);
            written = Span();
        }
    };

    // The pixels that take part in the diffusion: outside them every pixel
    // is crisp, or paper white with no error coming down to it, and gives
    // what the threshold gave with no error passed on. Rows of tints and
    // pictures that stop short of the page's edges are diffused only as far
    // as they reach.
    Span activeSpan(const uchar* grey, const uchar* crisp) const
    {
        const int width = m_width;
        const auto active = [grey, crisp](int x) { return crisp[x] == 0 && grey[x] != kMaxByte; };
        Span span;
        int first = 0;
        while (first < width && !active(first))
            ++first;
        if (first < width) {
            int last = width - 1;
            while (!active(last))
                --last;
            span = Span{first, last};
        }
        // Error from the row above; its spare places lie outside the row.
        const Span above{std::max(m_current.written.first, 0),
                         std::min(m_current.written.last, width - 1)};
        if (above.isEmpty())
            return span;
        if (span.isEmpty())
            return above;
        return Span{std::min(span.first, above.first), std::max(span.last, above.last)};
    }

    // The error on its way along the row and the sums for the pixels below
    // the last two are kept in registers rather than added up in memory: the
    // chain from one pixel to the next is what bounds the speed here. A
    // crisp pixel neither takes nor passes on error, which is the same as
    // passing on an error of 0. Past the active pixels the error carried
    // along dies away within a few pixels, and the diffusion stops there.
    template <int Step> void diffuse(const uchar* grey, const uchar* crisp, Span active)
    {
        // A local bound: stores of bytes could alias a member.
        const int width = m_width;
        const int* current = m_current.errors.data() + 1;
        int* next = m_next.errors.data() + 1;
        uchar* black = m_black.data();
        int errors = 0;
        int ahead = 0;      // for the pixel ahead in this row
        int below = 0;      // gathered for the pixel below this one
        int belowAhead = 0; // gathered for the pixel below the one ahead
        const int start = Step > 0 ? 0 : width - 1;
        const auto at = [start](int i) { return start + Step * i; };
        const int first = Step > 0 ? active.first : width - 1 - active.last;
        const int last = Step > 0 ? active.last : width - 1 - active.first;
        int i = first;
        for (; i <= last || (i < width && ahead != 0); ++i) {
            const int x = at(i);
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
        next[at(i - 1)] = below;
        next[at(i)] = belowAhead;
        m_next.written = Span();
        if (errors != 0) {
            // Only where errors landed: the places written but left 0 would
            // otherwise widen the next row's span, and the one after it,
            // until every row spanned the page.
            int from = std::min(at(first - 1), at(i));
            int to = std::max(at(first - 1), at(i));
            while (from <= to && next[from] == 0)
                ++from;
            while (to >= from && next[to] == 0)
                --to;
            m_next.written = Span{from, to};
        }
    }

    const FaxRowKernels& m_kernels;
    int m_width;
    ErrorRow m_current;
    ErrorRow m_next;
    Row m_black;
};

// Rows taken from a page at a time: a band of a colour A4 page at 300 dpi
// takes some 300 KB, well within the processor's cache.
constexpr int kBandRows = 32;

// Hands every row of a band to the decision.
template <typename Take>
void decideBand(const FaxRowKernels& kernels, CrispRows& rows, const QImage& band, Take take)
{
    const LuminanceRows luminance(kernels, band);
    for (int y = 0; y < band.height(); ++y) {
        luminance.read(y, rows.nextRow());
        rows.rowDone(take);
    }
}

template <typename Take>
void decideRows(const FaxRowKernels& kernels, const QImage& image, Take take)
{
    CrispRows rows(kernels, image.width(), image.height());
    ForEachBand(image, kBandRows, [&kernels, &rows, &take](int, const QImage& band) {
        decideBand(kernels, rows, band, take);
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

size_t packedRowBytes(int width)
{
    return (static_cast<size_t>(width) + 7) / 8;
}

Status noMemoryFor(const Page& page)
{
    return Status::failure(QCoreApplication::translate(
                               "FaxBilevel", "there may not be enough memory for %1 by %2 pixels.")
                               .arg(page.width())
                               .arg(page.height()));
}

struct BandedReduction
{
    Status status = Status::success();
    // Every band had at most two colours: the page is to be mapped whole.
    bool mapWhole = false;
};

// The reduction of a page kept packed, a band at a time, so that the page is
// never unpacked whole: begin(band) is called with the first band and says
// whether there is memory for the result, take(y, row) gets every row packed
// (1 black, most significant bit first, bits past the width 0) in order.
template <typename Begin, typename Take>
BandedReduction reduceBands(const Page& page, const FaxRowKernels& kernels, Begin begin, Take take)
{
    Diffusion diffusion(kernels, page.width());
    Row packed(packedRowBytes(page.width()));
    CrispRows rows(kernels, page.width(), page.height());
    const auto reduce = [&diffusion, &packed, &take](int y, const uchar* grey, const uchar* crisp) {
        diffusion.reduceRow(y, grey, crisp, packed.data());
        take(y, static_cast<const uchar*>(packed.data()));
    };
    // A page of at most two colours is mapped, not reduced; it shows as soon
    // as a band has more, which on pages with anything in colour is early.
    bool mayBeBilevel = true;
    bool begun = false;
    const Status read = page.readBands(kBandRows, [&](int, const QImage& band) {
        if (!begun && !begin(band))
            return false;
        begun = true;
        if (mayBeBilevel)
            mayBeBilevel =
                BilevelPacker(band, BilevelPacker::TwoColours::MapDarkerToBlack).isBilevel();
        decideBand(kernels, rows, band, reduce);
        return true;
    });
    if (!read.ok())
        return {read, false};
    if (!begun)
        return {noMemoryFor(page), false};
    // When every band had at most two colours, whether the page has is
    // settled on the whole of it.
    if (mayBeBilevel)
        return {Status::success(), true};
    rows.finish(reduce);
    return {Status::success(), false};
}

} // namespace

std::vector<uchar> CrispPixels(const QImage& image)
{
    return CrispPixels(image, BestFaxRowKernels());
}

std::vector<uchar> CrispPixels(const QImage& image, const FaxRowKernels& kernels)
{
    if (image.isNull())
        return {};
    const size_t width = static_cast<size_t>(image.width());
    std::vector<uchar> crisp(width * static_cast<size_t>(image.height()));
    decideRows(kernels, image, [&crisp, width](int y, const uchar*, const uchar* row) {
        std::copy_n(row, width, crisp.begin() + static_cast<ptrdiff_t>(width * y));
    });
    return crisp;
}

QImage ToFaxBilevel(const QImage& image)
{
    return ToFaxBilevel(image, BestFaxRowKernels());
}

QImage ToFaxBilevel(const QImage& image, const FaxRowKernels& kernels)
{
    if (image.isNull())
        return {};
    const BilevelPacker packer(image, BilevelPacker::TwoColours::MapDarkerToBlack);
    if (packer.isBilevel())
        return BilevelPacker::toMonoImage(image, BilevelPacker::TwoColours::MapDarkerToBlack);
    QImage result = blankResult(image.size(), image.dotsPerMeterX(), image.dotsPerMeterY());
    if (result.isNull())
        return result;
    Diffusion diffusion(kernels, image.width());
    decideRows(kernels, image, [&diffusion, &result](int y, const uchar* grey, const uchar* crisp) {
        diffusion.reduceRow(y, grey, crisp, result.scanLine(y));
    });
    return result;
}

Result<QImage> ToFaxBilevel(const Page& page)
{
    return ToFaxBilevel(page, BestFaxRowKernels());
}

Result<QImage> ToFaxBilevel(const Page& page, const FaxRowKernels& kernels)
{
    if (page.isNull())
        return QImage();
    if (!page.readsInBands()) {
        const Status decoded = page.decode();
        if (!decoded.ok())
            return decoded;
        return ToFaxBilevel(page.image(), kernels);
    }
    QImage result;
    const size_t rowBytes = packedRowBytes(page.width());
    const BandedReduction reduced = reduceBands(
        page, kernels,
        [&result, &page](const QImage& band) {
            result = blankResult(QSize(page.width(), page.height()), band.dotsPerMeterX(),
                                 band.dotsPerMeterY());
            return !result.isNull();
        },
        [&result, rowBytes](int y, const uchar* row) {
            std::copy_n(row, rowBytes, result.scanLine(y));
        });
    if (!reduced.status.ok())
        return reduced.status;
    if (reduced.mapWhole) {
        const Status decoded = page.decode();
        if (!decoded.ok())
            return decoded;
        return ToFaxBilevel(page.image(), kernels);
    }
    return result;
}

Status ForEachFaxBilevelRow(const Page& page, const FaxRowKernels& kernels,
                            const FaxBilevelRowReceiver& take)
{
    if (page.isNull())
        return Status::success();
    if (page.readsInBands()) {
        const BandedReduction reduced = reduceBands(
            page, kernels, [](const QImage&) { return true; }, take);
        if (!reduced.mapWhole)
            return reduced.status;
    }
    // A page held whole, or one that turned out to have at most two colours
    // (its rows go over again).
    const Status decoded = page.decode();
    if (!decoded.ok())
        return decoded;
    const QImage image = ToFaxBilevel(page.image(), kernels);
    if (image.isNull())
        return noMemoryFor(page);
    for (int y = 0; y < image.height(); ++y)
        take(y, image.constScanLine(y));
    return Status::success();
}
