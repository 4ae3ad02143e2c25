#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// CCITT Group 4 (T.6) coding of packed 1-bit rows, most significant bit
// first, 1 black: each row is coded against the one above it (white above the
// first), and the data ends with the end-of-facsimile-block mark, padded to a
// whole byte. Made for the fax image's pages, where the general TIFF codec
// spent most of a page's time finding runs a byte at a time; here a run is
// found 64 pixels at a time. The codes are the standard's choices step for
// step, so the data is the same as any conforming coder makes.
class Group4Rows
{
public:
    explicit Group4Rows(int width);

    // Codes the next row: (width + 7) / 8 bytes, bits past the width white.
    void addRow(const uint8_t* row);
    // The coded rows with the closing mark; the coder is used up after.
    QByteArray finish();

private:
    void findChanges(const std::vector<uint8_t>& row, std::vector<int>& changes) const;
    void codeRow(const std::vector<int>& line, const std::vector<int>& above);
    void put(uint32_t code, int length);
    void putRun(int run, bool black);
    void grow(size_t capacity);

    int m_width;
    size_t m_rowBytes;
    // This row and the one above, with eight spare bytes for whole-word reads.
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_above;
    // Where the colour changes on them, each list ending in the width.
    std::vector<int> m_changes;
    std::vector<int> m_aboveChanges;
    // The coded data: m_size bytes of m_capacity written at m_out.
    QByteArray m_data;
    char* m_out = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    // Bits not yet written, the last m_bitCount of m_bits (fewer than 32).
    uint64_t m_bits = 0;
    int m_bitCount = 0;
};
