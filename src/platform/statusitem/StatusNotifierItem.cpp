#include "platform/statusitem/StatusNotifierItem.h"

#include "platform/statusitem/DBusMenu.h"
#include "platform/statusitem/StatusItemTypes.h"
#include "platform/statusitem/StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

using StatusItemNames::watcherInterface;
using StatusItemNames::watcherPath;
using StatusItemNames::watcherService;
constexpr int callTimeoutMs = 3000;
// A watcher that drops the item right after taking it (GNOME's AppIndicator extension does when our
// answers reach it before it has seen our name) takes it when asked again a moment later; one that
// keeps dropping it is given up on.
constexpr int registerAgainDelayMs = 1000;
constexpr int registrationsAfterDropAllowed = 5;
// Desktops' tokens are a few dozen characters.
constexpr qsizetype maxActivationTokenLength = 256;
const char activationTokenVariable[] = "XDG_ACTIVATION_TOKEN";

} // namespace

StatusNotifierItem::StatusNotifierItem(QString id, QObject *parent)
    : QObject(parent),
      m_id(std::move(id)),
      m_adaptor(new StatusNotifierItemAdaptor(this)),
      m_menu(new DBusMenu(this)),
      m_watcherWatcher(watcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange)
{
    registerStatusItemTypes();
    connect(&m_watcherWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                m_registered = false;
                m_registrationsAfterDrop = 0;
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
    m_serviceName = StatusItemNames::itemService(QCoreApplication::applicationPid());
    if (!bus.registerObject(StatusItemNames::itemPath, this, QDBusConnection::ExportAdaptors) ||
        !bus.registerObject(StatusItemNames::menuPath, m_menu, QDBusConnection::ExportAdaptors) ||
        !bus.registerService(m_serviceName))
        return false;
    // Watchers name a dropped item by the name it registered with, or by its bus's own name, and may
    // add its object path.
    bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierItemUnregistered"), this,
                SLOT(registerAgainIfDropped(QString)));
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerAgainIfDropped(const QString &item)
{
    const QString service = item.section(QLatin1Char('/'), 0, 0);
    if (!m_registered || (service != m_serviceName && service != QDBusConnection::sessionBus().baseService()))
        return;
    m_registered = false;
    if (++m_registrationsAfterDrop > registrationsAfterDropAllowed) {
        emit registrationSettled(false);
        return;
    }
    QTimer::singleShot(registerAgainDelayMs, this, &StatusNotifierItem::registerWithWatcher);
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherInterface,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call.setArguments({m_serviceName});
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

QString StatusNotifierItem::iconName() const
{
    return m_iconTheme.contains(m_iconName) ? m_iconName : QString();
}

bool StatusNotifierItem::isActivationToken(const QString &token)
{
    return !token.isEmpty() && token.size() <= maxActivationTokenLength &&
           std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

void StatusNotifierItem::setActivationToken(const QString &token)
{
    m_activationToken = isActivationToken(token) ? token.toLatin1() : QByteArray();
}

void StatusNotifierItem::activate(int x, int y)
{
    // Qt's Wayland support takes the token from the environment when the click shows a window; it is
    // there only meanwhile, so that it is used once and no program started later inherits it.
    if (!m_activationToken.isEmpty())
        qputenv(activationTokenVariable, std::exchange(m_activationToken, {}));
    emit activated(x, y);
    qunsetenv(activationTokenVariable);
}
