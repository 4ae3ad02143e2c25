#include "editor/core/Group4Rows.h"

#include <algorithm>
#include <cstring>

namespace {

struct Code
{
    uint16_t bits;
    uint8_t length;
};

// Run lengths 0 to 63 (terminating codes), then 64 to 1728 in steps of 64
// (make-up codes), white and black, and the make-up codes from 1792 to 2560
// both colours share (ITU-T T.4, tables 2 and 3).
constexpr Code kWhiteTerminating[64] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0b, 4}, {0x0c, 4}, {0x0e, 4}, {0x0f, 4},
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
    {0x2a, 6}, {0x2b, 6}, {0x27, 7}, {0x0c, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
    {0x28, 7}, {0x2b, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1a, 8},
    {0x1b, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2a, 8}, {0x2b, 8}, {0x2c, 8}, {0x2d, 8}, {0x04, 8}, {0x05, 8}, {0x0a, 8},
    {0x0b, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5a, 8}, {0x5b, 8}, {0x4a, 8}, {0x4b, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},
};
constexpr Code kWhiteMakeUp[27] = {
    {0x1b, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8},
    {0x65, 8}, {0x68, 8}, {0x67, 8}, {0xcc, 9}, {0xcd, 9}, {0xd2, 9}, {0xd3, 9},
    {0xd4, 9}, {0xd5, 9}, {0xd6, 9}, {0xd7, 9}, {0xd8, 9}, {0xd9, 9}, {0xda, 9},
    {0xdb, 9}, {0x98, 9}, {0x99, 9}, {0x9a, 9}, {0x18, 6}, {0x9b, 9},
};
constexpr Code kBlackTerminating[64] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},
    {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6c, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xca, 12}, {0xcb, 12}, {0xcc, 12}, {0xcd, 12}, {0x68, 12}, {0x69, 12},
    {0x6a, 12}, {0x6b, 12}, {0xd2, 12}, {0xd3, 12}, {0xd4, 12}, {0xd5, 12}, {0xd6, 12}, {0xd7, 12},
    {0x6c, 12}, {0x6d, 12}, {0xda, 12}, {0xdb, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2b, 12}, {0x2c, 12}, {0x5a, 12}, {0x66, 12}, {0x67, 12},
};
constexpr Code kBlackMakeUp[27] = {
    {0x0f, 10}, {0xc8, 12}, {0xc9, 12}, {0x5b, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6c, 13}, {0x6d, 13}, {0x4a, 13}, {0x4b, 13}, {0x4c, 13}, {0x4d, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5a, 13}, {0x5b, 13}, {0x64, 13}, {0x65, 13},
};
constexpr Code kSharedMakeUp[13] = {
    {0x08, 11}, {0x0c, 11}, {0x0d, 11}, {0x12, 12}, {0x13, 12}, {0x14, 12}, {0x15, 12},
    {0x16, 12}, {0x17, 12}, {0x1c, 12}, {0x1d, 12}, {0x1e, 12}, {0x1f, 12},
};
constexpr int kRunStep = 64;
constexpr int kLongestMakeUp = 2560;
constexpr int kColourMakeUps = 27; // 64 to 1728

// Modes of two-dimensional coding: vertical with a1 - b1 from -3 to 3, pass,
// horizontal, and the end-of-line code that twice ends the data.
// Indexed by b1 - a1 + 3: a1 three to the right of b1 first.
constexpr Code kVertical[7] = {{0x03, 7}, {0x03, 6}, {0x03, 3}, {0x01, 1},
                               {0x02, 3}, {0x02, 6}, {0x02, 7}};
constexpr Code kPass = {0x01, 4};
constexpr Code kHorizontal = {0x01, 3};
constexpr Code kEndOfLine = {0x001, 12};
constexpr int kWidestVertical = 3;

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
