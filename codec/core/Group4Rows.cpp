#include "codec/core/Group4Rows.h"

#include "codec/core/Group4Codes.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace Group4Codes;

constexpr size_t kSpareBytes = 8;
constexpr int kWordBits = 32;
constexpr size_t kFirstCapacity = 256;
// The changing elements of a row end with the width this many times, enough
// for every look past the last one.
constexpr int kEndMarks = 4;

uint64_t bigEndianWord(const uint8_t* bytes)
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
}

} // namespace

Group4Rows::Group4Rows(int width, QByteArray room)
    : m_width(width), m_rowBytes((static_cast<size_t>(width) + 7) / 8),
      m_row(m_rowBytes + kSpareBytes, 0), m_above(m_row.size(), 0), m_data(std::move(room))
{
    // A change at every pixel at most, and the end marks.
    const size_t mostChanges = static_cast<size_t>(std::max(width, 0)) + kEndMarks;
    m_changes.resize(mostChanges);
    m_aboveChanges.resize(mostChanges);
    m_aboveCount = static_cast<size_t>(std::fill_n(m_aboveChanges.data(), kEndMarks, width) -
                                       m_aboveChanges.data());
    grow(std::max({kFirstCapacity, m_rowBytes * 16, static_cast<size_t>(m_data.capacity())}));
}

// Where the colour changes along the row (the first change is always to
// black: the row starts after an imaginary white pixel), found 64 pixels at
// a time: the usual row is long runs of white with a few changes. Returns
// how many there are, end marks included; changes holds room for a change
// at every pixel and the marks.
size_t Group4Rows::findChanges(const std::vector<uint8_t>& row, std::vector<int>& changes) const
{
    int* out = changes.data();
    const size_t words = (m_rowBytes + 7) / 8;
    uint64_t previous = 0;
    for (size_t k = 0; k < words; ++k) {
        const uint64_t word = bigEndianWord(row.data() + 8 * k);
        uint64_t turns = word ^ ((word >> 1) | (previous << 63));
        previous = word & 1;
        const int base = static_cast<int>(64 * k);
        while (turns != 0) {
            const int lead = __builtin_clzll(turns);
            if (base + lead >= m_width)
                break;
            *out++ = base + lead;
            turns &= ~(uint64_t(1) << (63 - lead));
        }
    }
    out = std::fill_n(out, kEndMarks, m_width);
    return static_cast<size_t>(out - changes.data());
}

// Codes are gathered in a word and leave it four bytes at a time: a page
// of halftones is hundreds of thousands of codes. The word is stored every
// time and kept only when whole, so the coding has no branch here that
// the processor could guess wrong; addRow makes sure beforehand that a row's
// codes, and the word written past them, fit.
void Group4Rows::BitSink::put(uint32_t code, int length)
{
    bits = (bits << length) | code;
    count += length;
    const bool whole = count >= kWordBits;
    count -= whole ? kWordBits : 0;
    const uint32_t bigEndian = __builtin_bswap32(static_cast<uint32_t>(bits >> count));
    std::memcpy(out + size, &bigEndian, sizeof bigEndian);
    size += whole ? sizeof bigEndian : 0;
}

void Group4Rows::BitSink::putRun(int run, bool black)
{
    const Code* terminating = black ? kBlackTerminating : kWhiteTerminating;
    const Code* makeUp = black ? kBlackMakeUp : kWhiteMakeUp;
    const auto putMakeUp = [&](int length) {
        const int index = length / kRunStep - 1;
        const Code code =
            index < kColourMakeUps ? makeUp[index] : kSharedMakeUp[index - kColourMakeUps];
        put(code.bits, code.length);
    };
    while (run >= kLongestMakeUp + kRunStep) {
        putMakeUp(kLongestMakeUp);
        run -= kLongestMakeUp;
    }
    if (run >= kRunStep) {
        const int length = run / kRunStep * kRunStep;
        putMakeUp(length);
        run -= length;
    }
    put(terminating[run].bits, terminating[run].length);
}

// The data grows in place where it can (a large block is moved by the
// system's page tables rather than copied).
void Group4Rows::grow(size_t capacity)
{
    m_data.resize(static_cast<qsizetype>(capacity));
    m_sink.out = m_data.data();
    m_capacity = capacity;
}

// Room for the codes of a row with the given changes on it and above it,
// and for the word put() writes past them. Each mode moves past at least
// one change of the row or two of the row above, and takes at most 64 bits
// even with its runs' make-up codes, but for runs longer than the longest
// make-up code, which repeat it (at most 13 bits for every 2560 pixels).
void Group4Rows::makeRoom(size_t lineChanges, size_t aboveChanges)
{
    const size_t needed = 8 * (lineChanges + aboveChanges + 2) +
                          2 * (static_cast<size_t>(m_width) / kLongestMakeUp + 1) * 2 +
                          2 * sizeof(uint32_t);
    if (m_capacity - m_sink.size < needed)
        grow(std::max(2 * m_capacity, m_sink.size + needed));
}

