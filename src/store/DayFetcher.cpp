/*
 * Runs the attendance request and works out when the next one may start. fetch() notes when a
 * request begins and settle() how it ended, so a caller uses them in that order. schedule() spaces
 * its timer from the last start, while recordAgeMs() and isDue() count from the last success.
 * Until startScheduling() has made the timer, schedule() does nothing.
 */
#include "store/DayFetcher.h"

#include "service/AttendanceAPI.h"
#include "store/RefreshRhythm.h"

#include <QTimer>

#include <algorithm>

DayFetcher::DayFetcher(AttendanceAPI &api, ElapsedClock sinceBoot, QObject *parent)
    : QObject(parent), m_api(api), m_sinceBoot(std::move(sinceBoot))
{
}

std::optional<qint64> DayFetcher::recordAgeMs() const
{
    if (!m_lastRefresh)
        return std::nullopt;
    return sinceBootMs() - *m_lastRefresh;
}

bool DayFetcher::isDue() const
{
    const std::optional<qint64> age = recordAgeMs();
    return !age || *age >= RefreshRhythm::refetchAfterMs;
}

void DayFetcher::startScheduling(std::function<void()> due)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, std::move(due));
}

void DayFetcher::schedule(qint64 delayMs)
{
    if (!m_timer)
        return;
    const std::optional<qint64> sincePrevious =
        m_lastFetchStart ? std::optional<qint64>(sinceBootMs() - *m_lastFetchStart) : std::nullopt;
    // With no delay wanted and a fetch begun 2,000 ms ago, this gives 3,000 ms.
    const qint64 delay = RefreshRhythm::spacedDelayMs(delayMs, sincePrevious);
    // A timer with 3 s left stands against a delay of 5 s; one with 10 s left is restarted.
    if (m_timer->isActive() && m_timer->remainingTime() <= delay)
        return;
    m_timer->start(std::chrono::milliseconds(delay));
}

QCoro::Task<Result<AttendanceResponse>> DayFetcher::fetch(QString token, QString date)
{
    m_lastFetchStart = sinceBootMs();
    co_return co_await m_api.attendance(std::move(token), std::move(date));
}

std::optional<qint64> DayFetcher::settle(const Result<AttendanceResponse> &result)
{
    const bool inTransit = !result.ok() && result.error().kind == ServiceError::Kind::Transport;
    // An error from the service itself ends the row too, and a count of 0 yields no retry delay.
    m_transportFailures = inTransit ? m_transportFailures + 1 : 0;
    if (result.ok()) {
        m_lastRefresh = sinceBootMs();
        return std::nullopt;
    }
    // The network may be coming back (after a resume, say): try again soon, then at the ticker's pace.
    return RefreshRhythm::retryDelayMs(m_transportFailures);
}

void DayFetcher::forget()
{
    // m_lastFetchStart is kept, so the spacing also holds across a sign-out.
    m_lastRefresh.reset();
    m_transportFailures = 0;
}

std::optional<AttendanceDay> DayFetcher::todayIn(const Employee *employee, const QString &date)
{
    if (!employee)
        return std::nullopt;
    const auto found = std::find_if(employee->days.cbegin(), employee->days.cend(),
                                    [&date](const AttendanceDay &day) { return day.date == date; });
    return found != employee->days.cend() ? std::optional(*found) : std::nullopt;
}
