#include "worktime/ChinaCalendar.h"

#include <limits>

const ChinaCalendar &chinaCalendar()
{
    static const ChinaCalendar calendar{QCalendar(QCalendar::System::Gregorian), QTimeZone("Asia/Shanghai")};
    return calendar;
}

namespace {

// The zone's offset changes only at its transitions (none since 1991), so the span of the last answer
// serves the next ones: the dashboard converts several instants every second.
struct OffsetSpan
{
    qint64 fromMSecs = 1;
    qint64 untilMSecs = 0;
    int offsetSeconds = 0;
};

int offsetFromUtc(const QTimeZone &zone, const QDateTime &instant)
{
    thread_local OffsetSpan span;
    const qint64 msecs = instant.toMSecsSinceEpoch();
    if (msecs < span.fromMSecs || msecs >= span.untilMSecs) {
        const QTimeZone::OffsetData previous = zone.previousTransition(instant.addMSecs(1));
        const QTimeZone::OffsetData next = zone.nextTransition(instant);
        span.fromMSecs = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : msecs;
        span.untilMSecs = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        span.offsetSeconds = zone.offsetFromUtc(instant);
    }
    return span.offsetSeconds;
}

} // namespace

QDateTime ChinaCalendar::local(const QDateTime &instant) const
{
    return instant.toOffsetFromUtc(offsetFromUtc(timeZone, instant));
}

QDateTime ChinaCalendar::startOfDay(const QDateTime &instant) const
{
    const QDateTime localInstant = local(instant);
    const QDateTime midnight = localInstant.addMSecs(-localInstant.time().msecsSinceStartOfDay());
    // Only a day with a transition has a midnight of another offset; ask the zone then.
    if (offsetFromUtc(timeZone, midnight) != localInstant.offsetFromUtc())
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
