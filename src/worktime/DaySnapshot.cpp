/*
 * Gathers one record and one instant into the figures shown for that instant. Punches are read
 * first, because the worked minutes and departures reuse the parsed first punch.
 */
#include "worktime/DaySnapshot.h"

#include "worktime/PunchTimestamp.h"
#include "worktime/WorkedTime.h"

#include <algorithm>

namespace WorkTime {

namespace {

// Unknown worked time counts as nothing reached and gives index 0. Exactly 450 minutes reaches the
// 300 and 450 targets, so the result is index 2.
std::optional<std::size_t> firstUnreached(const std::optional<double> &worked)
{
    const auto *unreached = std::find_if(std::begin(targets), std::end(targets),
                                         [&](const Target &target) { return !worked || *worked < target.minutes; });
    if (unreached == std::end(targets))
        return std::nullopt;
    return std::size_t(unreached - std::begin(targets));
}

} // namespace

DayFigures daySnapshot(const std::optional<AttendanceDay> &day, const QDateTime &now)
{
    DayFigures figures;
    figures.now = now;
    if (day) {
        figures.firstPunch = punchInstant(day->first);
        figures.lastPunch = punchInstant(day->last);
        figures.punchedOut = day->last.has_value();
    }
    // A record of another day keeps its punches, but worked and the departures stay absent, and
    // nextTarget is then 0.
    if (isRecordOf(day, now)) {
        figures.worked = workedMinutes(*day, figures.firstPunch, now);
        for (std::size_t i = 0; i < std::size(targets); ++i)
            figures.departures[i] = departureDate(*day, figures.firstPunch, targets[i].minutes);
    }
    figures.nextTarget = firstUnreached(figures.worked);
    return figures;
}

} // namespace WorkTime
