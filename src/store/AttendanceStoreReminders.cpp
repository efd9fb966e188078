// The store's punch-out reminder members.

#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "platform/settings/Settings.h"
#include "reminders/AttendanceNotifications.h"
#include "reminders/PunchReminderLedger.h"
#include "reminders/ReminderScheduler.h"
#include "store/DayFetcher.h"

#include <QPointer>
#include <QTimer>

#include <limits>

namespace {

constexpr int passingNoticeMs = 8000;

} // namespace

QCoro::Task<> AttendanceStore::checkPunchReminder()
{
    if (!m_reminders)
        co_return;
    // The store can be destroyed while a co_await is pending, so this pointer is tested after the
    // wait before a member is touched.
    const QPointer<AttendanceStore> self(this);
    using Kind = ReminderScheduler::Outcome::Kind;
    // Named before the co_await: g++ 12 destroys a temporary inside one twice.
    ReminderScheduler::Situation situation{
        .inputs = {.enabled = m_remindersEnabled,
                   .busy = m_isBusy,
                   .signedIn = m_token.has_value(),
                   .message = m_message,
                   .recordAgeMs = m_fetcher->recordAgeMs().value_or(std::numeric_limits<qint64>::max()),
                   .employee = m_reminderUserId,
                   .day = m_day,
                   .worked = workedMinutes(now())},
        .record = m_fetcher->lastRefresh()};
    // The scheduler decides on the situation as it was gathered before the wait. With no good
    // fetch yet, the record's age is the largest qint64, so it counts as older than any limit.
    const ReminderScheduler::Outcome outcome = co_await m_reminders->check(std::move(situation));
    if (!self)
        co_return;
    switch (outcome.kind) {
    // Both leave m_reminderMessage as it stands, so an earlier failure stays readable.
    case Kind::Nothing:
    case Kind::NotShown:
        co_return;
    case Kind::FetchFirst:
        co_await refresh(); // its own closing check posts, with the fresh record
        co_return;
    case Kind::Failed:
        publish(m_reminderMessage, QStringLiteral("打卡提醒发送失败：") + outcome.failure);
        co_return;
    case Kind::Shown:
        // A reminder got through, so the text of an earlier failure no longer holds.
        publish(m_reminderMessage, QString());
        co_return;
    }
}

// Has an effect only once startPolling() has made the scheduler.
void AttendanceStore::holdReminders(bool held)
{
    if (m_reminders)
        m_reminders->hold(held);
}

QCoro::Task<> AttendanceStore::prepareNotifications()
{
    if (!m_notifications)
        co_return;
    const QPointer<AttendanceStore> self(this);
    const auto permitted = co_await m_notifications->authorize();
    if (!self)
        co_return;
    QString text;
    if (!permitted.ok())
        text = QStringLiteral("通知授权失败：") + permitted.error().description;
    else if (!permitted.value())
        // No notification server on the bus; a Linux desktop has no permission setting to point to.
        text = QStringLiteral("没有找到桌面通知服务，打卡提醒无法显示。");
    // The text is still empty when permission was given, so publishing it also clears an earlier
    // failure.
    publish(m_reminderMessage, text);
}

void AttendanceStore::togglePunchReminders()
{
    publish(m_remindersEnabled, !m_remindersEnabled);
    // Reads the member that publish() has just flipped; in the other order the old choice would be
    // saved.
    settings().setPunchRemindersEnabled(m_remindersEnabled);
    // Switching on asks for authorization without waiting for the answer here; switching off drops
    // the message, which concerns reminders that no longer run.
    if (m_remindersEnabled)
        startDetached(this, [](AttendanceStore &store) { return store.prepareNotifications(); });
    else
        publish(m_reminderMessage, QString());
}

QCoro::Task<> AttendanceStore::testPunchNotification()
{
    if (!m_notifications)
        co_return;
    const QPointer<AttendanceStore> self(this);
    const auto sent = co_await m_notifications->sendTest();
    if (!self)
        co_return;
    QString text;
    if (!sent.ok())
        text = QStringLiteral("测试通知失败：") + sent.error().description;
    else if (!sent.value())
        text = QStringLiteral("没有找到桌面通知服务，测试通知无法显示。");
    else {
        // Success is shown as a passing notice, while both failures below stay until something
        // replaces them.
        showPassingNotice(QStringLiteral("测试通知已交给系统。"));
        co_return;
    }
    publish(m_reminderMessage, text);
}

void AttendanceStore::showPassingNotice(const QString &text)
{
    if (!m_passingNoticeTimer) {
        m_passingNoticeTimer = new QTimer(this);
        m_passingNoticeTimer->setSingleShot(true);
        m_passingNoticeTimer->setInterval(passingNoticeMs);
        connect(m_passingNoticeTimer, &QTimer::timeout, this, &AttendanceStore::clearPassingNotice);
    }
    // Remembered apart from the shown message, so that clearPassingNotice() can tell its own text
    // from a later one.
    m_passingNotice = text;
    publish(m_reminderMessage, text);
    // Starting a running timer begins its time again: a second notice 5 s after the first stays
    // until 13 s, not 8 s.
    m_passingNoticeTimer->start();
}

void AttendanceStore::clearPassingNotice()
{
    if (m_passingNoticeTimer)
        m_passingNoticeTimer->stop();
    // If a reminder failure replaced the notice after 3 s, the texts differ at 8 s and the failure
    // stays.
    if (!m_passingNotice.isEmpty() && m_reminderMessage == m_passingNotice)
        publish(m_reminderMessage, QString());
    m_passingNotice.clear();
}
