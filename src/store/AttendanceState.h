#pragma once

#include "service/AttendanceDay.h"

#include <QString>

#include <optional>

// The state the tray title stands for, so that the icon and desktop bars can tell them apart.
enum class AttendanceState { SignedOut, Syncing, NoData, Unverified, AtWork, OffWork };

// `worked` is today's worked minutes as of the instant asked about (WorkTime::workedMinutes).
AttendanceState attendanceStateFor(bool signedIn, const std::optional<AttendanceDay> &day, bool isBusy,
                                   const std::optional<double> &worked);
// The state's name for style sheets of desktop bars: "signed-out", "at-work", …
QString attendanceStateName(AttendanceState state);
