/*
 * Beats a timer that runs `due`, and takes one check from the decision to the posted reminder.
 * check() completes the caller's inputs with the ledger's number and its own two marks, lets
 * PunchReminder::decide() choose, and awaits the notification. The ledger is written only after
 * the reminder was shown, so a failed one stays due.
 */
#include "reminders/ReminderScheduler.h"

#include "reminders/AttendanceNotifications.h"
#include "reminders/PunchReminderLedger.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int checkIntervalMs = 5'000;

} // namespace

ReminderScheduler::ReminderScheduler(AttendanceNotifications &notifications, Settings settings,
                                     std::function<void()> due, QObject *parent)
    : QObject(parent), m_notifications(notifications), m_settings(std::move(settings)), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(checkIntervalMs);
    connect(m_timer, &QTimer::timeout, this, std::move(due));
    m_timer->start();
}

ReminderScheduler::~ReminderScheduler()
{
    m_timer->stop();
}

QCoro::Task<ReminderScheduler::Outcome> ReminderScheduler::check(Situation situation)
{
    using Kind = Outcome::Kind;
    if (m_held)
        co_return Outcome{};
    std::optional<PunchReminderLedger> ledger;
    // The ledger needs both the user and the day. The posting step dereferences it unchecked, so
    // decide() must answer Post only when both are present.
    if (!situation.inputs.employee.isEmpty() && situation.inputs.day)
        ledger.emplace(situation.inputs.employee, situation.inputs.day->date, m_settings);
    PunchReminder::Inputs inputs = std::move(situation.inputs);
    inputs.notifying = m_isNotifying;
    inputs.remindedThrough = ledger ? ledger->remindedThrough() : 0;
    // Without a record the mark must be false: two empty optionals would compare equal.
    inputs.undelivered = situation.record && m_undeliveredRecord == situation.record;
    const PunchReminder::Decision decision = PunchReminder::decide(inputs);
    switch (decision.step) {
    case PunchReminder::Decision::Step::Nothing:
        co_return Outcome{};
    case PunchReminder::Decision::Step::FetchFirst:
        co_return Outcome{.kind = Kind::FetchFirst};
    case PunchReminder::Decision::Step::Post:
        break;
    }

    // Checks that start during the wait see this flag. If an exception leaves the wait, it stays
    // set until recover() is called.
    m_isNotifying = true;
    // The scheduler may be destroyed during the wait, so no member may be touched afterwards until
    // `self` has been tested.
    const QPointer<ReminderScheduler> self(this);
    const auto sent = co_await m_notifications.sendReminder(decision.target, ledger->key + QLatin1Char('.') +
                                                                                 QString::number(decision.target));
    if (!self)
        co_return Outcome{};
    m_isNotifying = false;
    // The mark holds for this record alone; one fetched at another time no longer equals it.
    if (!sent.ok() || !sent.value())
        m_undeliveredRecord = situation.record;
    if (!sent.ok())
        co_return Outcome{.kind = Kind::Failed, .failure = sent.error().description};
    if (!sent.value())
        co_return Outcome{.kind = Kind::NotShown};
    ledger->markThrough(decision.target);
    co_return Outcome{.kind = Kind::Shown};
}
