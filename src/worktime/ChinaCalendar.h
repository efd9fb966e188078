#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

// The system's one calendar: Gregorian in "Asia/Shanghai", whatever the computer's own zone. Every
// day, clock time and start of a local day in the program is taken in it.
struct ChinaCalendar
{
    QCalendar calendar;
    QTimeZone timeZone;

    // The instant seen on a Shanghai wall clock.
    QDateTime local(const QDateTime &instant) const;
    // The start of the Shanghai day that holds the instant.
    QDateTime startOfDay(const QDateTime &instant) const;
};

const ChinaCalendar &chinaCalendar();

// The pattern of a day text.
inline constexpr QStringView dayTextFormat = u"yyyy-MM-dd";

// Formats an instant as its Shanghai day, "yyyy-MM-dd": the day text asked of the service and
// compared with its records.
struct DayFormatter
{
    QString string(const QDateTime &instant) const;
};

const DayFormatter &dayFormatter();
