// The work-time arithmetic, its texts and the title, over any day record and instant: finite figures,
// no undefined behaviour, no minus sign in any text, and a next turn of the title that lies ahead.

#include "FuzzSupport.h"

#include "store/MenuTitle.h"
#include "worktime/ChinaCalendar.h"
#include "worktime/DaySnapshot.h"
#include "worktime/DurationTexts.h"
#include "worktime/TargetMetric.h"
#include "worktime/WorkedTime.h"

#include <cmath>
#include <limits>

namespace {

// 1900 to 2200: any instant a clock may show.
constexpr qint64 earliestMs = -2'208'988'800'000;
constexpr qint64 spanMs = 9'467'280'000'000;

QDateTime instant(FuzzInput &input)
{
    return QDateTime::fromMSecsSinceEpoch(earliestMs + qint64(input.take<std::uint64_t>() % spanMs), Qt::UTC);
}

// Any finite number, as a JSON reply can carry: small whole minutes or any bit pattern.
double minutes(FuzzInput &input)
{
    if (input.choice(2) == 0)
        return input.take<std::int16_t>();
    const double value = input.take<double>();
    return std::isfinite(value) ? value : 0;
}

std::optional<double> optionalMinutes(FuzzInput &input)
{
    return input.choice(2) == 0 ? std::nullopt : std::optional(minutes(input));
}

std::optional<bool> optionalFlag(FuzzInput &input)
{
    const unsigned choice = input.choice(3);
    return choice == 0 ? std::nullopt : std::optional(choice == 1);
}

// A punch near now in any zone offset, any text, or none.
std::optional<QString> punch(FuzzInput &input, const QDateTime &now)
{
    switch (input.choice(3)) {
    case 0:
        return std::nullopt;
    case 1: {
        const QDateTime at = now.addSecs(input.take<std::int32_t>() % (2 * 86'400));
        const int offsetMinutes = input.take<std::int16_t>() % (24 * 60);
        return at.toOffsetFromUtc(offsetMinutes * 60).toString(Qt::ISODateWithMs);
    }
    default:
        return input.text(40);
    }
}

void checkText(const QString &text)
{
    FUZZ_CHECK(!text.isEmpty());
    FUZZ_CHECK(!text.contains(QLatin1Char('-')) && !text.contains(QChar(0x2212)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QDateTime now = instant(input);

    std::optional<AttendanceDay> day;
    if (input.choice(8) != 0) {
        day.emplace();
        switch (input.choice(3)) {
        case 0:
            day->date = dayFormatter().string(now);
            break;
        case 1:
            day->date = dayFormatter().string(now.addDays(input.choice(3) - 1));
            break;
        default:
            day->date = input.text(12);
        }
        day->first = punch(input, now);
        day->last = punch(input, now);
        day->effectiveMinutes = optionalMinutes(input);
        day->totalMinutes = minutes(input);
        day->annualMinutes = optionalMinutes(input);
        day->personalMinutes = optionalMinutes(input);
        day->sickMinutes = optionalMinutes(input);
        day->compensatoryMinutes = optionalMinutes(input);
        day->approvedHome = optionalFlag(input);
        day->approvedOut = optionalFlag(input);
    }

    const std::optional<double> worked = WorkTime::workedMinutes(day, now);
    FUZZ_CHECK(!worked || std::isfinite(*worked));
    for (double target : {300.0, 450.0, 540.0, minutes(input)}) {
        const std::optional<QDateTime> departure = WorkTime::departureDate(day, target, now);
        FUZZ_CHECK(!departure || departure->isValid());
        checkText(WorkTime::departureText(day, target, now));
    }
    const WorkTime::DayFigures figures = WorkTime::daySnapshot(day, now);
    FUZZ_CHECK(figures.worked == worked);
    for (std::size_t i = 0; i < std::size(WorkTime::targets); ++i) {
        FUZZ_CHECK(figures.departures[i] == WorkTime::departureDate(day, WorkTime::targets[i].minutes, now));
        checkText(WorkTime::countdownText(figures, i));
    }
    checkText(WorkTime::elapsedText(figures.worked));
    const TargetMetric metric = targetMetric(figures);
    checkText(metric.title);
    checkText(metric.value);
    checkText(menuTitleFor(true, day, false, now));
    // Strictly later, and within the day: a timer armed for it never fires at once, over and over.
    const std::optional<QDateTime> next = nextMenuTitleChange(true, day, now);
    FUZZ_CHECK(!next || (*next > now && *next <= now.addDays(1)));
    if (worked)
        checkText(WorkTime::durationText(*worked));
    return 0;
}
