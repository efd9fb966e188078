#include "platform/session/SleepWatcher.h"

#include <QDBusConnection>

SleepWatcher::SleepWatcher(QObject *parent) : QObject(parent)
{
    // A match rule only: nothing is asked of logind, so a missing or slow one never holds anything up.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        emit resumed();
}
