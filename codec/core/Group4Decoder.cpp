#include "codec/core/Group4Decoder.h"

#include "codec/core/Group4Codes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

using namespace Group4Codes;

// The changing elements of a row end with the width this many times, enough
// for every look past the last one.
constexpr int kEndMarks = 4;

// Run codes are looked up by their next 13 bits, the longest code's length.
constexpr int kRunPeekBits = 13;
constexpr int kRunTableSize = 1 << kRunPeekBits;

struct RunEntry
{
    int16_t run = 0;
    uint8_t length = 0; // 0: no code starts with these bits
};

struct RunTables
{
    std::array<RunEntry, kRunTableSize> white;
    std::array<RunEntry, kRunTableSize> black;
};

void enterRun(std::array<RunEntry, kRunTableSize>& table, Code code, int run)
{
    const int spare = kRunPeekBits - code.length;
    const int first = code.bits << spare;
    for (int k = 0; k < (1 << spare); ++k)
        table[static_cast<size_t>(first + k)] = {static_cast<int16_t>(run), code.length};
}

void enterColour(std::array<RunEntry, kRunTableSize>& table, const Code* terminating,
                 const Code* makeUp)
{
    for (int run = 0; run < kRunStep; ++run)
        enterRun(table, terminating[run], run);
    for (int k = 0; k < kColourMakeUps; ++k)
        enterRun(table, makeUp[k], (k + 1) * kRunStep);
    for (int k = 0; k < static_cast<int>(std::size(kSharedMakeUp)); ++k)
        enterRun(table, kSharedMakeUp[k], (kColourMakeUps + k + 1) * kRunStep);
}

const RunTables& runTables()
{
    static const std::unique_ptr<const RunTables> tables = [] {
        auto made = std::make_unique<RunTables>();
        enterColour(made->white, kWhiteTerminating, kWhiteMakeUp);
        enterColour(made->black, kBlackTerminating, kBlackMakeUp);
        return made;
    }();
    return *tables;
}

// The mode codes are all within 7 bits, but for the end-of-line code (and
// the extensions, which plain data never holds).
constexpr int kModePeekBits = 7;

enum class Mode : uint8_t { None, Pass, Horizontal, Vertical };

struct ModeEntry
{
    Mode mode = Mode::None;
    int8_t offset = 0; // a1 - b1, vertical mode only
    uint8_t length = 0;
};

std::array<ModeEntry, 1 << kModePeekBits> makeModeTable()
{
    std::array<ModeEntry, 1 << kModePeekBits> table{};
    const auto enter = [&table](Code code, ModeEntry entry) {
        const int spare = kModePeekBits - code.length;
        for (int k = 0; k < (1 << spare); ++k)
            table[static_cast<size_t>((code.bits << spare) + k)] = entry;
    };
    enter(kPass, {Mode::Pass, 0, kPass.length});
    enter(kHorizontal, {Mode::Horizontal, 0, kHorizontal.length});
    // kVertical is indexed by b1 - a1 + 3.
    for (int k = 0; k < static_cast<int>(std::size(kVertical)); ++k)
        enter(kVertical[k],
              {Mode::Vertical, static_cast<int8_t>(kWidestVertical - k), kVertical[k].length});
    return table;
}

const std::array<ModeEntry, 1 << kModePeekBits>& modeTable()
{
    static const auto table = makeModeTable();
    return table;
}

// The end-of-facsimile-block mark: the end-of-line code twice.
constexpr uint32_t kEndOfBlock = (kEndOfLine.bits << kEndOfLine.length) | kEndOfLine.bits;
constexpr int kEndOfBlockLength = 2 * kEndOfLine.length;

// Sets pixels from up to (not including) to in a packed row.
void setBlack(uint8_t* row, int from, int to)
{
    if (from >= to)
        return;
    const int firstByte = from / 8;
    const int lastByte = (to - 1) / 8;
    const uint8_t head = static_cast<uint8_t>(0xff >> (from % 8));
    const uint8_t tail = static_cast<uint8_t>(0xff << (7 - (to - 1) % 8));
    if (firstByte == lastByte) {
        row[firstByte] |= head & tail;
        return;
    }
    row[firstByte] |= head;
    std::memset(row + firstByte + 1, 0xff, static_cast<size_t>(lastByte - firstByte - 1));
    row[lastByte] |= tail;
}

} // namespace

// The data a bit at a time, most significant bit first: a look ahead is one
// load of the eight bytes around the position. Past the end it reads zero
// bits, which no code is made of: a code that needs them fails, and
// overran() tells.
class Group4Decoder::BitReader
{
public:
    explicit BitReader(const QByteArray& data)
        : m_data(reinterpret_cast<const uint8_t*>(data.constData())),
          m_size(static_cast<size_t>(data.size()))
    {
    }

