#pragma once

#include "service/AttendanceDay.h"
#include "worktime/DaySnapshot.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

// The Chinese forms in which durations and departure times are shown.
namespace WorkTime {

// Durations beyond this are shown as this many hours (a service's total of 1e20 minutes, say).
constexpr qint64 longestShownHours = 1'000'000;

// Whole hours and minutes, no padding: 425.9 gives "7时5分", 1500 gives "25时0分".
QString durationText(double minutes);

// Hours, then minutes and seconds as two digits: 3725 gives "1时02分05秒". A value less than a
// microsecond from a whole second counts as that second, whichever way it is rounded.
QString secondsDuration(double seconds, bool roundUp);

// An instant's Shanghai clock time, "HH:mm:ss", or "—" when there is none.
QString clockText(const std::optional<QDateTime> &instant);

// Today's worked time as a duration of seconds, or "—" when there is none.
QString elapsedText(const std::optional<double> &workedMinutes);

// Time left until the figures' `target` (an index in `targets`) is reached: zero once reached, "已结束"
// after the last punch, or a note that the target cannot be reached today.
QString countdownText(const DayFigures &figures, std::size_t target);

// The Shanghai clock time ("HH:mm:ss") at which `target` is reached, or "—".
QString departureText(const std::optional<AttendanceDay> &day, double target, const QDateTime &now);

} // namespace WorkTime
