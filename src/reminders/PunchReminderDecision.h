#pragma once

#include "service/AttendanceDay.h"

#include <QString>

#include <optional>

// What one punch-out reminder check does next, from what the store knows at that moment.
namespace PunchReminder {

// A reminder rests on a record at most this old; an older one, up to the usable age, is fetched again
// first, and the fetch's own check then decides with the fresh record. A reminder that could not be
// shown from a record is not a reason to fetch again: the next regular fetch's check tries it anew.
constexpr qint64 freshRecordMs = 5'000;
constexpr qint64 usableRecordMs = 90'000;

struct Inputs
{
    bool enabled = false;   // the reminder switch
    bool busy = false;      // a fetch or sign-in is in flight
    bool notifying = false; // an earlier check is posting
    bool signedIn = false;
    QString message; // the store's error from the last fetch or sign-in
    qint64 recordAgeMs = 0;
    QString employee; // the user id the ledger is kept for
    std::optional<AttendanceDay> day;
    std::optional<double> worked; // minutes, leave included
    int remindedThrough = 0;      // the ledger: the highest target already sent to the employee that day
    bool undelivered = false;     // a reminder from this very record could not be shown
};

struct Decision
{
    enum class Step { Nothing, FetchFirst, Post };
    Step step = Step::Nothing;
    int target = 0; // minutes; only with Post

    bool operator==(const Decision &) const = default;
};

Decision decide(const Inputs &inputs);

} // namespace PunchReminder
