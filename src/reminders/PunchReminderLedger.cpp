#include "reminders/PunchReminderLedger.h"

#include "worktime/PunchTimestamp.h"

#include <cmath>

PunchReminderLedger::PunchReminderLedger(const QString &userId, const QString &date, UserDefaults defaults)
    : key(QStringLiteral("dyx.punchReminders.") + userId + QLatin1Char('.') + date), defaults(std::move(defaults))
{
}

std::optional<int> PunchReminderLedger::nextTarget(const AttendanceDay &day, double worked) const
{
    if (!day.first || !parseAttendanceTimestamp(*day.first) || day.last || day.approvedOut.value_or(false) ||
        !std::isfinite(worked))
        return std::nullopt;
    const int reminded = defaults.value(key).toInt(); // 0 when nothing, or no number, is stored
    // The highest due target wins: after a late start the lower ones are never sent that day.
    for (const int target : {540, 450, 300}) {
        if (worked >= target && reminded < target)
            return target;
    }
    return std::nullopt;
}

void PunchReminderLedger::markThrough(int target) const
{
    defaults.setValue(key, target);
}
