#include "app/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString serviceName = QStringLiteral("cn.ferrolake.dyx.Attendance");
const QString objectPath = QStringLiteral("/Attendance");

} // namespace

bool SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    // The object is there before the name, so a second start that finds the name can call it at once.
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(objectPath);
    const QDBusMessage show =
        QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("ShowPanel"));
    bus.call(show, QDBus::Block, 3000);
    return false;
}

void SingleInstance::ShowPanel()
{
    emit panelRequested();
}
