#pragma once

#include <QStringView>

#include <iterator>

// The Shanghai working day, in minutes after midnight: the day window 08:30–22:30 less the lunch
// (12:30–14:00) and supper (18:30–19:00) breaks, and the worked-time targets the day is measured
// against. Everything that counts, draws or names a part of the day reads it from here.
namespace WorkTime {

struct Span
{
    double start;
    double end;
};

struct Break
{
    Span span;
    QStringView label; // written on the break in the timeline
};

struct Target
{
    int minutes;
    QStringView label;
};

constexpr Span dayWindow{510, 1350};
constexpr Break lunch{{750, 840}, u"休息"};
constexpr Break supper{{1110, 1140}, u"休"};
constexpr Break breaks[] = {lunch, supper};
constexpr Span workWindows[] = {
    {dayWindow.start, lunch.span.start}, {lunch.span.end, supper.span.start}, {supper.span.end, dayWindow.end}};

// In rising order.
constexpr Target targets[] = {{300, u"5h"}, {450, u"7.5h"}, {540, u"9h"}};
constexpr Target lastTarget = targets[std::size(targets) - 1];

// The most a day's work counts for, leave aside; less on a day of work from home.
constexpr double workCap = lastTarget.minutes;
constexpr double homeWorkCap = 360;

} // namespace WorkTime
