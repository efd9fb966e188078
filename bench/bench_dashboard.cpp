// The work the dashboard repeats every second while the panel is open: worked time, the countdown to
// the next target, the three departure texts and the two punch clock texts.

#include "worktime/DurationTexts.h"
#include "worktime/PunchTimestamp.h"
#include "worktime/TargetMetric.h"
#include "worktime/WorkingDay.h"

#include <benchmark/benchmark.h>

namespace {

AttendanceDay record(bool punchedOut)
{
    AttendanceDay day;
    day.date = QStringLiteral("2024-05-06");
    day.first = QStringLiteral("2024-05-06T09:02:13+08:00");
    if (punchedOut)
        day.last = QStringLiteral("2024-05-06T18:31:40+08:00");
    day.totalMinutes = punchedOut ? 479 : 0;
    return day;
}

void dashboardSecond(benchmark::State &state)
{
    const std::optional<AttendanceDay> day = record(state.range(0) != 0);
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-06T16:35:30+08:00"), Qt::ISODate);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WorkTime::elapsedText(day, now));
        benchmark::DoNotOptimize(targetMetric(day, now));
        for (const WorkTime::Target &target : WorkTime::targets)
            benchmark::DoNotOptimize(WorkTime::departureText(day, target.minutes, now));
        benchmark::DoNotOptimize(WorkTime::clockText(parseAttendanceTimestamp(*day->first)));
        benchmark::DoNotOptimize(
            WorkTime::clockText(day->last ? parseAttendanceTimestamp(*day->last) : std::optional(now)));
    }
}

} // namespace

BENCHMARK(dashboardSecond)->ArgName("punchedOut")->Arg(0)->Arg(1);
BENCHMARK_MAIN();
