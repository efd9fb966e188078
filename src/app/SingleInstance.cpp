/*
 * Lets one process per session bus own the name and show its state there. claim comes first and
 * decides whether this process goes on; publishStatusOf then ties the Status property to the
 * store, sending a signal when the text differs. A call to ShowPanel from a later start comes out
 * as panelRequested.
 */
#include "app/SingleInstance.h"

#include "app/StatusLine.h"
#include "store/AttendanceStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>

bool SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    // The object is there before the name, so a second start that finds the name can call it at once.
    bus.registerObject(objectPath(), this,
                       QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties);
    // Without queueing, a second start gets its refusal at once and can't inherit the name later.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        busName(), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(objectPath());
    const QDBusMessage show =
        QDBusMessage::createMethodCall(busName(), objectPath(), busName(), QStringLiteral("ShowPanel"));
    // Waits up to three seconds, as the caller ends after false; the answer doesn't change the
    // result.
    bus.call(show, QDBus::Block, 3000);
    return false;
}

void SingleInstance::publishStatusOf(const AttendanceStore &store)
{
    const auto publish = [this, &store] {
        setStatus(
            QString::fromUtf8(QJsonDocument(StatusLine::describe(store, store.now())).toJson(QJsonDocument::Compact)));
    };
    connect(&store, &AttendanceStore::changed, this, publish);
    publish();
}

void SingleInstance::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    // Stored before the signal goes out, so a reader that asks again on hearing it gets the new
    // text.
    m_status = status;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << busName() << QVariantMap{{QStringLiteral("Status"), m_status}} << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void SingleInstance::ShowPanel()
{
    emit panelRequested();
}
