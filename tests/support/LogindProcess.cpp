/*
 * Runs a private D-Bus daemon and a helper peer on it, and has the peer announce sleep and resume.
 * start() puts the daemon's printed address into the environment before launching the peer, which
 * inherits it; send() waits for the peer's next event, which keeps announcements in order.
 */
#include "LogindProcess.h"

#include <QJsonDocument>
#include <QJsonObject>

LogindProcess::~LogindProcess()
{
    // The peer goes first, while its bus is still up.
    m_peer.stop();
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        if (!m_bus.waitForFinished(5000))
            m_bus.kill();
    }
}

bool LogindProcess::start()
{
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" DYX_PRIVATE_BUS_CONFIG),
                                                QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_bus.waitForReadyRead(10000))
        return false;
    const QByteArray address = m_bus.readLine().trimmed();
    if (address.isEmpty())
        return false;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    return m_peer.start(QStringLiteral(DYX_LOGIND_PEER_PATH), {}).value("event").toString() == "ready";
}

void LogindProcess::send(bool sleeping)
{
    m_peer.write(QJsonDocument(QJsonObject{{"sleep", sleeping}}).toJson(QJsonDocument::Compact));
    m_peer.nextEvent(5000);
}

void LogindProcess::sleepAndResume()
{
    send(true);
    send(false);
}
