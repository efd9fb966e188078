/*
 * Reduces the sign-in, today's record and the busy flag to one state, and gives that state a fixed
 * name. The tests run in order, so an earlier one hides those after it.
 */
#include "store/AttendanceState.h"

#include "worktime/WorkedTime.h"

AttendanceState attendanceStateFor(bool signedIn, const std::optional<AttendanceDay> &day, bool isBusy,
                                   const QDateTime &now)
{
    if (!signedIn)
        return AttendanceState::SignedOut;
    // Busy matters only without a record: a refresh over an existing one keeps showing that
    // record's state.
    if (!day)
        return isBusy ? AttendanceState::Syncing : AttendanceState::NoData;
    if (!WorkTime::workedMinutes(day, now))
        return AttendanceState::Unverified;
    return day->last ? AttendanceState::OffWork : AttendanceState::AtWork;
}

QString attendanceStateName(AttendanceState state)
{
    switch (state) {
    case AttendanceState::SignedOut:
        return QStringLiteral("signed-out");
    case AttendanceState::Syncing:
        return QStringLiteral("syncing");
    case AttendanceState::NoData:
        return QStringLiteral("no-data");
    case AttendanceState::Unverified:
        return QStringLiteral("unverified");
    case AttendanceState::AtWork:
        return QStringLiteral("at-work");
    case AttendanceState::OffWork:
        // Leaves the switch for the final return; having no default lets the compiler warn about
        // an unhandled state.
        break;
    }
    return QStringLiteral("off-work");
}
