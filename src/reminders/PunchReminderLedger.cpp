/*
 * Finds the due work-time target and keeps the highest one sent under a key of user and day.
 * nextTarget passes the stored number to dueTarget, which touches no storage; markThrough then
 * raises that number once a reminder is out.
 */
#include "reminders/PunchReminderLedger.h"

#include "worktime/PunchTimestamp.h"
#include "worktime/WorkingDay.h"

#include <cmath>

PunchReminderLedger::PunchReminderLedger(const QString &userId, const QString &date, UserDefaults defaults)
    : key(QStringLiteral("dyx.punchReminders.") + userId + QLatin1Char('.') + date), defaults(std::move(defaults))
{
}

std::optional<int> dueTarget(const AttendanceDay &day, double worked, int remindedThrough)
{
    if (!day.first || !parseAttendanceTimestamp(*day.first) || day.last || day.approvedOut.value_or(false) ||
        !std::isfinite(worked))
        return std::nullopt;
    // The highest due target wins: after a late start the lower ones are never sent that day.
    for (auto target = std::rbegin(WorkTime::targets); target != std::rend(WorkTime::targets); ++target) {
        // With targets of 300, 450 and 540 minutes, 460 worked and 0 stored give 450; once 450 is
        // stored, 300 fails the second test and nothing is due.
        if (worked >= target->minutes && remindedThrough < target->minutes)
            return target->minutes;
    }
    return std::nullopt;
}

int PunchReminderLedger::remindedThrough() const
{
    return defaults.value(key).toInt();
}

std::optional<int> PunchReminderLedger::nextTarget(const AttendanceDay &day, double worked) const
{
    return dueTarget(day, worked, remindedThrough());
}

void PunchReminderLedger::markThrough(int target) const
{
    defaults.setValue(key, target);
}
