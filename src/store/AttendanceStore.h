#pragma once

#include "service/AttendanceDay.h"
#include "service/Keychain.h"
#include "service/ServiceRecords.h"
#include "store/ClockStep.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AttendanceAPI;
class AttendanceNotifications;
class FeishuLoginController;
class QTimer;

// The one object that holds the application's state: the sign-in, today's record, the form fields and
// the reminder switch. Views read its properties, listen to their signals and call its actions; every
// assignment to a property is announced, followed by the general changed().
class AttendanceStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> token READ token NOTIFY tokenChanged)
    Q_PROPERTY(std::optional<AttendanceDay> day READ day NOTIFY dayChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userNameChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool remindersEnabled READ remindersEnabled NOTIFY remindersEnabledChanged)
    Q_PROPERTY(QString reminderMessage READ reminderMessage NOTIFY reminderMessageChanged)

public:
    using Clock = std::function<QDateTime()>;
    using ElapsedClock = std::function<qint64()>; // milliseconds from an arbitrary start

    // With polling, the token comes from the keychain (replacing initialToken) as soon as it answers, and
    // again when a keychain service appears later; today's record is fetched once the token is there and
    // then about every two minutes, and reminders are checked every 5 seconds.
    explicit AttendanceStore(bool startPolling = true, std::optional<QString> initialToken = std::nullopt,
                             QObject *parent = nullptr);
    ~AttendanceStore() override;

    const std::optional<QString> &token() const { return m_token; }
    const std::optional<AttendanceDay> &day() const { return m_day; }
    const QString &userName() const { return m_userName; }
    bool isBusy() const { return m_isBusy; }
    const QString &message() const { return m_message; }
    const QString &username() const { return m_username; }
    void setUsername(const QString &username);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    bool remindersEnabled() const { return m_remindersEnabled; }
    const QString &reminderMessage() const { return m_reminderMessage; }

    // The source of "now"; the current UTC time unless a test pins it. Until setElapsedClocks() gives
    // others, intervals are then measured on this clock too: a wall clock that never jumps.
    void setClock(Clock clock);
    // The clocks intervals are measured on: one that stands still while the computer sleeps, and one
    // that runs on (by default the computer's own).
    void setElapsedClocks(ElapsedClock awake, ElapsedClock sinceBoot);
    QDateTime now() const { return m_clock(); }

    // Work time of today's record at an instant (see worktime/).
    std::optional<double> workedMinutes(const QDateTime &now) const;
    QString elapsedText(const QDateTime &now) const;
    QString departureText(double target, const QDateTime &now) const;

    // The tray's title now; re-read it on every changed(), which with polling also comes as the worked
    // minute turns.
    QString menuTitle() const;

    // Takes what the keychain holds: the token, or a message saying why it could not be read.
    void applyStoredToken(const Keychain::Reading &reading);
    // For a reader beside the tray program: signing out then changes nothing in the keychain.
    void leaveKeychainAlone() { m_writesKeychain = false; }

    // Fetches today's record; does nothing while signed out or busy. Never fails: errors end in message().
    QCoro::Task<> refresh();

    // Saves the service host the user entered when none was configured, and uses it from now on;
    // false, and nothing changed, for a text that is not a host.
    bool saveServiceHost(const QString &host);

    // Whether the password sign-in can start: an account, a password, and nothing in flight.
    bool canLogin() const;
    // Password sign-in with the form's fields, then a refresh.
    QCoro::Task<> login();
    // Opens the website's sign-in window; its token signs the user in.
    void loginWithFeishu();
    void logout();
    void togglePunchReminders();
    QCoro::Task<> testPunchNotification();
    // Posts the punch-out reminder that is due, if any; run every 5 seconds and after each refresh.
    QCoro::Task<> checkPunchReminder();
    // While the panel is open no reminder pops up over it: a due reminder waits until it closes.
    void holdReminders(bool held) { m_remindersHeld = held; }

    // After a task of the store ended by an unexpected failure: leaves the busy states and says so in
    // the message line, so that refreshes, reminders and sign-ins go on.
    void recoverFromFailure();
    // Each service call ends within this time (60 s in the product; tests shorten it).
    void setServiceTimeout(std::chrono::milliseconds timeout);

    // Opens the attendance website in the default browser; says so in the reminder line when there is
    // none to open it.
    QCoro::Task<> openWebsite();
    // Ends the application normally.
    void quit() const;

