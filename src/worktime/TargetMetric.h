#pragma once

#include "worktime/DaySnapshot.h"

#include <QString>

// The figure that says what comes next today: the countdown to the first target not yet reached
// ("距离7.5h下班"), or that all three are reached.
struct TargetMetric
{
    QString title;
    QString value;
};

TargetMetric targetMetric(const WorkTime::DayFigures &figures);
