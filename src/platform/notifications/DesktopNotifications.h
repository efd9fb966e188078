#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The desktop's notification server, org.freedesktop.Notifications on the session bus. There is no
// permission dialogue on this desktop: a server on the bus means notifications may be shown, none means
// they may not. Every call gives up after a few seconds, so a stuck server holds nothing up.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    // How a call to the server ended; a failure carries a description for the user.
    struct Outcome
    {
        enum class Status { Done, NoServer, Failed };
        Status status = Status::Done;
        QString error;
    };

    // Every notification carries the application's name, its icon (a name in the icon theme) and these
    // hints.
    DesktopNotifications(QString appName, const QString &appIcon, QVariantMap hints, QObject *parent = nullptr);

    // Whether a server is there to show notifications.
    QCoro::Task<Outcome> available();
    // Shows a notification, replacing the one shown before under the same replace key.
    QCoro::Task<Outcome> show(QString replaceKey, QString title, QString body);

private:
    QString m_appName;
    QString m_appIcon;
    QVariantMap m_hints;
    QHash<QString, uint> m_shownIds; // replace key → the server's id of the notification shown last
};
