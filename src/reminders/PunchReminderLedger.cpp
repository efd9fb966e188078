/*
 * Works out which punch-out target is due and keeps in Settings the highest one sent, under one
 * key per user and day. nextTarget() feeds the stored number to dueTarget(); markThrough() writes
 * the new number and then clears out old days.
 */
#include "reminders/PunchReminderLedger.h"

#include "worktime/ChinaCalendar.h"
#include "worktime/PunchTimestamp.h"
#include "worktime/WorkingDay.h"

#include <QDate>

#include <cmath>

namespace {

constexpr int keptDays = 7;

} // namespace

PunchReminderLedger::PunchReminderLedger(const QString &userId, const QString &date, Settings settings)
    : key(SettingsKey::punchReminderLedgerPrefix + userId + QLatin1Char('.') + date),
      date(date),
      settings(std::move(settings))
{
}

QStringList staleLedgerKeys(const QStringList &keys, const QString &date)
{
    const QDate day = QDate::fromString(date, dayTextFormat);
    if (!day.isValid())
        return {};
    // With `date` on the 10th the oldest kept day is the 3rd: a key for the 3rd stays, one for the
    // 2nd is stale.
    const QDate oldestKept = day.addDays(-keptDays);
    QStringList stale;
    for (const QString &key : keys) {
        // The user id may hold full stops itself; the day is the end: ".yyyy-MM-dd".
        const qsizetype dayLength = dayTextFormat.size();
        const QString &prefix = SettingsKey::punchReminderLedgerPrefix;
        // The 2 stands for a user id of at least one character and the full stop before the day.
        if (!key.startsWith(prefix) || key.size() < prefix.size() + 2 + dayLength ||
            key.at(key.size() - dayLength - 1) != QLatin1Char('.'))
            continue;
        const QString keyDay = key.right(dayLength);
        const QDate keyDate = QDate::fromString(keyDay, dayTextFormat);
        // Writing the parsed date back and comparing it accepts only the exact form the ledger
        // uses, so a key that merely resembles one is left alone.
        if (keyDate.isValid() && keyDate.toString(dayTextFormat) == keyDay && keyDate < oldestKept)
            stale.append(key);
    }
    return stale;
}

std::optional<int> dueTarget(const AttendanceDay &day, double worked, int remindedThrough)
{
    // An absent approvedOut counts as not being out. The finite check matters because infinity
    // would reach every target.
    if (!day.first || !parseAttendanceTimestamp(*day.first) || day.last || day.approvedOut.value_or(false) ||
        !std::isfinite(worked))
        return std::nullopt;
    // The highest due target wins: after a late start the lower ones are never sent that day.
    for (auto target = std::rbegin(WorkTime::targets); target != std::rend(WorkTime::targets); ++target) {
        // For targets of 300, 450 and 540 minutes, 460 worked gives 450 after 300 was sent, and
        // nothing once 450 was sent.
        if (worked >= target->minutes && remindedThrough < target->minutes)
            return target->minutes;
    }
    return std::nullopt;
}

int PunchReminderLedger::remindedThrough() const
{
    return settings.value(key).toInt();
}

std::optional<int> PunchReminderLedger::nextTarget(const AttendanceDay &day, double worked) const
{
    return dueTarget(day, worked, remindedThrough());
}

void PunchReminderLedger::markThrough(int target) const
{
    // The stored number is overwritten without a comparison, so passing a lower target would make
    // the higher ones due again.
    settings.setValue(key, target);
    settings.remove(staleLedgerKeys(settings.keys(), date));
}
