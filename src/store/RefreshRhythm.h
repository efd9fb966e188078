#pragma once

#include <QtGlobal>

#include <optional>

// When the store fetches today's record on its own. All intervals are elapsed time, never differences
// of wall-clock instants.
namespace RefreshRhythm {

// The ticker's period; a tick fetches when the last good record is at least this old.
constexpr qint64 tickMs = 60'000;
constexpr qint64 refetchAfterMs = 60'000;
// No two fetches of the store's own start closer together than this.
constexpr qint64 fetchSpacingMs = 5'000;

// After `failuresInARow` fetches in a row that failed in transit (the network, not the service): how long
// until the next try, sooner than the ticker would; absent when the ticker's rhythm takes over.
std::optional<qint64> retryDelayMs(int failuresInARow);

// How long a fetch wanted in `wantedMs` has to wait so that it starts no sooner than the spacing after
// the previous one, begun `sincePreviousMs` ago (absent when there was none).
qint64 spacedDelayMs(qint64 wantedMs, std::optional<qint64> sincePreviousMs);

} // namespace RefreshRhythm
