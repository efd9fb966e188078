// The store's punch-out reminder members.

#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "reminders/AttendanceNotifications.h"
#include "reminders/PunchReminderLedger.h"

#include <QPointer>

namespace {

// A reminder rests on a record at most this old; an older one (up to the limit) is fetched again first.
constexpr qint64 freshRecordMs = 5'000;
// A record aged exactly 5,000 ms still counts as fresh, one aged 5,001 ms is fetched again, and
// from 90,000 ms on the check gives up.
constexpr qint64 usableRecordMs = 90'000;

} // namespace

QCoro::Task<> AttendanceStore::checkPunchReminder()
{
    // One clock reading gives both the record's age and the worked minutes, so the two describe
    // the same moment.
    const QDateTime at = now();
    const qint64 recordAge = m_lastRefresh.msecsTo(at);
    // The test of m_day has to precede its dereference below, and m_isNotifying turns away a check
    // that starts while another is suspended in send.
    if (!m_remindersEnabled || m_isBusy || m_isNotifying || !m_token || !m_message.isEmpty() ||
        recordAge >= usableRecordMs || m_reminderUserId.isEmpty() || !m_day)
        co_return;
    const std::optional<double> worked = workedMinutes(at);
    if (!worked || !m_notifications)
        co_return;
    // The ledger goes by the record's own date, not the clock's, so a reminder is counted for the
    // day it was worked out from.
    const PunchReminderLedger ledger(m_reminderUserId, m_day->date);
    const std::optional<int> target = ledger.nextTarget(*m_day, *worked);
    if (!target)
        co_return;

    if (recordAge > freshRecordMs) {
        co_await refresh(); // its own closing check posts, with the fresh record
        co_return;
    }
    // Set before suspending: the ledger is marked only after send returns, so a second check in
    // between would find the same target due and post it twice.
    m_isNotifying = true;
    // The store may be destroyed during the wait, so no member may be touched afterwards until
    // this pointer has been tested.
    const QPointer<AttendanceStore> self(this);
    const auto sent = co_await m_notifications->send(*target, ledger.key + QLatin1Char('.') + QString::number(*target));
    if (!self)
        co_return;
    if (!sent.ok()) {
        publish(m_reminderMessage, QStringLiteral("打卡提醒发送失败：") + sent.error().description,
                &AttendanceStore::reminderMessageChanged);
    } else if (sent.value()) {
        // Marking waits for a true result; after an error or a false one the target stays due for
        // a later check.
        ledger.markThrough(*target);
        publish(m_reminderMessage, QString(), &AttendanceStore::reminderMessageChanged);
    }
    m_isNotifying = false;
}

QCoro::Task<> AttendanceStore::prepareNotifications()
{
    if (!m_notifications)
        co_return;
    const QPointer<AttendanceStore> self(this);
    const auto permitted = co_await m_notifications->authorize();
    if (!self)
        co_return;
    // Stays empty when permission is granted, so publishing it clears an earlier message.
    QString text;
    if (!permitted.ok())
        text = QStringLiteral("通知授权失败：") + permitted.error().description;
    else if (!permitted.value())
        text = QStringLiteral("打卡提醒未获通知权限，请在系统设置中允许通知。");
    publish(m_reminderMessage, text, &AttendanceStore::reminderMessageChanged);
}

void AttendanceStore::togglePunchReminders()
{
    publish(m_remindersEnabled, !m_remindersEnabled, &AttendanceStore::remindersEnabledChanged);
    UserDefaults::standard().setValue(punchRemindersEnabledKey, m_remindersEnabled);
    if (m_remindersEnabled)
        startDetached(this, [](AttendanceStore &store) { return store.prepareNotifications(); });
    else
        publish(m_reminderMessage, QString(), &AttendanceStore::reminderMessageChanged);
}

QCoro::Task<> AttendanceStore::testPunchNotification()
{
    if (!m_notifications)
        co_return;
    const QPointer<AttendanceStore> self(this);
    // A test passes no target and leaves the ledger alone, so it uses up no real reminder.
    const auto sent = co_await m_notifications->send(std::nullopt, QStringLiteral("dyx.punch-reminder-test"));
    if (!self)
        co_return;
    QString text;
    if (!sent.ok())
        text = QStringLiteral("测试通知失败：") + sent.error().description;
    else if (sent.value())
        text = QStringLiteral("测试通知已交给系统。");
    else
        text = QStringLiteral("请在系统设置中允许蓝杉杉考勤发送通知。");
    publish(m_reminderMessage, text, &AttendanceStore::reminderMessageChanged);
}
