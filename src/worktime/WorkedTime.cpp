#include "worktime/WorkedTime.h"

#include "worktime/ChinaCalendar.h"
#include "worktime/PunchTimestamp.h"

#include <algorithm>
#include <cmath>

namespace WorkTime {

namespace {

bool isTrue(const std::optional<bool> &flag)
{
    return flag.value_or(false);
}

double leaveMinutes(const AttendanceDay &day)
{
    return day.annualMinutes.value_or(0) + day.personalMinutes.value_or(0) + day.sickMinutes.value_or(0) +
           day.compensatoryMinutes.value_or(0);
}

double countingCap(const AttendanceDay &day)
{
    return isTrue(day.approvedHome) ? homeWorkCap : workCap;
}

// Whether the worked time still grows with the clock, rather than being the service's total.
bool isCounting(const AttendanceDay &day)
{
    return !isTrue(day.approvedOut) && day.first && !day.last;
}

double overlap(double from, double to, const Span &window)
{
    return std::max(0.0, std::min(window.end, to) - std::max(window.start, from));
}

// Minutes worked inside the day window from the first punch to now. Only clock times count; the dates of
// the two instants play no part.
double workMinutes(const QDateTime &firstPunch, const QDateTime &now)
{
    const double start = std::max(minuteOfDay(firstPunch), dayWindow.start);
    const double end = std::min(minuteOfDay(now), dayWindow.end);
    double pauses = 0;
    for (const Break &pause : breaks)
        pauses += overlap(start, end, pause.span);
    return std::max(0.0, end - start - pauses);
}

} // namespace

bool isRecordOf(const std::optional<AttendanceDay> &day, const QDateTime &now)
{
    return day && day->date == dayFormatter().string(now);
}

std::optional<double> workedMinutes(const AttendanceDay &today, const std::optional<QDateTime> &firstPunch,
                                    const QDateTime &now)
{
    // Once there is a last punch, or the employee is out on approval, the service's total is the answer.
    if (!isCounting(today))
        return today.totalMinutes;
    if (!firstPunch)
        return std::nullopt;
    // Leave comes on top of the capped work, so the sum may pass the cap.
    return leaveMinutes(today) + std::min(workMinutes(*firstPunch, now), countingCap(today));
}

std::optional<double> workedMinutes(const std::optional<AttendanceDay> &day, const QDateTime &now)
{
    if (!isRecordOf(day, now))
        return std::nullopt;
    return workedMinutes(*day, punchInstant(day->first), now);
}

std::optional<QDateTime> departureDate(const AttendanceDay &today, const std::optional<QDateTime> &firstPunch,
                                       double target)
{
    if (isTrue(today.approvedOut) || !firstPunch)
        return std::nullopt;
    double remaining = std::max(0.0, target - leaveMinutes(today));
    if (remaining > countingCap(today))
        return std::nullopt;

    const double start = std::max(minuteOfDay(*firstPunch), dayWindow.start);
    for (const Span &window : workWindows) {
        const double from = std::max(window.start, start);
        if (from > window.end)
            continue;
        const double available = window.end - from;
        if (remaining <= available) {
            const QDateTime midnight = chinaCalendar().startOfDay(*firstPunch);
            return midnight.addMSecs(std::llround((from + remaining) * 60'000)).toUTC();
        }
        remaining -= available;
    }
    return std::nullopt;
}

std::optional<QDateTime> departureDate(const std::optional<AttendanceDay> &day, double target, const QDateTime &now)
{
    if (!isRecordOf(day, now))
        return std::nullopt;
    return departureDate(*day, punchInstant(day->first), target);
}

std::optional<QDateTime> nextWorkedMinute(const std::optional<AttendanceDay> &day, const QDateTime &now)
{
    const std::optional<double> worked = workedMinutes(day, now);
    if (!worked)
        return std::nullopt;
    // At midnight the record stops being today's.
    const ChinaCalendar &china = chinaCalendar();
    const QDateTime dayEnd = china.local(now).date().addDays(1).startOfDay(china.timeZone).toUTC();
    if (!isCounting(*day))
        return dayEnd;
    const double shown = std::floor(*worked);
    const std::optional<QDateTime> reached = departureDate(day, shown + 1, now);
    if (!reached)
        return dayEnd;
    // The worked time moves only as the clock's second turns, and rounding in its sums may hold the
    // whole minute back to the following second. A figure that neither second moves (beyond any real
    // day) waits for the day's end rather than waking every second.
    const QDateTime later = std::max(*reached, now.addMSecs(1));
    const QDateTime wholeSecond = later.addMSecs(later.time().msec() == 0 ? 0 : 1000 - later.time().msec());
    for (const QDateTime &at : {wholeSecond, wholeSecond.addSecs(1)}) {
        if (at >= dayEnd)
            break;
        const std::optional<double> then = workedMinutes(day, at);
        if (!then || std::floor(*then) != shown)
            return at;
    }
    return dayEnd;
}

} // namespace WorkTime