signals:
    void tokenChanged();
    void dayChanged();
    void userNameChanged();
    void isBusyChanged();
    void messageChanged();
    void usernameChanged();
    void passwordChanged();
    void remindersEnabledChanged();
    void reminderMessageChanged();
    void changed();
    // After a resume, a wall clock that was set, or the day's turn: whatever was timed from the wall
    // clock is timed again.
    void clockJumped();

private slots:
    void tick();
    // Compares the clocks with their last reading: after a resume, a step of the wall clock or the day's
    // turn, the title is recomputed and today's record fetched at once.
    void checkClocks();
    void catchUpWithClock();

private:
    // Arms the title's timer for the next turn of the title with the clock, or stops it when none is due.
    void scheduleTitleChange();
    void scheduleDayTurn();
    // Starts a fetch of the store's own after `delayMs`, spaced from the previous fetch; an earlier one
    // already scheduled stands.
    void scheduleRefresh(qint64 delayMs);
    ClockReading readClocks() const;
    qint64 sinceBootMs() const { return m_sinceBootClock(); }
    // How long ago the last successful refresh completed; absent before the first and after a sign-out.
    std::optional<qint64> recordAgeMs() const;
    QCoro::Task<> prepareNotifications();
    // A line that says what just happened, not how things are: it goes again after a few seconds or with
    // the next sign-out, unless something else took its place.
    void showPassingNotice(const QString &text);
    void clearPassingNotice();
    QCoro::Task<> restoreToken(Keychain::Prompting prompting);
    QCoro::Task<> saveToken(QString token);
    QCoro::Task<> deleteToken(std::optional<QString> token, bool refused);
    // Signs out; a token the service refused is removed from the keychain only if it is still the one there.
    void signOut(bool refused);
    void setSignedInToken(std::optional<QString> token);
    void acceptFeishuToken(const QString &token);
    void closeFeishuLogin();
    // Assigns an observable property and announces it.
    template <typename T>
    void publish(T &property, T value, void (AttendanceStore::*notify)())
    {
        property = std::move(value);
        emit(this->*notify)();
        emit changed();
    }
    void applyAttendance(const AttendanceResponse &response, const QString &date);
    // Fetches today's record, busy from its start, or from the sign-in that it follows, to its end.
    QCoro::Task<> fetchToday();
    // For a token about to show: busy from now on, so that the title goes from signed out straight to
    // syncing; false, and nothing changed, when a fetch or a sign-in is under way already.
    bool claimFetchForNewToken();

    std::optional<QString> m_token;
    std::optional<AttendanceDay> m_day;
    QString m_userName;
    bool m_isBusy = false;
    QString m_message;
    QString m_username;
    QString m_password;
    bool m_remindersEnabled = true;
    QString m_reminderMessage;
    AttendanceAPI *m_api; // a child, so calls in flight are aborted only after this store is gone
    QTimer *m_ticker = nullptr;
    QTimer *m_titleTimer = nullptr;                 // only while polling
    FeishuLoginController *m_feishuLogin = nullptr; // the open web sign-in
    std::optional<qint64> m_lastRefresh;            // on the since-boot clock
    std::optional<qint64> m_lastFetchStart;         // on the since-boot clock
    int m_transportFailures = 0;                    // fetches in a row that failed in transit
    QTimer *m_refreshTimer = nullptr;               // a fetch of the store's own (retry, resume, network, new day)
    QTimer *m_dayTurnTimer = nullptr;               // Shanghai midnight
    ClockReading m_lastClockReading;
    QString m_lastCheckedDay;
    QTimer *m_reminderTimer = nullptr;
    AttendanceNotifications *m_notifications = nullptr; // only while polling
    QString m_reminderUserId;
    // The fetch whose due reminder could not be shown: it is not fetched again for it.
    std::optional<qint64> m_undeliveredRecord;
    bool m_isNotifying = false;
    bool m_remindersHeld = false;
    QString m_passingNotice;
    QTimer *m_passingNoticeTimer = nullptr; // made with the first passing notice
    Clock m_clock;
    ElapsedClock m_awakeClock;
    ElapsedClock m_sinceBootClock;
    bool m_hasElapsedClocks = false; // given apart from the wall clock
    bool m_writesKeychain = true;
    bool m_tokenUnread = false;      // the keychain has not answered yet, or could not be read
    bool m_keychainDeclined = false; // the user said no in a dialog of the keychain while it was read
    bool m_isRestoringToken = false;
    quint64 m_signInChanges = 0; // counts sign-ins and sign-outs, so late keychain answers know their place
};