void Group4Rows::addRow(const uint8_t* row)
{
    std::copy_n(row, m_rowBytes, m_row.begin());
    if (std::equal(m_row.begin(), m_row.end(), m_above.begin())) {
        // Every change right below the one above: vertical mode 0 (a single
        // 1 bit) for each, and once more for the end of the row.
        int ones = static_cast<int>(m_aboveCount) - kEndMarks + 1;
        makeRoom(0, static_cast<size_t>(ones));
        constexpr int kChunk = 16;
        for (; ones >= kChunk; ones -= kChunk)
            m_sink.put((1u << kChunk) - 1, kChunk);
        m_sink.put((1u << ones) - 1, ones);
        return;
    }
    const size_t count = findChanges(m_row, m_changes);
    makeRoom(count, m_aboveCount);
    codeRow(m_changes.data(), m_aboveChanges.data());
    std::swap(m_row, m_above);
    std::swap(m_changes, m_aboveChanges);
    m_aboveCount = count;
}

// Two-dimensional coding of a row from the changes on it and on the row
// above. a0 starts before the row (-1, white); a1 is the next change on this
// row after a0, b1 the next change on the row above after a0 to the colour
// opposite a0's, b2 the change after b1. Changes at even places turn black.
//
// On halftones the mode changes from one code to the next as the dots fall,
// which the processor cannot foresee: all three modes' codes and moves are
// worked out and the right one picked, rather than branched to. Only a
// horizontal mode with a run of 64 pixels or more, rare within halftones and
// usual between words, takes a branch of its own.
void Group4Rows::codeRow(const int* line, const int* above)
{
    // A copy of the sink the compiler can keep in registers: stores of the
    // codes could otherwise change a member, for all it knows.
    BitSink sink = m_sink;
    int a0 = -1;
    bool black = false;
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        while (above[j] <= a0)
            ++j;
        // A change at an even place turns black: b1 turns to the other colour.
        const size_t b1At = j + (((j & 1) == 0) == black ? 1 : 0);
        const int a1 = line[i];
        const int a2 = line[i + 1];
        const int b1 = above[b1At];
        const int b2 = above[b1At + 1];
        const bool pass = b2 < a1;
        const int d = b1 - a1;
        const bool near = static_cast<unsigned>(d + kWidestVertical) <= 2 * kWidestVertical;
        const bool vertical = !pass && near;
        const bool horizontal = !pass && !near;
        const int firstRun = a1 - std::max(a0, 0);
        const int secondRun = a2 - a1;
        if (horizontal && (firstRun >= kRunStep || secondRun >= kRunStep)) {
            // Through the member, so that the copy never leaves the registers.
            m_sink = sink;
            m_sink.put(kHorizontal.bits, kHorizontal.length);
            m_sink.putRun(firstRun, black);
            m_sink.putRun(secondRun, !black);
            sink = m_sink;
        } else {
            const Code& verticalCode = kVertical[near ? d + kWidestVertical : 0];
            const Code* firstColour = black ? kBlackTerminating : kWhiteTerminating;
            const Code* secondColour = black ? kWhiteTerminating : kBlackTerminating;
            // Out of range but unused when the mode is not horizontal.
            const Code& first = firstColour[static_cast<unsigned>(firstRun) % kRunStep];
            const Code& second = secondColour[static_cast<unsigned>(secondRun) % kRunStep];
            const uint32_t horizontalBits =
                (((uint32_t{kHorizontal.bits} << first.length) | first.bits) << second.length) |
                second.bits;
            const int horizontalLength = kHorizontal.length + first.length + second.length;
            const uint32_t bits =
                pass ? kPass.bits : (vertical ? verticalCode.bits : horizontalBits);
            const int length =
                pass ? kPass.length : (vertical ? verticalCode.length : horizontalLength);
            sink.put(bits, length);
        }
        i += pass ? 0 : (vertical ? 1 : 2);
        a0 = pass ? b2 : (vertical ? a1 : a2);
        black = black != vertical;
        if (a0 >= m_width)
            break;
    }
    m_sink = sink;
}

QByteArray Group4Rows::finish()
{
    makeRoom(0, 0);
    m_sink.put(kEndOfLine.bits, kEndOfLine.length);
    m_sink.put(kEndOfLine.bits, kEndOfLine.length);
    // Whole bytes: the last one padded with zero bits.
    const int padding = (8 - m_sink.count % 8) % 8;
    m_sink.bits <<= padding;
    m_sink.count += padding;
    for (; m_sink.count > 0; m_sink.count -= 8)
        m_sink.out[m_sink.size++] = static_cast<char>(m_sink.bits >> (m_sink.count - 8));
    m_data.truncate(static_cast<qsizetype>(m_sink.size));
    return std::move(m_data);
}
