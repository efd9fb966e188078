// The work the dashboard repeats every second while the panel is open: the day's figures, then from them
// the worked time, the countdown to the next target, the three departure texts and the two punch clock
// texts.

#include "worktime/DaySnapshot.h"
#include "worktime/DurationTexts.h"
#include "worktime/TargetMetric.h"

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
        const WorkTime::DayFigures figures = WorkTime::daySnapshot(day, now);
        benchmark::DoNotOptimize(WorkTime::elapsedText(figures.worked));
        benchmark::DoNotOptimize(targetMetric(figures));
        for (const std::optional<QDateTime> &departure : figures.departures)
            benchmark::DoNotOptimize(WorkTime::clockText(departure));
        benchmark::DoNotOptimize(WorkTime::clockText(figures.firstPunch));
        benchmark::DoNotOptimize(WorkTime::clockText(figures.lastPunch.value_or(now)));
    }
}

} // namespace

BENCHMARK(dashboardSecond)->ArgName("punchedOut")->Arg(0)->Arg(1);
BENCHMARK_MAIN();
