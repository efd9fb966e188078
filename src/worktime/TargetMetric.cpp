#include "worktime/TargetMetric.h"

#include "worktime/DurationTexts.h"
#include "worktime/WorkedTime.h"

TargetMetric targetMetric(const std::optional<AttendanceDay> &day, const QDateTime &now)
{
    for (double target : {300.0, 450.0, 540.0}) {
        const std::optional<double> worked = WorkTime::workedMinutes(day, now);
        if (!worked || *worked < target) {
            return {QStringLiteral("距离") + QString::asprintf("%g", target / 60) + QStringLiteral("h下班"),
                    WorkTime::countdownText(day, target, now)};
        }
    }
    return {QStringLiteral("今日目标"), QStringLiteral("已达9h")};
}
