/*
 * Settles at start whether this process runs or gives way to one already on the session bus, and
 * publishes the running one's status there. claim() exports the object, tries for the name and, if
 * refused, looks up who holds it. After publishStatusOf(), changes of the store go through
 * setStatus(), which keeps the new text and announces it.
 */
#include "app/SingleInstance.h"

#include "app/StatusLine.h"
#include "app/TrayOwner.h"
#include "store/AttendanceStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>

#include <cstdio>

namespace {

void say(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace

bool SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    // The object is there before the name, so a second start that finds the name can call it at once.
    bus.registerObject(objectPath(), this,
                       QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        busName(), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    // Also reached when the request itself failed, so the holder may be absent here.
    const std::optional<TrayOwner::Owner> owner = TrayOwner::findNow(bus);
    if (!owner || !owner->ours) {
        // Not our program: giving way to it would leave the day without reminders. The name is ours as
        // soon as the other program lets go of it.
        bus.interface()->registerService(busName(), QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
        say(QStringLiteral("另一个程序（进程 %1：%2）占用了 %3，蓝杉杉考勤照常运行\n")
                .arg(owner ? QString::number(owner->pid) : QStringLiteral("?"),
                     owner && !owner->executable.isEmpty() ? owner->executable : QStringLiteral("未知"), busName()));
        return true;
    }
    bus.unregisterObject(objectPath());
    // Addressed to the unique name, so the call reaches the very process that was checked, even if
    // the well-known name changes hands meanwhile.
    const QDBusMessage show =
        QDBusMessage::createMethodCall(owner->uniqueName, objectPath(), busName(), QStringLiteral("ShowPanel"));
    // Blocks for at most 3 seconds; the reply is ignored, so this start gives way even when the
    // call fails.
    bus.call(show, QDBus::Block, 3000);
    say(QStringLiteral("蓝杉杉考勤已在运行（进程 %1），已打开它的面板\n").arg(owner->pid));
    return false;
}

void SingleInstance::publishStatusOf(const AttendanceStore &store)
{
    const auto publish = [this, &store] {
        setStatus(
            QString::fromUtf8(QJsonDocument(StatusLine::describe(store, store.now())).toJson(QJsonDocument::Compact)));
    };
    connect(&store, &AttendanceStore::changed, this, publish);
    // The connection covers later changes only, so the present state is published here.
    publish();
}

void SingleInstance::setStatus(const QString &status)
{
    // A store change that leaves the line the same sends no signal.
    if (status == m_status)
        return;
    m_status = status;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // Interface, changed values, invalidated names: the bus name doubles as the interface name,
    // both being DYX_APPLICATION_ID.
    signal << busName() << QVariantMap{{QStringLiteral("Status"), m_status}} << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void SingleInstance::ShowPanel()
{
    emit panelRequested();
}
