#pragma once

#include "platform/settings/Settings.h"
#include "service/AttendanceDay.h"

#include <QString>
#include <QStringList>

#include <optional>

// The highest target due at `worked` minutes and above `remindedThrough`, the highest already sent; absent
// when none is due, before the first punch, after a later punch, or while out on approval.
std::optional<int> dueTarget(const AttendanceDay &day, double worked, int remindedThrough);

// The ledger keys of any employee among `keys` whose day lies more than a week before `date`; no other key.
QStringList staleLedgerKeys(const QStringList &keys, const QString &date);

// Remembers, per employee and day, the highest punch-out reminder already sent, so that each target
// (5 h, 7.5 h, 9 h) is sent at most once a day, also across restarts.
struct PunchReminderLedger
{
    PunchReminderLedger(const QString &userId, const QString &date, Settings settings);

    // The highest target sent so far, 0 when none (or no number) is stored.
    int remindedThrough() const;
    // The highest target due now and not sent yet (see dueTarget).
    std::optional<int> nextTarget(const AttendanceDay &day, double worked) const;
    // Also forgets the days more than a week before this one, so that the settings do not grow forever.
    void markThrough(int target) const;

    QString key;  // SettingsKey::punchReminderLedgerPrefix + user id + "." + day
    QString date; // the day, "yyyy-MM-dd"
    Settings settings;
};
