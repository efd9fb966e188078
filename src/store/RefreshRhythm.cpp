#include "store/RefreshRhythm.h"

#include <algorithm>
#include <array>

namespace RefreshRhythm {

std::optional<qint64> retryDelayMs(int failuresInARow)
{
    // Soon enough to catch a network that comes back after a resume, then backing off towards the ticker.
    constexpr std::array<qint64, 4> delays{5'000, 10'000, 20'000, 40'000};
    if (failuresInARow < 1 || failuresInARow > int(delays.size()))
        return std::nullopt;
    return delays[size_t(failuresInARow - 1)];
}

qint64 spacedDelayMs(qint64 wantedMs, std::optional<qint64> sincePreviousMs)
{
    // A previous fetch ahead of the clock means a clock that was replaced: no reason to wait.
    const qint64 spacing = sincePreviousMs && *sincePreviousMs >= 0 ? fetchSpacingMs - *sincePreviousMs : 0;
    return std::max({wantedMs, spacing, qint64(0)});
}

} // namespace RefreshRhythm
