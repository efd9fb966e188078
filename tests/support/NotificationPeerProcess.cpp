/*
 * Gathers the peer's notify events in one list, which takeNotifications() empties and
 * waitForNotifications() just counts.
 */
#include "NotificationPeerProcess.h"

#include <QtTest>

NotificationPeerProcess::NotificationPeerProcess(Mode mode)
{
    const QStringList arguments = mode == Mode::Failing ? QStringList{"--fail"} : QStringList{};
    if (m_process.start(QStringLiteral(DYX_NOTIFICATION_PEER_PATH), arguments).value("event") != QLatin1String("ready"))
        qFatal("dyx-notification-peer did not start");
}

void NotificationPeerProcess::collect(int timeoutMs)
{
    // Only the first read may wait for timeoutMs; the later ones take what is already there, so
    // the loop ends once no event is left.
    for (QJsonObject event = m_process.nextEvent(timeoutMs); !event.isEmpty(); event = m_process.nextEvent(0)) {
        if (event.value("event") == QLatin1String("notify"))
            m_notifications.append(event);
    }
}

QList<QJsonObject> NotificationPeerProcess::takeNotifications(int waitMs)
{
    collect(waitMs);
    return std::exchange(m_notifications, {});
}

bool NotificationPeerProcess::waitForNotifications(int count, int timeoutMs)
{
    return QTest::qWaitFor(
        [this, count] {
            // Reads without waiting, since qWaitFor serves the event loop between two checks.
            collect(0);
            return m_notifications.size() >= count;
        },
        timeoutMs);
}
