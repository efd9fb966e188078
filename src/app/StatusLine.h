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

// Ends the process once the line is out, without the teardown of the network and bus threads that Qt
// started for the fetch: Qt stops those with waits bounded by the clock, and a clock that jumps (or a
// thread slow to stop) cuts the waits short, so that a thread still using TLS or a mutex outlives the
// objects that the teardown destroys.
[[noreturn]] void endProcess(int status);

} // namespace StatusLine
