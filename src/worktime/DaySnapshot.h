#pragma once

#include "service/AttendanceDay.h"
#include "worktime/WorkingDay.h"

#include <QDateTime>

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

namespace WorkTime {

// The day's figures at one instant, each worked out once: what the dashboard, its timeline and the tray
// title show for that instant is read from here rather than from the record again.
struct DayFigures
{
    QDateTime now;
    // The record's punches as instants, whichever day the record is of; absent when missing or unreadable.
    std::optional<QDateTime> firstPunch;
    std::optional<QDateTime> lastPunch;
    bool punchedOut = false; // a last punch is recorded, readable or not
    // Today's worked minutes, leave included; absent when the record is not today's or cannot tell.
    std::optional<double> worked;
    // When each of `targets` is reached, in their order.
    std::array<std::optional<QDateTime>, std::size(targets)> departures;
    // The index in `targets` of the first one not yet reached; absent once all are.
    std::optional<std::size_t> nextTarget;
};

DayFigures daySnapshot(const std::optional<AttendanceDay> &day, const QDateTime &now);

} // namespace WorkTime
