/*
 * Turns minute and second amounts, instants and day figures into display text. Amounts are rounded
 * as doubles first, then clamped to whole units before being split into hours, minutes and
 * seconds.
 */
#include "worktime/DurationTexts.h"

#include "worktime/ChinaCalendar.h"
#include "worktime/WorkedTime.h"

#include <cmath>

namespace WorkTime {

namespace {

const QString noValue = QStringLiteral("—");

// Whole units of a non-negative amount, at most `bound`: the service may send any finite number, and
// converting one beyond the range of an integer is undefined.
qint64 wholeUnits(double rounded, qint64 bound)
{
    // Written as a negation so that NaN also ends as 0, together with negative amounts.
    if (!(rounded >= 1))
        return 0;
    return rounded >= double(bound) ? bound : qint64(rounded);
}

} // namespace

QString durationText(double minutes)
{
    const qint64 whole = wholeUnits(std::floor(minutes), longestShownHours * 60);
    return QStringLiteral("%1时%2分").arg(whole / 60).arg(whole % 60);
}

QString secondsDuration(double seconds, bool roundUp)
{
    // The microsecond absorbs floating-point error: 59.9999999 rounded down still shows 60
    // seconds, and 60.0000001 rounded up does not show 61.
    const double rounded = roundUp ? std::ceil(seconds - 0.000001) : std::floor(seconds + 0.000001);
    const qint64 whole = wholeUnits(rounded, longestShownHours * 3600);
    return QStringLiteral("%1时%2分%3秒")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString clockText(const std::optional<QDateTime> &instant)
{
    return instant ? chinaCalendar().local(*instant).toString(u"HH:mm:ss") : noValue;
}

QString elapsedText(const std::optional<double> &workedMinutes)
{
    return workedMinutes ? secondsDuration(*workedMinutes * 60, false) : noValue;
}

QString countdownText(const DayFigures &figures, std::size_t target)
{
    if (!figures.worked)
        return noValue;
    // Checked before the punch-out, so a target reached before leaving shows zero rather than the
    // ended note.
    if (*figures.worked >= targets[target].minutes)
        return secondsDuration(0, false);
    if (figures.punchedOut)
        return QStringLiteral("已结束");
    // Absent, for example, on a home-work day without leave: the 450 target exceeds the cap of
    // 360.
    const std::optional<QDateTime> &departure = figures.departures[target];
    if (!departure)
        return QStringLiteral("今日无法达成");
    // Rounded up, so 1.5 seconds left shows 2 and zero does not appear early.
    return secondsDuration(figures.now.msecsTo(*departure) / 1000.0, true);
}

QString departureText(const std::optional<AttendanceDay> &day, double target, const QDateTime &now)
{
    return clockText(departureDate(day, target, now));
}

} // namespace WorkTime
