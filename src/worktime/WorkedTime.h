#pragma once

#include "service/AttendanceDay.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Worked time and departure for one day's record, in minutes of the Shanghai working day:
// day window 08:30-22:30 without the lunch (12:30-14:00) and supper (18:30-19:00) breaks.
namespace WorkTime {

constexpr double dayStart = 510;
constexpr double dayEnd = 1350;
constexpr double lunchStart = 750;
constexpr double lunchEnd = 840;
constexpr double supperStart = 1110;
constexpr double supperEnd = 1140;

// Minutes worked inside the day window from the first punch to now; absent when it does not parse.
// Only clock times count; the dates of the two instants play no part.
std::optional<double> workMinutes(const QString &first, const QDateTime &now);

// Today's worked minutes, leave included; absent when the record is missing or of another day, or its
// first punch does not parse.
std::optional<double> workedMinutes(const std::optional<AttendanceDay> &day, const QDateTime &now);

// When `target` worked minutes (leave included) are reached; absent when the record cannot tell or the
// target is out of reach today.
std::optional<QDateTime> departureDate(const std::optional<AttendanceDay> &day, double target, const QDateTime &now);

} // namespace WorkTime
