#include "store/AttendanceStore.h"

#include "platform/DetachedTask.h"
#include "platform/NetworkReachability.h"
#include "platform/SecretService.h"
#include "platform/Settings.h"
#include "platform/SleepWatcher.h"
#include "platform/SystemClocks.h"
#include "platform/WebBrowser.h"
#include "reminders/AttendanceNotifications.h"
#include "reminders/PunchReminderLedger.h"
#include "service/AttendanceAPI.h"
#include "service/ServiceHost.h"
#include "store/MenuTitle.h"
#include "store/RefreshRhythm.h"
#include "store/SignInText.h"
#include "websignin/FeishuLoginController.h"
#include "worktime/ChinaCalendar.h"
#include "worktime/DurationTexts.h"
#include "worktime/WorkedTime.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

QTimer *repeatingTimer(int intervalMs, QObject *owner)
{
    auto *timer = new QTimer(owner);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    timer->start();
    return timer;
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
      m_clock(&QDateTime::currentDateTimeUtc),
      m_awakeClock(&SystemClocks::awakeMs),
      m_sinceBootClock(&SystemClocks::sinceBootMs)
{
    const Settings settings = Settings::standard();
    m_username = settings.username();
    m_remindersEnabled = settings.punchRemindersEnabled();
    connect(Settings::events(), &SettingsEvents::writeFailed, this, [this] {
        publish(m_message, QStringLiteral("设置无法保存到文件，本次运行中的更改在退出后会丢失"),
                &AttendanceStore::messageChanged);
    });
    if (!startPolling)
        return;

    // The keychain may wait for the user in its own dialog: the token comes when it answers.
    publish(m_token, std::optional<QString>(), &AttendanceStore::tokenChanged);
    m_tokenUnread = true;
    SecretService::watchForService(this, [this] {
        if (m_tokenUnread)
            startDetached(this,
                          [](AttendanceStore &store) { return store.restoreToken(Keychain::Prompting::Allowed); });
    });
    m_notifications = new AttendanceNotifications(this);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this,
            [this] { startDetached(this, [](AttendanceStore &store) { return store.refresh(); }); });
    m_reminderTimer = repeatingTimer(5'000, this);
    connect(m_reminderTimer, &QTimer::timeout, this, [this] {
        // First, so that a check after a resume never decides on the clocks of before it.
        checkClocks();
        startDetached(this, [](AttendanceStore &store) { return store.checkPunchReminder(); });
    });
    m_ticker = repeatingTimer(int(RefreshRhythm::tickMs), this);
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
    connect(m_titleTimer, &QTimer::timeout, this, &AttendanceStore::changed);
    connect(this, &AttendanceStore::changed, this, &AttendanceStore::scheduleTitleChange);
    startDetached(this, [](AttendanceStore &store) { return store.restoreToken(Keychain::Prompting::Allowed); });
}

AttendanceStore::~AttendanceStore()
{
    if (m_ticker)
        m_ticker->stop();
    if (m_titleTimer)
        m_titleTimer->stop();
    if (m_refreshTimer)
        m_refreshTimer->stop();
    if (m_dayTurnTimer)
        m_dayTurnTimer->stop();
    if (m_reminderTimer)
        m_reminderTimer->stop();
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

void AttendanceStore::applyStoredToken(const Keychain::Reading &reading)
{
    m_tokenUnread = reading.outcome == Keychain::Reading::Outcome::Unavailable;
    if (m_tokenUnread) {
        m_keychainDeclined = m_keychainDeclined || reading.failure == Keychain::Failure::Declined;
        // The quiet reads after a "no" find the item held back: that is still the user's "no".
        const Keychain::Failure failure = m_keychainDeclined && reading.failure == Keychain::Failure::Locked
                                              ? Keychain::Failure::Declined
                                              : reading.failure;
        // Said while the keychain may be waiting for the user in a dialog of its own.
        const bool readsAgain = m_ticker && !m_keychainDeclined;
        publish(m_message,
                QStringLiteral("未能读取保存的登录（%1）%2")
                    .arg(Keychain::describe(failure), readsAgain ? QStringLiteral("，稍后自动重试") : QString()),
                &AttendanceStore::messageChanged);
        return;
    }
    publish(m_message, QString(), &AttendanceStore::messageChanged);
    if (reading.isFound())
        publish(m_token, reading.token(), &AttendanceStore::tokenChanged);
}

QCoro::Task<> AttendanceStore::restoreToken(Keychain::Prompting prompting)
{
    const quint64 signInChanges = m_signInChanges;
    const QPointer<AttendanceStore> self(this);
    m_isRestoringToken = true;
    const Keychain::Reading reading =
        co_await Keychain::read(Keychain::tokenService, Keychain::tokenAccount, prompting);
    if (self)
        m_isRestoringToken = false;
    // A sign-in or sign-out while the keychain was asked is newer than what it held; an earlier read
    // may have answered already.
    if (!self || signInChanges != m_signInChanges || !m_tokenUnread)
        co_return;
    const bool fetches = reading.isFound() && claimFetchForNewToken();
    applyStoredToken(reading);
    if (fetches)
        co_await fetchToday();
}

// Started at once, not from the event loop, so that keychain operations queue in the order the user
// acted: a sign-out's delete always follows the save of the sign-in before it.
QCoro::Task<> AttendanceStore::saveToken(QString token)
{
    const QPointer<AttendanceStore> self(this);
    const Keychain::Change saved = co_await Keychain::save(token, Keychain::tokenService, Keychain::tokenAccount);
    // After a sign-out meanwhile, the sign-out's own delete (queued behind this save) removes the item.
    if (!self || saved.ok() || m_token != token)
        co_return;
    publish(m_message,
            QStringLiteral("登录未能保存到钥匙串（%1），下次启动需重新登录").arg(Keychain::describe(*saved.failure)),
            &AttendanceStore::messageChanged);
}

QCoro::Task<> AttendanceStore::deleteToken(std::optional<QString> token, bool refused)
{
    const quint64 signInChanges = m_signInChanges;
    const QPointer<AttendanceStore> self(this);
    // Built before the co_await: g++ 12 destroys a temporary of a conditional inside one twice.
    const std::optional<QString> onlyHolding = refused ? token : std::nullopt;
    const Keychain::Change deleted =
        co_await Keychain::deleteItem(Keychain::tokenService, Keychain::tokenAccount, onlyHolding);
    // A refused token is no sign-in to go back to; the service's own text stays in the message line.
    if (!self || deleted.ok() || refused || !token || signInChanges != m_signInChanges)
        co_return;
    const Keychain::Failure failure = *deleted.failure;
    if (failure == Keychain::Failure::NoService) {
        publish(m_message,
                QStringLiteral("已退出登录，但钥匙串中的登录未能删除（%1）").arg(Keychain::describe(failure)),
                &AttendanceStore::messageChanged);
        co_return;
    }
    // The keychain still holds the token and would sign the user in at the next start: show that.
    setSignedInToken(token);
    co_await refresh();
    if (!self || m_token != token)
        co_return;
    publish(m_message, QStringLiteral("未能退出登录：%1，请稍后再试").arg(Keychain::describe(failure)),
            &AttendanceStore::messageChanged);
}

void AttendanceStore::setSignedInToken(std::optional<QString> token)
{
    ++m_signInChanges;
    m_tokenUnread = false;
    publish(m_token, std::move(token), &AttendanceStore::tokenChanged);
}

bool AttendanceStore::saveServiceHost(const QString &host)
{
    return ::saveServiceHost(host);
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

QCoro::Task<> AttendanceStore::openWebsite()
{
    if (!hasServiceHost()) {
        publish(m_message, noServiceHostText(), &AttendanceStore::messageChanged);
        co_return;
    }
    const QUrl url = webURL();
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
    publish(m_isBusy, true, &AttendanceStore::isBusyChanged);
    return true;
}

QCoro::Task<> AttendanceStore::fetchToday()
{
    // Signed out since the sign-in it was to follow.
    if (!m_token) {
        publish(m_isBusy, false, &AttendanceStore::isBusyChanged);
        co_return;
    }
    publish(m_isBusy, true, &AttendanceStore::isBusyChanged);
    publish(m_message, QString(), &AttendanceStore::messageChanged);
    m_lastFetchStart = sinceBootMs();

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

    const bool inTransit = !result.ok() && result.error().kind == ServiceError::Kind::Transport;
    m_transportFailures = inTransit ? m_transportFailures + 1 : 0;
    if (result.ok()) {
        applyAttendance(result.value(), date);
        m_lastRefresh = sinceBootMs();
    } else {
        const QString description = result.error().description;
        if (meansSignedOut(description))
            signOut(true);
        publish(m_message, description, &AttendanceStore::messageChanged);
        // The network may be coming back (after a resume, say): try again soon, then at the ticker's pace.
        if (const std::optional<qint64> retry = RefreshRhythm::retryDelayMs(m_transportFailures))
            scheduleRefresh(*retry);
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
    setSignedInToken(result.value().token);
    publish(m_userName, result.value().user.name, &AttendanceStore::userNameChanged);
    publish(m_password, QString(), &AttendanceStore::passwordChanged);
    // The field may have been edited while waiting; what is remembered is its text now.
    Settings::standard().setUsername(SignInText::trimmedOfWhiteSpace(m_username));
    [[maybe_unused]] const QCoro::Task<> saving = saveToken(*m_token);
    // Still busy: a signed-in title with no record yet would read "no data" until the fetch begins.
    co_await fetchToday();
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
        [self](const QString &failure) {
            if (!self)
                return;
            self->closeFeishuLogin();
            self->publish(self->m_message, failure, &AttendanceStore::messageChanged);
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
    const bool fetches = claimFetchForNewToken();
    setSignedInToken(token);
    publish(m_password, QString(), &AttendanceStore::passwordChanged);
    [[maybe_unused]] const QCoro::Task<> saving = saveToken(token);
    if (fetches)
        startDetached(this, [](AttendanceStore &store) { return store.fetchToday(); });
}

void AttendanceStore::logout()
{
    signOut(false);
}

void AttendanceStore::signOut(bool refused)
{
    closeFeishuLogin();
    const std::optional<QString> token = m_token;
    setSignedInToken(std::nullopt);
    publish(m_day, std::optional<AttendanceDay>(), &AttendanceStore::dayChanged);
    publish(m_userName, QString(), &AttendanceStore::userNameChanged);
    m_reminderUserId.clear();
    publish(m_message, QString(), &AttendanceStore::messageChanged);
    clearPassingNotice();
    m_lastRefresh.reset();
    m_transportFailures = 0;
    if (m_writesKeychain) {
        [[maybe_unused]] const QCoro::Task<> deleting = deleteToken(token, refused);
    }
}
