#include "store/AttendanceState.h"

AttendanceState attendanceStateFor(bool signedIn, const std::optional<AttendanceDay> &day, bool isBusy,
                                   const std::optional<double> &worked)
{
    if (!signedIn)
        return AttendanceState::SignedOut;
    if (!day)
        return isBusy ? AttendanceState::Syncing : AttendanceState::NoData;
    if (!worked)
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
