// The store's polling: the ticker, fetches of its own, and keeping up with the clocks.

#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "platform/secrets/SecretService.h"
#include "platform/session/NetworkReachability.h"
#include "platform/session/SleepWatcher.h"
#include "reminders/AttendanceNotifications.h"
#include "reminders/ReminderScheduler.h"
#include "store/DayFetcher.h"
#include "store/MenuTitle.h"
#include "store/RefreshRhythm.h"
#include "worktime/ChinaCalendar.h"

#include <QTimer>

using TokenKeeping::Event;

void AttendanceStore::startPolling()
{
    // The keychain may wait for the user in its own dialog: the token comes when it answers.
    publish(m_token, std::optional<QString>());
    const TokenKeeping::Step firstRead = m_keeper->handle({.kind = Event::Kind::Started});
    SecretService::watchForService(this, [this] { follow(m_keeper->handle({.kind = Event::Kind::ServiceAppeared})); });
    m_notifications = new AttendanceNotifications(this);
    m_fetcher->startScheduling([this] { startDetached(this, [](AttendanceStore &store) { return store.refresh(); }); });
    m_reminders = new ReminderScheduler(
        *m_notifications, settings(),
        [this] {
            // First, so that a check after a resume never decides on the clocks of before it.
            checkClocks();
            startDetached(this, [](AttendanceStore &store) { return store.checkPunchReminder(); });
        },
        this);
    m_ticker = new QTimer(this);
    m_ticker->setTimerType(Qt::PreciseTimer);
    m_ticker->setInterval(int(RefreshRhythm::tickMs));
    m_ticker->start();
    connect(m_ticker, &QTimer::timeout, this, &AttendanceStore::tick);
    m_dayTurnTimer = new QTimer(this);
    m_dayTurnTimer->setSingleShot(true);
    m_dayTurnTimer->setTimerType(Qt::PreciseTimer);
    connect(m_dayTurnTimer, &QTimer::timeout, this, &AttendanceStore::checkClocks);
    m_lastClockReading = readClocks();
    m_lastCheckedDay = dayFormatter().string(now());
    scheduleDayTurn();
    connect(new SleepWatcher(this), &SleepWatcher::resumed, this, &AttendanceStore::catchUpWithClock);
    connect(new NetworkReachability(this), &NetworkReachability::cameOnline, this, [this] { scheduleRefresh(0); });
    // The title turns with the worked minute, not when the ticker next comes round. Every announcement,
    // its own included, arms it afresh from the wall clock: its timer's clock stands still while the
    // computer sleeps.
    m_titleTimer = new QTimer(this);
    m_titleTimer->setSingleShot(true);
    m_titleTimer->setTimerType(Qt::PreciseTimer);
    connect(m_titleTimer, &QTimer::timeout, this, &AttendanceStore::markChanged);
    connect(this, &AttendanceStore::changed, this, &AttendanceStore::scheduleTitleChange);
    follow(firstRead);
}

void AttendanceStore::tick()
{
    markChanged(); // time-dependent texts such as the title are read again
    follow(m_keeper->handle({.kind = Event::Kind::Ticked}));
    checkClocks();
    if (!m_token || m_isBusy || !m_fetcher->isDue())
        return;
    scheduleRefresh(0);
}

ClockReading AttendanceStore::readClocks() const
{
    return {now().toMSecsSinceEpoch(), m_awakeClock(), m_fetcher->sinceBootMs()};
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
    markChanged();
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
    if (m_token)
        m_fetcher->schedule(delayMs);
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
        m_fetcher->setSinceBootClock(m_awakeClock);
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
    m_fetcher->setSinceBootClock(std::move(sinceBoot));
    m_lastClockReading = readClocks();
}
