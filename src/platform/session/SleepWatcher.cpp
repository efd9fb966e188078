#include "platform/session/SleepWatcher.h"

#include "platform/session/LoginNames.h"

#include <QDBusConnection>

SleepWatcher::SleepWatcher(QObject *parent) : QObject(parent)
{
    // A match rule only: nothing is asked of logind, so a missing or slow one never holds anything up.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(LoginNames::service, LoginNames::path, LoginNames::managerInterface, LoginNames::prepareForSleep, this,
                SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        emit resumed();
}
