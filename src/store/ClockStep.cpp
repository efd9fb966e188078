#include "store/ClockStep.h"

ClockStep clockStepBetween(const ClockReading &before, const ClockReading &after)
{
    const qint64 sinceBoot = after.sinceBootMs - before.sinceBootMs;
    const qint64 asleep = sinceBoot - (after.awakeMs - before.awakeMs);
    // The wall clock runs on through a sleep, so a resume is told by the two elapsed clocks alone.
    if (asleep > clockStepToleranceMs)
        return ClockStep::Resumed;
    const qint64 wallAhead = after.wallMs - before.wallMs - sinceBoot;
    if (wallAhead > clockStepToleranceMs)
        return ClockStep::SteppedForward;
    if (wallAhead < -clockStepToleranceMs)
        return ClockStep::SteppedBack;
    return ClockStep::Steady;
}
