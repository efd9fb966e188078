// The store's punch-out reminder members.

#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "platform/Settings.h"
#include "reminders/AttendanceNotifications.h"
#include "reminders/PunchReminderDecision.h"
#include "reminders/PunchReminderLedger.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int passingNoticeMs = 8000;

} // namespace

#include <limits>

QCoro::Task<> AttendanceStore::checkPunchReminder()
{
    if (!m_notifications || m_remindersHeld)
        co_return;
    const QDateTime at = now();
    std::optional<PunchReminderLedger> ledger;
    if (!m_reminderUserId.isEmpty() && m_day)
        ledger.emplace(m_reminderUserId, m_day->date);
    const PunchReminder::Decision decision =
        PunchReminder::decide({.enabled = m_remindersEnabled,
                               .busy = m_isBusy,
                               .notifying = m_isNotifying,
                               .signedIn = m_token.has_value(),
                               .message = m_message,
                               .recordAgeMs = recordAgeMs().value_or(std::numeric_limits<qint64>::max()),
                               .employee = m_reminderUserId,
                               .day = m_day,
                               .worked = workedMinutes(at),
                               .remindedThrough = ledger ? ledger->remindedThrough() : 0,
                               .undelivered = m_lastRefresh && m_undeliveredRecord == m_lastRefresh});
    switch (decision.step) {
    case PunchReminder::Decision::Step::Nothing:
        co_return;
    case PunchReminder::Decision::Step::FetchFirst:
        co_await refresh(); // its own closing check posts, with the fresh record
        co_return;
    case PunchReminder::Decision::Step::Post:
        break;
    }

    m_isNotifying = true;
    const std::optional<qint64> record = m_lastRefresh;
    const QPointer<AttendanceStore> self(this);
    const auto sent = co_await m_notifications->sendReminder(decision.target, ledger->key + QLatin1Char('.') +
                                                                                  QString::number(decision.target));
    if (!self)
        co_return;
    if (!sent.ok() || !sent.value())
        m_undeliveredRecord = record;
    if (!sent.ok()) {
        publish(m_reminderMessage, QStringLiteral("打卡提醒发送失败：") + sent.error().description,
                &AttendanceStore::reminderMessageChanged);
    } else if (sent.value()) {
        ledger->markThrough(decision.target);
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
    QString text;
    if (!permitted.ok())
        text = QStringLiteral("通知授权失败：") + permitted.error().description;
    else if (!permitted.value())
        // No notification server on the bus; a Linux desktop has no permission setting to point to.
        text = QStringLiteral("没有找到桌面通知服务，打卡提醒无法显示。");
    publish(m_reminderMessage, text, &AttendanceStore::reminderMessageChanged);
}

void AttendanceStore::togglePunchReminders()
{
    publish(m_remindersEnabled, !m_remindersEnabled, &AttendanceStore::remindersEnabledChanged);
    Settings::standard().setPunchRemindersEnabled(m_remindersEnabled);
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
    const auto sent = co_await m_notifications->sendTest();
    if (!self)
        co_return;
    QString text;
    if (!sent.ok())
        text = QStringLiteral("测试通知失败：") + sent.error().description;
    else if (!sent.value())
        text = QStringLiteral("没有找到桌面通知服务，测试通知无法显示。");
    else {
        showPassingNotice(QStringLiteral("测试通知已交给系统。"));
        co_return;
    }
    publish(m_reminderMessage, text, &AttendanceStore::reminderMessageChanged);
}

void AttendanceStore::showPassingNotice(const QString &text)
{
    if (!m_passingNoticeTimer) {
        m_passingNoticeTimer = new QTimer(this);
        m_passingNoticeTimer->setSingleShot(true);
        m_passingNoticeTimer->setInterval(passingNoticeMs);
        connect(m_passingNoticeTimer, &QTimer::timeout, this, &AttendanceStore::clearPassingNotice);
    }
    m_passingNotice = text;
    publish(m_reminderMessage, text, &AttendanceStore::reminderMessageChanged);
    m_passingNoticeTimer->start();
}

void AttendanceStore::clearPassingNotice()
{
    if (m_passingNoticeTimer)
        m_passingNoticeTimer->stop();
    if (!m_passingNotice.isEmpty() && m_reminderMessage == m_passingNotice)
        publish(m_reminderMessage, QString(), &AttendanceStore::reminderMessageChanged);
    m_passingNotice.clear();
}
