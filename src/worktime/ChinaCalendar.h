#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

// The system's one calendar: Gregorian in "Asia/Shanghai", whatever the computer's own zone. Every
// day, clock time and start of a local day in the program is taken in it.
class ChinaCalendar
{
public:
    ChinaCalendar();

    const QCalendar calendar;
    const QTimeZone timeZone;

    // The instant seen on a Shanghai wall clock.
    QDateTime local(const QDateTime &instant) const;
    // The start of the Shanghai day that holds the instant.
    QDateTime startOfDay(const QDateTime &instant) const;

private:
    // The zone's offset changes only at its transitions (none since 1991), so between the two around
    // the present it is known without asking the zone, which is slow: the dashboard converts several
    // instants every second.
    struct OffsetSpan
    {
        qint64 fromMSecs = 0;
        qint64 untilMSecs = 0;
        int offsetSeconds = 0;
    };

    static OffsetSpan spanAround(const QTimeZone &zone, const QDateTime &instant);
    int offsetFromUtc(const QDateTime &instant) const;

    const OffsetSpan m_present;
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
