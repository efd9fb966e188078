#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>

class AttendanceStore;

// The title for desktop bars (waybar, polybar, …), read once without starting a second tray program.
namespace StatusLine {

// What a bar module shows for the store at an instant: text, tooltip, class, worked, next, departures
// and message.
QJsonObject describe(const AttendanceStore &store, const QDateTime &now);

// Fetches today's record once with the stored token (no timers, reminders or window) and prints the
// title, or with `json` the description, as one line on standard output. Answers the exit status.
QCoro::Task<int> print(bool json);

} // namespace StatusLine
