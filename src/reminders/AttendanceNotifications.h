#pragma once

#include "service/Result.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

struct NotificationError
{
    QString description;
};

// Posts the punch-out reminders and the test notification to the desktop's notification server
// (org.freedesktop.Notifications on the session bus). There is no permission dialogue on this desktop:
// a server on the bus means permission granted, none means permission missing.
class AttendanceNotifications : public QObject
{
    Q_OBJECT

public:
    explicit AttendanceNotifications(QObject *parent = nullptr);

    // Whether notifications can be shown.
    QCoro::Task<Result<bool, NotificationError>> authorize();
    // Shows the reminder for `target` minutes, or the test notification without one. False when
    // notifications cannot be shown. Posting an identifier again replaces its earlier notification.
    QCoro::Task<Result<bool, NotificationError>> send(std::optional<int> target, QString identifier);

    static QString reminderTitle(int target);

private:
    QHash<QString, uint> m_shownIds; // identifier → the server's notification id
};
