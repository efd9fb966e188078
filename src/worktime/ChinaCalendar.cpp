/*
 * Converts instants to Shanghai time, day starts and day texts through one shared calendar built
 * on first use. The constructor stores the offset span around the present. Conversions inside that
 * span use the stored offset, and others ask the zone, so a program that outlives the span gets
 * slower, not wrong.
 */
#include "worktime/ChinaCalendar.h"

#include <limits>

namespace {

qint64 msecsOf(const QTimeZone::OffsetData &transition, qint64 unlessMSecs)
{
    return transition.atUtc.isValid() ? transition.atUtc.toMSecsSinceEpoch() : unlessMSecs;
}

} // namespace

ChinaCalendar::OffsetSpan ChinaCalendar::spanAround(const QTimeZone &zone, const QDateTime &instant)
{
    // previousTransition looks strictly before its argument, so the extra millisecond lets a
    // transition exactly at the instant open the span. With no earlier transition the span starts
    // at the instant itself; with no later one it has no end.
    return {.fromMSecs = msecsOf(zone.previousTransition(instant.addMSecs(1)), instant.toMSecsSinceEpoch()),
            .untilMSecs = msecsOf(zone.nextTransition(instant), std::numeric_limits<qint64>::max()),
            .offsetSeconds = zone.offsetFromUtc(instant)};
}

// Members are initialised in the header's order, so timeZone must stay declared before m_present,
// which is computed from it.
ChinaCalendar::ChinaCalendar()
    : calendar(QCalendar::System::Gregorian),
      timeZone("Asia/Shanghai"),
      m_present(spanAround(timeZone, QDateTime::currentDateTimeUtc()))
{
}

const ChinaCalendar &chinaCalendar()
{
    static const ChinaCalendar calendar;
    return calendar;
}

int ChinaCalendar::offsetFromUtc(const QDateTime &instant) const
{
    const qint64 msecs = instant.toMSecsSinceEpoch();
    if (msecs >= m_present.fromMSecs && msecs < m_present.untilMSecs)
        return m_present.offsetSeconds;
    return timeZone.offsetFromUtc(instant);
}

QDateTime ChinaCalendar::local(const QDateTime &instant) const
{
    return instant.toOffsetFromUtc(offsetFromUtc(instant));
}

QDateTime ChinaCalendar::startOfDay(const QDateTime &instant) const
{
    const QDateTime localInstant = local(instant);
    // At 09:30 local this steps back 34,200,000 ms, which is midnight only if the offset held all
    // that time.
    const QDateTime midnight = localInstant.addMSecs(-localInstant.time().msecsSinceStartOfDay());
    // Only a day with a transition has a midnight of another offset; ask the zone then.
    if (offsetFromUtc(midnight) != localInstant.offsetFromUtc())
        return localInstant.date().startOfDay(timeZone);
    return midnight;
}

QString DayFormatter::string(const QDateTime &instant) const
{
    const ChinaCalendar &china = chinaCalendar();
    return china.local(instant).date().toString(dayTextFormat, china.calendar);
}

const DayFormatter &dayFormatter()
{
    static const DayFormatter formatter;
    return formatter;
}
