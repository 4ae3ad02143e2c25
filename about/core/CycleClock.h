#pragma once

#include <QtGlobal>

#include <atomic>
#include <optional>

// The two clocks the processor speed is measured with: a millisecond clock
// and the processor's own cycle counter.
class CycleClock
{
public:
    virtual ~CycleClock() = default;
    virtual qint64 milliseconds() = 0;
    // The cycle counter, read after the instructions before it have finished
    // so that none of them is counted on the wrong side.
    virtual quint64 serializedCounter() = 0;
};

// Counts the cycles of a little more than one second of the millisecond
// clock, busy the whole time so that the processor runs at the speed it shows
// under load. Whole MHz; nothing when cancelled meanwhile.
std::optional<qint64> MeasureCpuSpeedMHz(CycleClock& clock, const std::atomic_bool& cancelled);
