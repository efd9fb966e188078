#pragma once

#include "service/AttendanceDay.h"
#include "worktime/WorkingDay.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Worked time and departure for one day's record, in minutes of the Shanghai working day.
namespace WorkTime {

// Whether the record is the one of now's Shanghai day.
bool isRecordOf(const std::optional<AttendanceDay> &day, const QDateTime &now);

// Today's worked minutes, leave included; absent when the record is missing or of another day, or its
// first punch does not parse.
std::optional<double> workedMinutes(const std::optional<AttendanceDay> &day, const QDateTime &now);
// The same for today's record whose first punch is already read.
std::optional<double> workedMinutes(const AttendanceDay &today, const std::optional<QDateTime> &firstPunch,
                                    const QDateTime &now);

// When `target` worked minutes (leave included) are reached; absent when the record cannot tell or the
// target is out of reach today.
std::optional<QDateTime> departureDate(const std::optional<AttendanceDay> &day, double target, const QDateTime &now);
// The same for today's record whose first punch is already read.
std::optional<QDateTime> departureDate(const AttendanceDay &today, const std::optional<QDateTime> &firstPunch,
                                       double target);

// The first instant after `now` at which today's worked time shows another whole number of minutes, or
// none at all once the Shanghai day is over; absent when there is no worked time now.
std::optional<QDateTime> nextWorkedMinute(const std::optional<AttendanceDay> &day, const QDateTime &now);

} // namespace WorkTime
