#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "platform/UserDefaults.h"
#include "reminders/AttendanceNotifications.h"
#include "reminders/PunchReminderLedger.h"
#include "service/AttendanceAPI.h"
#include "service/Keychain.h"
#include "service/ServiceHost.h"
#include "store/MenuTitle.h"
#include "store/SignInText.h"
#include "websignin/FeishuLoginController.h"
#include "worktime/ChinaCalendar.h"
#include "worktime/DurationTexts.h"
#include "worktime/WorkedTime.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QTimer>

namespace {

const QString usernameKey = QStringLiteral("dyx.menubar.username");

QTimer *repeatingTimer(int intervalMs, QObject *owner)
{
    auto *timer = new QTimer(owner);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    timer->start();
    return timer;
}

// Long enough ago that every elapsed-time test passes after start-up and after a sign-out.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// The service's ways of saying that the token is no longer accepted.
bool meansSignedOut(const QString &description)
{
    return description.contains(QStringLiteral("请先登录")) || description.contains(QStringLiteral("登录已过期")) ||
           description.contains(QStringLiteral("登录令牌无效"));
}

} // namespace

AttendanceStore::AttendanceStore(bool startPolling, std::optional<QString> initialToken, QObject *parent)
    : QObject(parent),
      m_token(std::move(initialToken)),
      m_api(new AttendanceAPI(this)),
      m_lastRefresh(distantPast()),
      m_clock(&QDateTime::currentDateTimeUtc)
{
    const UserDefaults defaults = UserDefaults::standard();
    m_username = defaults.value(usernameKey).toString();
    const QVariant enabled = defaults.value(punchRemindersEnabledKey);
    m_remindersEnabled = enabled.typeId() == QMetaType::Bool ? enabled.toBool() : true;
    if (!startPolling)
        return;

    // Before any timer: a locked keychain waits for the user in its own dialog, with events flowing.
    publish(m_token, Keychain::read(Keychain::tokenService, Keychain::tokenAccount), &AttendanceStore::tokenChanged);
    m_notifications = new AttendanceNotifications(this);
    m_reminderTimer = repeatingTimer(5'000, this);
    connect(m_reminderTimer, &QTimer::timeout, this,
            [this] { startDetached(this, [](AttendanceStore &store) { return store.checkPunchReminder(); }); });
    m_ticker = repeatingTimer(60'000, this);
    connect(m_ticker, &QTimer::timeout, this, &AttendanceStore::tick);
    if (m_token)
        startDetached(this, [](AttendanceStore &store) { return store.refresh(); });
}

AttendanceStore::~AttendanceStore()
{
    if (m_ticker)
        m_ticker->stop();
    if (m_reminderTimer)
        m_reminderTimer->stop();
}

void AttendanceStore::tick()
{
    emit changed(); // time-dependent texts such as the title are read again
    if (!m_token || m_isBusy || m_lastRefresh.msecsTo(now()) < 60'000)
        return;
    startDetached(this, [](AttendanceStore &store) { return store.refresh(); });
}

void AttendanceStore::setUsername(const QString &username)
{
    publish(m_username, username, &AttendanceStore::usernameChanged);
}

void AttendanceStore::setPassword(const QString &password)
{
    publish(m_password, password, &AttendanceStore::passwordChanged);
}

std::optional<double> AttendanceStore::workedMinutes(const QDateTime &now) const
{
    return WorkTime::workedMinutes(m_day, now);
}

std::optional<QDateTime> AttendanceStore::departureDate(double target, const QDateTime &now) const
{
    return WorkTime::departureDate(m_day, target, now);
}

QString AttendanceStore::elapsedText(const QDateTime &now) const
{
    return WorkTime::elapsedText(m_day, now);
}

QString AttendanceStore::countdownText(double target, const QDateTime &now) const
{
    return WorkTime::countdownText(m_day, target, now);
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
    if (!::saveServiceHost(host))
        return false;
    m_api->setBaseURL(apiBaseURL());
    return true;
}

void AttendanceStore::recoverFromFailure()
{
    m_isNotifying = false;
    publish(m_isBusy, false, &AttendanceStore::isBusyChanged);
    publish(m_message, QStringLiteral("发生意外错误，请稍后重试"), &AttendanceStore::messageChanged);
}

void AttendanceStore::setServiceTimeout(std::chrono::milliseconds timeout)
{
    m_api->setTimeout(timeout);
}

void AttendanceStore::openWebsite() const
{
    QDesktopServices::openUrl(webURL());
}

void AttendanceStore::quit() const
{
    QCoreApplication::quit();
}

QCoro::Task<> AttendanceStore::refresh()
{
    if (!m_token || m_isBusy)
        co_return;
    publish(m_isBusy, true, &AttendanceStore::isBusyChanged);
    publish(m_message, QString(), &AttendanceStore::messageChanged);

    const QString date = dayFormatter().string(now());
    const std::optional<QString> token = m_token;
    const QPointer<AttendanceStore> self(this);
    const Result<AttendanceResponse> result = co_await m_api->attendance(*token, date);
    if (!self)
        co_return;
    // Signed out, or in anew, while the answer was on its way: it belongs to nobody now.
    if (m_token != token) {
        publish(m_isBusy, false, &AttendanceStore::isBusyChanged);
        co_return;
    }

    if (result.ok()) {
        applyAttendance(result.value(), date);
        m_lastRefresh = now();
    } else {
        const QString description = result.error().description;
        if (meansSignedOut(description))
            logout();
        publish(m_message, description, &AttendanceStore::messageChanged);
    }
    publish(m_isBusy, false, &AttendanceStore::isBusyChanged);
    // Never right after a failed fetch: a reminder must rest on a fresh record.
    if (m_message.isEmpty())
        co_await checkPunchReminder();
}

void AttendanceStore::applyAttendance(const AttendanceResponse &response, const QString &date)
{
    const QList<Employee> &employees = response.board.employeeList;
    const Employee *employee = employees.isEmpty() ? nullptr : &employees.first();

    std::optional<AttendanceDay> today;
    if (employee) {
        const auto found = std::find_if(employee->days.cbegin(), employee->days.cend(),
                                        [&date](const AttendanceDay &day) { return day.date == date; });
        if (found != employee->days.cend())
            today = *found;
    }
    publish(m_day, today, &AttendanceStore::dayChanged);
    if (employee && employee->name)
        publish(m_userName, *employee->name, &AttendanceStore::userNameChanged);
    m_reminderUserId = employee ? employee->userId.value_or(QString()) : QString();
    if (m_notifications && m_remindersEnabled)
        startDetached(this, [](AttendanceStore &store) { return store.prepareNotifications(); });
}

bool AttendanceStore::canLogin() const
{
    return !SignInText::trimmedOfWhiteSpaceAndLineBreaks(m_username).isEmpty() && !m_password.isEmpty() && !m_isBusy;
}

QCoro::Task<> AttendanceStore::login()
{
    if (!canLogin())
        co_return;
    publish(m_isBusy, true, &AttendanceStore::isBusyChanged);
    publish(m_message, QString(), &AttendanceStore::messageChanged);

    const QPointer<AttendanceStore> self(this);
    const Result<LoginResult> result = co_await m_api->login(SignInText::trimmedOfWhiteSpace(m_username), m_password);
    if (!self)
        co_return;
    if (!result.ok()) {
        publish(m_message, result.error().description, &AttendanceStore::messageChanged);
        publish(m_isBusy, false, &AttendanceStore::isBusyChanged);
        co_return;
    }
    publish(m_token, std::optional(result.value().token), &AttendanceStore::tokenChanged);
    publish(m_userName, result.value().user.name, &AttendanceStore::userNameChanged);
    publish(m_password, QString(), &AttendanceStore::passwordChanged);
    // The field may have been edited while waiting; what is remembered is its text now.
    UserDefaults::standard().setValue(usernameKey, SignInText::trimmedOfWhiteSpace(m_username));
    Keychain::save(*m_token, Keychain::tokenService, Keychain::tokenAccount);
    publish(m_isBusy, false, &AttendanceStore::isBusyChanged);
    co_await refresh();
}

void AttendanceStore::loginWithFeishu()
{
    publish(m_message, QString(), &AttendanceStore::messageChanged);
    closeFeishuLogin();
    const QPointer<AttendanceStore> self(this);
    m_feishuLogin = new FeishuLoginController(
        [self](const QString &token) {
            if (!self)
                return;
            self->closeFeishuLogin();
            self->acceptFeishuToken(token);
        },
        [self] {
            if (self)
                self->closeFeishuLogin();
        },
        this);
    m_feishuLogin->show();
}

void AttendanceStore::closeFeishuLogin()
{
    if (!m_feishuLogin)
        return;
    m_feishuLogin->close(); // silent: no callback reaches the store
    // Later, since this may run inside one of the controller's own callbacks.
    std::exchange(m_feishuLogin, nullptr)->deleteLater();
}

void AttendanceStore::acceptFeishuToken(const QString &token)
{
    publish(m_token, std::optional(token), &AttendanceStore::tokenChanged);
    publish(m_password, QString(), &AttendanceStore::passwordChanged);
    Keychain::save(token, Keychain::tokenService, Keychain::tokenAccount);
    startDetached(this, [](AttendanceStore &store) { return store.refresh(); });
}

void AttendanceStore::logout()
{
    closeFeishuLogin();
    Keychain::deleteItem(Keychain::tokenService, Keychain::tokenAccount);
    publish(m_token, std::optional<QString>(), &AttendanceStore::tokenChanged);
    publish(m_day, std::optional<AttendanceDay>(), &AttendanceStore::dayChanged);
    publish(m_userName, QString(), &AttendanceStore::userNameChanged);
    m_reminderUserId.clear();
    publish(m_message, QString(), &AttendanceStore::messageChanged);
    m_lastRefresh = distantPast();
}
