#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

// Decodes CCITT Group 4 (T.6) data strictly: it takes only rows coded exactly
// as the standard lays them down, each ending at the width, with nothing
// after the last row but the end-of-facsimile-block mark and zero bits. Data
// with any flaw - a code that does not exist, a row too long or too short,
// data cut short or followed by more - is refused here rather than made up
// for, so that what this accepts may be passed on as it is. The general TIFF
// codec stays the one that decodes flawed data as best it can and says what
// is wrong with it.
//
// Made for the send, where every kept page is checked before its strips go
// out unchanged: following the codes is all a check needs, so no pixels are
// written unless asked for.
class Group4Decoder
{
public:
    // Where the colour changes on a decoded row, left to right; the first
    // change turns black. Valid during the call only.
    using RowReceiver = std::function<void(const int* changes, int count)>;

    explicit Group4Decoder(int width);

    // Decodes rows rows from data, coded against a white row above the
    // first (a TIFF strip), handing each to take when given. False when the
    // data is not exactly that.
    bool decode(const QByteArray& data, int rows, const RowReceiver& take = {});

private:
    class BitReader;
    // The ends of the two runs of a horizontal mode.
    struct Runs
    {
        int first;
        int second;
    };

    int decodeRow(BitReader& in);
    Runs horizontal(BitReader& in, int a0, bool black) const;

    int m_width;
    // The changes on this row and on the row above, each list ending in the
    // width repeated, for looks past the last change; each has room for the
    // most changes a row can have.
    std::vector<int> m_line;
    std::vector<int> m_above;
};

// Writes a packed 1-bit row (most significant bit first, 1 black) of width
// pixels from the changes on it, as Group4Decoder hands them over.
void FillRowFromChanges(uint8_t* row, int width, const int* changes, int count);