    // The next count bits (at most 57) as a number.
    uint32_t peek(int count) const
    {
        return static_cast<uint32_t>((wordAt(m_position / 8) << (m_position % 8)) >> (64 - count));
    }
    void skip(int count) { m_position += static_cast<size_t>(count); }
    bool overran() const { return m_position > 8 * m_size; }
    // Whether every bit not yet taken is zero.
    bool restIsZero() const
    {
        if (overran())
            return false;
        const size_t partial = m_position % 8;
        size_t next = m_position / 8;
        if (partial != 0) {
            if ((m_data[next] & (0xff >> partial)) != 0)
                return false;
            ++next;
        }
        return std::all_of(m_data + next, m_data + m_size, [](uint8_t byte) { return byte == 0; });
    }

private:
    uint64_t wordAt(size_t byte) const
    {
        uint64_t word = 0;
        if (byte + sizeof word <= m_size) {
            std::memcpy(&word, m_data + byte, sizeof word);
        } else if (byte < m_size) {
            uint8_t last[sizeof word] = {};
            std::memcpy(last, m_data + byte, m_size - byte);
            std::memcpy(&word, last, sizeof word);
        }
        return __builtin_bswap64(word);
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

Group4Decoder::Group4Decoder(int width) : m_width(width) {}

bool Group4Decoder::decode(const QByteArray& data, int rows, const RowReceiver& take)
{
    if (m_width <= 0 || rows < 0)
        return false;
    // A change at every pixel at most, one more where a row ends in an
    // empty run, and the end marks.
    const size_t mostChanges = static_cast<size_t>(m_width) + 1 + kEndMarks;
    m_line.resize(mostChanges);
    m_above.resize(mostChanges);
    std::fill_n(m_above.begin(), kEndMarks, m_width);
    BitReader in(data);
    for (int row = 0; row < rows; ++row) {
        const int count = decodeRow(in);
        if (count < 0 || in.overran())
            return false;
        if (take) {
            const auto end = std::lower_bound(m_line.begin(), m_line.begin() + count, m_width);
            take(m_line.data(), static_cast<int>(end - m_line.begin()));
        }
        std::swap(m_line, m_above);
    }
    if (in.peek(kEndOfBlockLength) == kEndOfBlock)
        in.skip(kEndOfBlockLength);
    return in.restIsZero();
}

// Two-dimensional decoding of a row against the row above, a0 starting
// before the row (-1, white). Each code moves a0 on, so a row ends; it must
// end exactly at the width. Returns how many changes the row has, end marks
// included, or -1 when it is not coded exactly so.
int Group4Decoder::decodeRow(BitReader& in)
{
    const auto& modes = modeTable();
    // Written through a pointer of its own: the changes are most of what a
    // row's decoding stores.
    int* const first = m_line.data();
    int* out = first;
    const int* const above = m_above.data();
    int a0 = -1;
    bool black = false;
    size_t j = 0;
    while (a0 < m_width) {
        while (above[j] <= a0)
            ++j;
        // A change at an even place turns black: b1 turns to the other colour.
        const size_t b1At = j + (((j & 1) == 0) == black ? 1 : 0);
        const uint32_t ahead = in.peek(32);
        if ((ahead >> 31) != 0) {
            // Vertical mode 0 (a single 1 bit), the usual code on rows much
            // like the one above: each such code in a row takes the next
            // change above as it is, so a run of them is taken at once.
            const int codes = ahead == ~0u ? 32 : __builtin_clz(~ahead);
            int taken = 0;
            while (taken < codes && a0 < m_width) {
                a0 = above[b1At + static_cast<size_t>(taken)];
                *out++ = a0;
                ++taken;
            }
            in.skip(taken);
            black = black != ((taken & 1) != 0);
            continue;
        }
        const int b1 = above[b1At];
        const int b2 = above[b1At + 1];
        const ModeEntry entry = modes[ahead >> (32 - kModePeekBits)];
        in.skip(entry.length);
        switch (entry.mode) {
        case Mode::Pass:
            if (b2 >= m_width)
                return -1;
            a0 = b2;
            break;
        case Mode::Horizontal: {
            const Runs runs = horizontal(in, a0, black);
            if (runs.second < 0)
                return -1;
            *out++ = runs.first;
            *out++ = runs.second;
            a0 = runs.second;
            break;
        }
        case Mode::Vertical: {
            const int a1 = b1 + entry.offset;
            if (a1 <= a0 || a1 > m_width)
                return -1;
            *out++ = a1;
            a0 = a1;
            black = !black;
            break;
        }
        case Mode::None:
            return -1;
        }
        if (in.overran())
            return -1;
    }
    out = std::fill_n(out, kEndMarks, m_width);
    return static_cast<int>(out - first);
}

// Two runs coded in full, of a0's colour and then of the other: the next
// two changes. The first run may be empty only at the start of a row (a row
// that starts black), the second only where it ends the row. Their ends, or
// a second end of -1 when they are not coded exactly so.
Group4Decoder::Runs Group4Decoder::horizontal(BitReader& in, int a0, bool black) const
{
    const RunTables& tables = runTables();
    int ends[2] = {0, 0};
    int at = std::max(a0, 0);
    for (int k = 0; k < 2; ++k) {
        const auto& table = ((k == 0) == black) ? tables.black : tables.white;
        for (;;) {
            const RunEntry entry = table[in.peek(kRunPeekBits)];
            if (entry.length == 0)
                return {0, -1};
            in.skip(entry.length);
            at += entry.run;
            if (at > m_width)
                return {0, -1};
            if (entry.run < kRunStep)
                break;
        }
        ends[k] = at;
    }
    if (ends[0] <= a0 || (ends[1] == ends[0] && ends[1] != m_width))
        return {0, -1};
    return {ends[0], ends[1]};
}

void FillRowFromChanges(uint8_t* row, int width, const int* changes, int count)
{
    std::memset(row, 0, (static_cast<size_t>(width) + 7) / 8);
    for (int k = 0; k < count; k += 2)
        setBlack(row, changes[k], k + 1 < count ? changes[k + 1] : width);
}
