#pragma once

#include "platform/secrets/Keychain.h"
#include "service/AttendanceDay.h"
#include "service/ServiceRecords.h"
#include "store/ClockStep.h"
#include "store/TokenKeeper.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AttendanceAPI;
class AttendanceNotifications;
class DayFetcher;
class FeishuLoginController;
class QTimer;
class ReminderScheduler;

// The one object that holds the application's state: the sign-in, today's record, the form fields and
// the reminder switch. Views read its properties, call its actions and re-read what they show on
// changed(): every assignment marks the store changed, and one changed() goes out per turn of the event
// loop however many properties that turn assigned.
class AttendanceStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> token READ token NOTIFY changed)
    Q_PROPERTY(std::optional<AttendanceDay> day READ day NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool remindersEnabled READ remindersEnabled NOTIFY changed)
    Q_PROPERTY(QString reminderMessage READ reminderMessage NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;
    using ElapsedClock = std::function<qint64()>; // milliseconds from an arbitrary start

    // With polling, the token comes from the keychain (replacing initialToken) as soon as it answers, and
    // again when a keychain service appears later; today's record is fetched once the token is there and
    // then about every two minutes, and reminders are checked every 5 seconds.
    explicit AttendanceStore(bool startPolling = true, std::optional<QString> initialToken = std::nullopt,
                             QObject *parent = nullptr);
    // The first keeps a keychain of its own; the second shares its owner's, whose reads and changes of it
    // then take turns with the store's.
    AttendanceStore(Keychain keychain, bool startPolling, std::optional<QString> initialToken = std::nullopt,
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
    void leaveKeychainAlone();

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
    void holdReminders(bool held);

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
    // At once with each assignment, unlike changed(): the panel says each message aloud.
    void messageChanged();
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
    void startPolling();
    // Arms the title's timer for the next turn of the title with the clock, or stops it when none is due.
    void scheduleTitleChange();
    void scheduleDayTurn();
    // Starts a fetch of the store's own after `delayMs`, spaced from the previous fetch; an earlier one
    // already scheduled stands.
    void scheduleRefresh(qint64 delayMs);
    ClockReading readClocks() const;
    QCoro::Task<> prepareNotifications();
    // A line that says what just happened, not how things are: it goes again after a few seconds or with
    // the next sign-out, unless something else took its place.
    void showPassingNotice(const QString &text);
    void clearPassingNotice();
    // Runs what the token keeper says an event calls for.
    void follow(const TokenKeeping::Step &step);
    QCoro::Task<> restoreToken(Keychain::Prompting prompting);
    QCoro::Task<> saveToken(QString token);
    QCoro::Task<> deleteToken(std::optional<QString> token, bool refused);
    // Signs out; a token the service refused is removed from the keychain only if it is still the one there.
    void signOut(bool refused);
    void setSignedInToken(std::optional<QString> token);
    void acceptFeishuToken(const QString &token);
    void closeFeishuLogin();
    // Assigns an observable property and marks the store changed.
    template <typename T>
    void publish(T &property, T value)
    {
        property = std::move(value);
        markChanged();
    }
    void publishMessage(QString message);
    // Queues the one changed() of this turn of the event loop, unless it is queued already.
    void markChanged();
    void announceChange();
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
    bool m_changePending = false;
    AttendanceAPI *m_api; // a child, so calls in flight are aborted only after this store is gone
    TokenKeeper *m_keeper;
    DayFetcher *m_fetcher;
    QTimer *m_ticker = nullptr;
    QTimer *m_titleTimer = nullptr;                 // only while polling
    FeishuLoginController *m_feishuLogin = nullptr; // the open web sign-in
    QTimer *m_dayTurnTimer = nullptr;               // Shanghai midnight
    ClockReading m_lastClockReading;
    QString m_lastCheckedDay;
    AttendanceNotifications *m_notifications = nullptr; // only while polling
    ReminderScheduler *m_reminders = nullptr;           // only while polling
    QString m_reminderUserId;
    QString m_passingNotice;
    QTimer *m_passingNoticeTimer = nullptr; // made with the first passing notice
    Clock m_clock;
    ElapsedClock m_awakeClock;
    bool m_hasElapsedClocks = false; // given apart from the wall clock
};
