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
    // The data is written into room's memory, if it has enough (its bytes
    // are dropped).
    explicit Group4Rows(int width, QByteArray room = {});

    // Codes the next row: (width + 7) / 8 bytes, bits past the width white.
    void addRow(const uint8_t* row);
    // The coded rows with the closing mark; the coder is used up after.
    QByteArray finish();

private:
    size_t findChanges(const std::vector<uint8_t>& row, std::vector<int>& changes) const;
    void codeRow(const int* line, const int* above);
    // Where the codes go: m_capacity bytes at out, size of them written,
    // and the last count bits of bits not yet written (fewer than 32).
    struct BitSink
    {
        char* out = nullptr;
        size_t size = 0;
        uint64_t bits = 0;
        int count = 0;

        void put(uint32_t code, int length);
        void putRun(int run, bool black);
    };

    void grow(size_t capacity);
    void makeRoom(size_t lineChanges, size_t aboveChanges);

    int m_width;
    size_t m_rowBytes;
    // This row and the one above, with eight spare bytes for whole-word reads.
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_above;
    // Where the colour changes on them, each list ending in the width, and
    // how many changes the row above has.
    std::vector<int> m_changes;
    std::vector<int> m_aboveChanges;
    size_t m_aboveCount = 0;
    // The coded data.
    QByteArray m_data;
    size_t m_capacity = 0;
    BitSink m_sink;
};
