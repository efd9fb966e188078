/*
 * Picks the title and text for the next target by walking the targets in rising order and stopping
 * at the first one still open.
 */
#include "worktime/TargetMetric.h"

#include "worktime/DurationTexts.h"
#include "worktime/WorkedTime.h"
#include "worktime/WorkingDay.h"

TargetMetric targetMetric(const std::optional<AttendanceDay> &day, const QDateTime &now)
{
    for (const WorkTime::Target &target : WorkTime::targets) {
        const std::optional<double> worked = WorkTime::workedMinutes(day, now);
        // Without a worked time the first target is named, beside a dash.
        if (!worked || *worked < target.minutes) {
            return {QStringLiteral("距离%1下班").arg(target.label), WorkTime::countdownText(day, target.minutes, now)};
        }
    }
    return {QStringLiteral("今日目标"), QStringLiteral("已达%1").arg(WorkTime::lastTarget.label)};
}
