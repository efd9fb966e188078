/*
 * Publishes a status item and its menu on the session bus and keeps it registered with the watcher
 * service. Publishing exports both objects, claims a service name and sends the registration; when
 * the watcher's name gets a new owner, the registration is sent again. The outcome arrives later
 * through registrationSettled, which also reports the watcher's loss. The setters store the new
 * value before they signal the change.
 */
#include "platform/StatusNotifierItem.h"

#include "platform/DBusMenu.h"
#include "platform/StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
constexpr int callTimeoutMs = 3000;

} // namespace

StatusNotifierItem::StatusNotifierItem(QString id, QObject *parent)
    : QObject(parent),
      m_id(std::move(id)),
      m_adaptor(new StatusNotifierItemAdaptor(this)),
      m_menu(new DBusMenu(this)),
      m_watcherWatcher(watcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange)
{
    StatusNotifierItemAdaptor::registerTypes();
    connect(&m_watcherWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                // A registration lives in the watcher that took it, so any change of owner voids
                // it. An empty new owner means no watcher is left to register with.
                m_registered = false;
                if (newOwner.isEmpty())
                    emit registrationSettled(false);
                else
                    registerWithWatcher();
            });
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!m_serviceName.isEmpty())
        QDBusConnection::sessionBus().unregisterService(m_serviceName);
}

bool StatusNotifierItem::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The process id keeps names apart: process 4321 gets org.kde.StatusNotifierItem-4321-1.
    m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    // The objects are exported before the name is claimed, so whoever sees the name finds them in
    // place. The first failure stops the chain.
    if (!bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors) ||
        !bus.registerObject(menuObjectPath(), m_menu, QDBusConnection::ExportAdaptors) ||
        !bus.registerService(m_serviceName))
        return false;
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                       watcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call.setArguments({m_serviceName});
    // Not waited for, so true from publish() says the item is on the bus, not that a watcher
    // accepted it.
    auto *pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, callTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        m_registered = !finished->isError();
        emit registrationSettled(m_registered);
    });
}

void StatusNotifierItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit m_adaptor->NewTitle();
    emit m_adaptor->NewToolTip();
    // This signal carries its values along, so the unchanged guide is sent with the title.
    emit m_adaptor->XAyatanaNewLabel(m_title, m_labelGuide);
}

void StatusNotifierItem::setLabelGuide(const QString &guide)
{
    if (guide == m_labelGuide)
        return;
    m_labelGuide = guide;
    emit m_adaptor->XAyatanaNewLabel(m_title, m_labelGuide);
}

bool StatusNotifierItem::addIcon(const QString &name, const QList<QImage> &images)
{
    return m_iconTheme.add(name, images);
}

void StatusNotifierItem::setIcon(const QString &name, const QList<QImage> &images)
{
    m_iconName = name;
    m_iconImages = images;
    emit m_adaptor->NewIcon();
    emit m_adaptor->NewToolTip();
}

// Empty unless the icon theme holds the name, even when setIcon has stored one.
QString StatusNotifierItem::iconName() const
{
    return m_iconTheme.contains(m_iconName) ? m_iconName : QString();
}
