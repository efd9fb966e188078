/*
 * Reads two system clocks in whole milliseconds.
 */
#include "platform/session/SystemClocks.h"

#include <time.h>

namespace {

qint64 readMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    // 2 s and 345,678,901 ns give 2000 + 345 = 2345; the rest is cut off.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

} // namespace

namespace SystemClocks {

qint64 awakeMs()
{
    return readMs(CLOCK_MONOTONIC);
}

qint64 sinceBootMs()
{
    // Unlike CLOCK_MONOTONIC, this clock keeps counting during suspend.
    return readMs(CLOCK_BOOTTIME);
}

} // namespace SystemClocks
