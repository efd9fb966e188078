#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "platform/WebBrowser.h"
#include "platform/session/SystemClocks.h"
#include "platform/settings/Settings.h"
#include "reminders/PunchReminderLedger.h"
#include "reminders/ReminderScheduler.h"
#include "service/AttendanceAPI.h"
#include "service/ServiceHost.h"
#include "store/DayFetcher.h"
#include "store/MenuTitle.h"
#include "store/SignInText.h"
#include "worktime/ChinaCalendar.h"
#include "worktime/DurationTexts.h"
#include "worktime/WorkedTime.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The service's ways of saying that the token is no longer accepted.
bool meansSignedOut(const QString &description)
{
    return description.contains(QStringLiteral("请先登录")) || description.contains(QStringLiteral("登录已过期")) ||
           description.contains(QStringLiteral("登录令牌无效"));
}

} // namespace

AttendanceStore::AttendanceStore(SharedState &shared, bool startPolling, std::optional<QString> initialToken,
                                 QObject *parent)
    : QObject(parent),
      m_shared(shared),
      m_token(std::move(initialToken)),
      m_api(new AttendanceAPI(shared.settings(), this)),
      m_keeper(new TokenKeeper(shared.keychain, this)),
      m_fetcher(new DayFetcher(*m_api, &SystemClocks::sinceBootMs, this)),
      m_clock(&QDateTime::currentDateTimeUtc),
      m_awakeClock(&SystemClocks::awakeMs)
{
    const Settings settings = this->settings();
    m_username = settings.username();
    m_remindersEnabled = settings.punchRemindersEnabled();
    connect(&settings.files(), &SettingsFiles::writeFailed, this,
            [this] { publishMessage(QStringLiteral("设置无法保存到文件，本次运行中的更改在退出后会丢失")); });
    if (startPolling)
        this->startPolling();
}

AttendanceStore::~AttendanceStore()
{
    if (m_ticker)
        m_ticker->stop();
    if (m_titleTimer)
        m_titleTimer->stop();
    if (m_dayTurnTimer)
        m_dayTurnTimer->stop();
}

void AttendanceStore::publishMessage(QString message)
{
    m_message = std::move(message);
    emit messageChanged();
    markChanged();
}

void AttendanceStore::markChanged()
{
    if (std::exchange(m_changePending, true))
        return;
    QMetaObject::invokeMethod(this, &AttendanceStore::announceChange, Qt::QueuedConnection);
}

void AttendanceStore::announceChange()
{
    m_changePending = false;
    emit changed();
}

void AttendanceStore::setUsername(const QString &username)
{
    publish(m_username, username);
}

void AttendanceStore::setPassword(const QString &password)
{
    publish(m_password, password);
}

std::optional<double> AttendanceStore::workedMinutes(const QDateTime &now) const
{
    return WorkTime::workedMinutes(m_day, now);
}

QString AttendanceStore::elapsedText(const QDateTime &now) const
{
    return WorkTime::elapsedText(workedMinutes(now));
}

QString AttendanceStore::departureText(double target, const QDateTime &now) const
{
    return WorkTime::departureText(m_day, target, now);
}

QString AttendanceStore::menuTitle() const
{
    return menuTitleFor(m_token.has_value(), m_day, m_isBusy, now());
}

bool AttendanceStore::saveServiceHost(const QString &host)
{
    return ::saveServiceHost(settings(), host);
}

void AttendanceStore::recoverFromFailure()
{
    if (m_reminders)
        m_reminders->recover();
    publish(m_isBusy, false);
    publishMessage(QStringLiteral("发生意外错误，请稍后重试"));
}

void AttendanceStore::setServiceTimeout(std::chrono::milliseconds timeout)
{
    m_api->setTimeout(timeout);
}

QCoro::Task<> AttendanceStore::openWebsite()
{
    if (!hasServiceHost(settings())) {
        publishMessage(noServiceHostText());
        co_return;
    }
    const QUrl url = webURL(settings());
    const QPointer<AttendanceStore> self(this);
    const bool opened = co_await WebBrowser::open(url);
    if (self && !opened)
        showPassingNotice(QStringLiteral("没有找到可以打开网页的浏览器，请在浏览器中打开 ") + url.toString());
}

void AttendanceStore::quit() const
{
    QCoreApplication::quit();
}

QCoro::Task<> AttendanceStore::refresh()
{
    if (!m_token || m_isBusy)
        co_return;
    co_await fetchToday();
}

bool AttendanceStore::claimFetchForNewToken()
{
    if (m_isBusy)
        return false;
    publish(m_isBusy, true);
    return true;
}

QCoro::Task<> AttendanceStore::fetchToday()
{
    // Signed out since the sign-in it was to follow.
    if (!m_token) {
        publish(m_isBusy, false);
        co_return;
    }
    publish(m_isBusy, true);
    publishMessage(QString());

    const QString date = dayFormatter().string(now());
    const std::optional<QString> token = m_token;
    const QPointer<AttendanceStore> self(this);
    const Result<AttendanceResponse> result = co_await m_fetcher->fetch(*token, date);
    if (!self)
        co_return;
    // Signed out, or in anew, while the answer was on its way: it belongs to nobody now.
    if (m_token != token) {
        publish(m_isBusy, false);
        co_return;
    }

    if (result.ok())
        applyAttendance(result.value(), date);
    const std::optional<qint64> retry = m_fetcher->settle(result);
    if (!result.ok()) {
        const QString description = result.error().description;
        if (meansSignedOut(description))
            signOut(true);
        publishMessage(description);
        if (retry)
            scheduleRefresh(*retry);
    }
    publish(m_isBusy, false);
    // Never right after a failed fetch: a reminder must rest on a fresh record.
    if (m_message.isEmpty())
        co_await checkPunchReminder();
}

void AttendanceStore::applyAttendance(const AttendanceResponse &response, const QString &date)
{
    const QList<Employee> &employees = response.board.employeeList;
    const Employee *employee = employees.isEmpty() ? nullptr : &employees.first();
    publish(m_day, DayFetcher::todayIn(employee, date));
    if (employee && employee->name)
        publish(m_userName, *employee->name);
    m_reminderUserId = employee ? employee->userId.value_or(QString()) : QString();
    if (m_notifications && m_remindersEnabled)
        startDetached(this, [](AttendanceStore &store) { return store.prepareNotifications(); });
}
