// The store's polling: the ticker, fetches of its own, and keeping up with the clocks.

#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "store/MenuTitle.h"
#include "store/RefreshRhythm.h"
#include "worktime/ChinaCalendar.h"

#include <QTimer>

void AttendanceStore::tick()
{
    emit changed(); // time-dependent texts such as the title are read again
    // A keychain that was locked or did not answer may have been opened since: ask it again, without
    // its unlock dialog, which the user has already answered or left once, and without any dialog once
    // the user has said no in one.
    if (m_tokenUnread && !m_isRestoringToken)
        startDetached(this, [](AttendanceStore &store) {
            return store.restoreToken(store.m_keychainDeclined ? Keychain::Prompting::Never
                                                               : Keychain::Prompting::AccessOnly);
        });
    checkClocks();
    const std::optional<qint64> age = recordAgeMs();
    if (!m_token || m_isBusy || (age && *age < RefreshRhythm::refetchAfterMs))
        return;
    scheduleRefresh(0);
}

ClockReading AttendanceStore::readClocks() const
{
    return {now().toMSecsSinceEpoch(), m_awakeClock(), m_sinceBootClock()};
}

std::optional<qint64> AttendanceStore::recordAgeMs() const
{
    if (!m_lastRefresh)
        return std::nullopt;
    return sinceBootMs() - *m_lastRefresh;
}

void AttendanceStore::checkClocks()
{
    if (!m_dayTurnTimer)
        return;
    const ClockReading reading = readClocks();
    const ClockStep step = clockStepBetween(m_lastClockReading, reading);
    m_lastClockReading = reading;
    const bool newDay = dayFormatter().string(now()) != m_lastCheckedDay;
    if (step != ClockStep::Steady || newDay)
        catchUpWithClock();
    else if (!m_dayTurnTimer->isActive()) // it came a moment early
        scheduleDayTurn();
}

void AttendanceStore::catchUpWithClock()
{
    if (!m_dayTurnTimer)
        return;
    m_lastClockReading = readClocks();
    m_lastCheckedDay = dayFormatter().string(now());
    scheduleDayTurn();
    // Recomputed at once: a record of an earlier day reads as one to be checked, never as today's.
    emit changed();
    emit clockJumped();
    scheduleRefresh(0);
}

void AttendanceStore::scheduleDayTurn()
{
    const QDateTime now = this->now();
    const QDateTime midnight = chinaCalendar().startOfDay(now).addDays(1);
    // A moment past midnight, so that the wall clock has surely reached the new day when the timer fires.
    constexpr qint64 pastMidnightMs = 2;
    m_dayTurnTimer->start(std::chrono::milliseconds(now.msecsTo(midnight) + pastMidnightMs));
}

void AttendanceStore::scheduleRefresh(qint64 delayMs)
{
    if (!m_refreshTimer || !m_token)
        return;
    const std::optional<qint64> sincePrevious =
        m_lastFetchStart ? std::optional<qint64>(sinceBootMs() - *m_lastFetchStart) : std::nullopt;
    const qint64 delay = RefreshRhythm::spacedDelayMs(delayMs, sincePrevious);
    if (m_refreshTimer->isActive() && m_refreshTimer->remainingTime() <= delay)
        return;
    m_refreshTimer->start(std::chrono::milliseconds(delay));
}

void AttendanceStore::scheduleTitleChange()
{
    const QDateTime now = this->now();
    const std::optional<QDateTime> next = nextMenuTitleChange(m_token.has_value(), m_day, now);
    if (!next) {
        m_titleTimer->stop();
        return;
    }
    // A moment past the turn, so that the wall clock has surely reached it when the timer fires.
    constexpr qint64 pastTheTurnMs = 2;
    m_titleTimer->start(std::chrono::milliseconds(now.msecsTo(*next) + pastTheTurnMs));
}

void AttendanceStore::setClock(Clock clock)
{
    m_clock = std::move(clock);
    if (!m_hasElapsedClocks) {
        m_awakeClock = [wall = m_clock] { return wall().toMSecsSinceEpoch(); };
        m_sinceBootClock = m_awakeClock;
    }
    // A new clock is a new start, not a jump.
    m_lastClockReading = readClocks();
    m_lastCheckedDay = dayFormatter().string(now());
    if (m_titleTimer)
        scheduleTitleChange();
    if (m_dayTurnTimer)
        scheduleDayTurn();
}

void AttendanceStore::setElapsedClocks(ElapsedClock awake, ElapsedClock sinceBoot)
{
    m_hasElapsedClocks = true;
    m_awakeClock = std::move(awake);
    m_sinceBootClock = std::move(sinceBoot);
    m_lastClockReading = readClocks();
}
