#pragma once

#include "service/Result.h"
#include "service/ServiceRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AttendanceAPI;
class QTimer;

// Fetches today's record and keeps its timing: when the last fetch began and the last good one ended,
// the fetches in a row that failed in transit, and the fetch of its own it has scheduled. All of it is
// measured on the since-boot clock, never as differences of wall-clock instants.
class DayFetcher : public QObject
{
public:
    using ElapsedClock = std::function<qint64()>;

    DayFetcher(AttendanceAPI &api, ElapsedClock sinceBoot, QObject *parent);

    void setSinceBootClock(ElapsedClock sinceBoot) { m_sinceBoot = std::move(sinceBoot); }
    qint64 sinceBootMs() const { return m_sinceBoot(); }
    // When the last successful fetch completed; absent before the first and after forget().
    const std::optional<qint64> &lastRefresh() const { return m_lastRefresh; }
    std::optional<qint64> recordAgeMs() const;
    // Whether the ticker should fetch: the last good record is old enough, or there is none.
    bool isDue() const;

    // From now on, schedule() starts fetches of its own through `due`.
    void startScheduling(std::function<void()> due);
    // Starts a fetch of its own after `delayMs`, spaced from the previous fetch; an earlier one already
    // scheduled stands.
    void schedule(qint64 delayMs);

    QCoro::Task<Result<AttendanceResponse>> fetch(QString token, QString date);
    // Counts an answer that still belongs to the sign-in; how soon to try again after a failure in
    // transit, when sooner than the ticker.
    std::optional<qint64> settle(const Result<AttendanceResponse> &result);
    // After a sign-out: the next sign-in starts afresh.
    void forget();

    // The day in the answer: of its first employee, the record for `date`.
    static std::optional<AttendanceDay> todayIn(const Employee *employee, const QString &date);

private:
    AttendanceAPI &m_api;
    ElapsedClock m_sinceBoot;
    std::optional<qint64> m_lastRefresh;
    std::optional<qint64> m_lastFetchStart;
    int m_transportFailures = 0;
    QTimer *m_timer = nullptr; // only while scheduling
};
