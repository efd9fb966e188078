/*
 * Chooses the metric's title and value from the figures' next target, leaving the countdown's
 * wording, including its ended and unreachable cases, to countdownText.
 */
#include "worktime/TargetMetric.h"

#include "worktime/DurationTexts.h"
#include "worktime/WorkingDay.h"

TargetMetric targetMetric(const WorkTime::DayFigures &figures)
{
    if (!figures.nextTarget)
        return {QStringLiteral("今日目标"), QStringLiteral("已达%1").arg(WorkTime::lastTarget.label)};
    const std::size_t next = *figures.nextTarget;
    return {QStringLiteral("距离%1下班").arg(WorkTime::targets[next].label), WorkTime::countdownText(figures, next)};
}
