#pragma once

#include "platform/settings/Settings.h"
#include "reminders/PunchReminderDecision.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AttendanceNotifications;
class QTimer;

// The punch-out reminder's rhythm: a check every 5 seconds, held while the panel is open, and the
// memory of a record whose reminder could not be shown, so that it is not fetched again for it.
class ReminderScheduler : public QObject
{
public:
    // What a check knows of the store at its moment; `record` is when that record was fetched.
    struct Situation
    {
        PunchReminder::Inputs inputs; // all but the ledger and the undelivered mark, filled in here
        std::optional<qint64> record;
    };
    struct Outcome
    {
        enum class Kind { Nothing, FetchFirst, Shown, NotShown, Failed };
        Kind kind = Kind::Nothing;
        QString failure; // with Failed
    };

    // `due` runs on every beat of the timer; the ledger is kept in `settings`.
    ReminderScheduler(AttendanceNotifications &notifications, Settings settings, std::function<void()> due,
                      QObject *parent);
    ~ReminderScheduler() override;

    // While the panel is open no reminder pops up over it: a due reminder waits until it closes.
    void hold(bool held) { m_held = held; }
    bool isHeld() const { return m_held; }
    // After a check that ended by an unexpected failure.
    void recover() { m_isNotifying = false; }
    // Decides, and posts the reminder that is due.
    QCoro::Task<Outcome> check(Situation situation);

private:
    AttendanceNotifications &m_notifications;
    Settings m_settings;
    QTimer *m_timer;
    std::optional<qint64> m_undeliveredRecord;
    bool m_isNotifying = false;
    bool m_held = false;
};
