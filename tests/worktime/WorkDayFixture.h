#pragma once

#include "service/AttendanceDay.h"

#include <QDateTime>
#include <QString>

#include <cmath>
#include <limits>

// Records and instants on 6 May 2024 in Shanghai, written as clock times ("09:00" or "09:00:30").
namespace WorkDayFixture {

inline const QString today = QStringLiteral("2024-05-06");
inline constexpr double absent = std::numeric_limits<double>::quiet_NaN();

// A punch timestamp text for a clock time today; any text that is not a clock time stays as it is.
inline QString punch(const QString &clock)
{
    if (clock.size() == 5 || (clock.size() == 8 && clock[2] == QLatin1Char(':')))
        return today + QLatin1Char('T') + (clock.size() == 5 ? clock + QStringLiteral(":00") : clock) +
               QStringLiteral("+08:00");
    return clock;
}

inline QDateTime at(const QString &clock, const QString &day = today)
{
    return QDateTime::fromString(day + QLatin1Char('T') + (clock.size() == 5 ? clock + QStringLiteral(":00") : clock) +
                                     QStringLiteral("+08:00"),
                                 Qt::ISODate);
}

struct Record
{
    QString first; // clock time, raw text, or empty for absent
    QString last;  // likewise
    double totalMinutes = 0;
    double leave = 0; // annual leave minutes; 0 leaves the member absent
    bool approvedHome = false;
    bool approvedOut = false;
    QString date = today;

    AttendanceDay day() const
    {
        AttendanceDay record;
        record.date = date;
        if (!first.isEmpty())
            record.first = punch(first);
        if (!last.isEmpty())
            record.last = punch(last);
        record.totalMinutes = totalMinutes;
        if (leave != 0)
            record.annualMinutes = leave;
        if (approvedHome)
            record.approvedHome = true;
        if (approvedOut)
            record.approvedOut = true;
        return record;
    }
};

} // namespace WorkDayFixture
