#include "editor/core/Group4Rows.h"

#include "editor/core/Group4Codes.h"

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

Group4Rows::Group4Rows(int width)
    : m_width(width), m_rowBytes((static_cast<size_t>(width) + 7) / 8),
      m_row(m_rowBytes + kSpareBytes, 0), m_above(m_row.size(), 0)
{
    m_aboveChanges.assign(kEndMarks, width);
    grow(std::max(kFirstCapacity, m_rowBytes * 16));
}

// Where the colour changes along the row (the first change is always to
// black: the row starts after an imaginary white pixel), found 64 pixels at
// a time: the usual row is long runs of white with a few changes.
void Group4Rows::findChanges(const std::vector<uint8_t>& row, std::vector<int>& changes) const
{
    changes.clear();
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
            changes.push_back(base + lead);
            turns &= ~(uint64_t(1) << (63 - lead));
        }
    }
    changes.insert(changes.end(), kEndMarks, m_width);
}

// Codes are gathered in a word and leave it four bytes at a time: a page
// of halftones is hundreds of thousands of codes.
void Group4Rows::put(uint32_t code, int length)
{
    m_bits = (m_bits << length) | code;
    m_bitCount += length;
    if (m_bitCount >= kWordBits) {
        m_bitCount -= kWordBits;
        const auto word = static_cast<uint32_t>(m_bits >> m_bitCount);
        if (m_size + sizeof word > m_capacity)
            grow(2 * m_capacity);
        const uint32_t bigEndian = __builtin_bswap32(word);
        std::memcpy(m_out + m_size, &bigEndian, sizeof bigEndian);
        m_size += sizeof word;
    }
}

// The data grows in place where it can (a large block is moved by the
// system's page tables rather than copied).
void Group4Rows::grow(size_t capacity)
{
    m_data.resize(static_cast<qsizetype>(capacity));
    m_out = m_data.data();
    m_capacity = capacity;
}

void Group4Rows::putRun(int run, bool black)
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

void Group4Rows::addRow(const uint8_t* row)
{
    std::copy_n(row, m_rowBytes, m_row.begin());
    if (std::equal(m_row.begin(), m_row.end(), m_above.begin())) {
        // Every change right below the one above: vertical mode 0 (a single
        // 1 bit) for each, and once more for the end of the row.
        int ones = static_cast<int>(m_aboveChanges.size()) - kEndMarks + 1;
        constexpr int kChunk = 16;
        for (; ones >= kChunk; ones -= kChunk)
            put((1u << kChunk) - 1, kChunk);
        put((1u << ones) - 1, ones);
        return;
    }
    findChanges(m_row, m_changes);
    codeRow(m_changes, m_aboveChanges);
    std::swap(m_row, m_above);
    std::swap(m_changes, m_aboveChanges);
}

// Two-dimensional coding of a row from the changes on it and on the row
// above. a0 starts before the row (-1, white); a1 is the next change on this
// row after a0, b1 the next change on the row above after a0 to the colour
// opposite a0's, b2 the change after b1. Changes at even places turn black.
void Group4Rows::codeRow(const std::vector<int>& line, const std::vector<int>& above)
{
    int a0 = -1;
    bool black = false;
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        while (line[i] <= a0)
            ++i;
        while (above[j] <= a0)
            ++j;
        // A change at an even place turns black: b1 turns to the other colour.
        const size_t b1At = j + (((j & 1) == 0) == black ? 1 : 0);
        const int a1 = line[i];
        const int b1 = above[b1At];
        const int b2 = above[b1At + 1];
        if (b2 >= a1) {
            const int d = b1 - a1;
            if (d < -kWidestVertical || d > kWidestVertical) {
                const int a2 = line[i + 1];
                put(kHorizontal.bits, kHorizontal.length);
                putRun(a1 - std::max(a0, 0), black);
                putRun(a2 - a1, !black);
                a0 = a2;
            } else {
                put(kVertical[d + kWidestVertical].bits, kVertical[d + kWidestVertical].length);
                a0 = a1;
                black = !black;
            }
        } else {
            put(kPass.bits, kPass.length);
            a0 = b2;
        }
        if (a0 >= m_width)
            return;
    }
}

QByteArray Group4Rows::finish()
{
    put(kEndOfLine.bits, kEndOfLine.length);
    put(kEndOfLine.bits, kEndOfLine.length);
    // Whole bytes: the last one padded with zero bits.
    const int padding = (8 - m_bitCount % 8) % 8;
    m_bits <<= padding;
    m_bitCount += padding;
    for (; m_bitCount > 0; m_bitCount -= 8) {
        if (m_size == m_capacity)
            grow(2 * m_capacity);
        m_out[m_size++] = static_cast<char>(m_bits >> (m_bitCount - 8));
    }
    m_data.truncate(static_cast<qsizetype>(m_size));
    return std::move(m_data);
}
