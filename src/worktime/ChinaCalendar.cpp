#include "worktime/ChinaCalendar.h"

const ChinaCalendar &chinaCalendar()
{
    static const ChinaCalendar calendar{QCalendar(QCalendar::System::Gregorian), QTimeZone("Asia/Shanghai")};
    return calendar;
}

QString DayFormatter::string(const QDateTime &instant) const
{
    const ChinaCalendar &china = chinaCalendar();
    return china.local(instant).date().toString(u"yyyy-MM-dd", china.calendar);
}

const DayFormatter &dayFormatter()
{
    static const DayFormatter formatter;
    return formatter;
}
