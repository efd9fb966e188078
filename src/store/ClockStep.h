#pragma once

#include <QtGlobal>

// One look at the clocks: the wall clock, one that stands still while the computer sleeps and one that
// runs on, in milliseconds.
struct ClockReading
{
    qint64 wallMs = 0;
    qint64 awakeMs = 0;
    qint64 sinceBootMs = 0;
};

// What happened to the wall clock between two readings.
enum class ClockStep { Steady, Resumed, SteppedBack, SteppedForward };

// Differences below this are the clocks' own drift and the time between reading them.
constexpr qint64 clockStepToleranceMs = 3'000;

ClockStep clockStepBetween(const ClockReading &before, const ClockReading &after);
