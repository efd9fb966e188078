#pragma once

#include "platform/Result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class DesktopNotifications;

struct NotificationError
{
    QString description;
};

// What the attendance program tells the employee through the desktop's notifications: the punch-out
// reminders and the test notification. Each answer is whether notifications can be shown (false: no
// notification server, which is what missing permission looks like here) or why the server failed.
class AttendanceNotifications : public QObject
{
    Q_OBJECT

public:
    explicit AttendanceNotifications(QObject *parent = nullptr);

    // Whether notifications can be shown.
    QCoro::Task<Result<bool, NotificationError>> authorize();
    // Shows the reminder for `target` minutes; posting a key again replaces its earlier reminder.
    QCoro::Task<Result<bool, NotificationError>> sendReminder(int target, QString key);
    // Shows the test notification, replacing the previous one.
    QCoro::Task<Result<bool, NotificationError>> sendTest();

    static QString reminderTitle(int target);

private:
    DesktopNotifications *m_desktop;
};
