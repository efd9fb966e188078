/*
 * Keeps one cached scheme in step with the desktop portal over the session bus. Two paths feed it:
 * the one-time read in follow() and the change signal that follow() subscribes to. Both unwrap
 * their value with fromPortalValue() and store it through setScheme(), which alone writes the
 * cache and announces changes. Nothing arrives until follow() has been called.
 */
#include "platform/look/DesktopColorScheme.h"

#include "platform/portal/DesktopPortal.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace {

using DesktopPortal::appearanceGroup;
using DesktopPortal::settingsInterface;
const QString colorSchemeKey = QStringLiteral("color-scheme");

// A portal that is starting or stuck must not keep the panel waiting for its colours.
constexpr int callTimeoutMs = 3000;

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject *parent) : QObject(parent) {}

QCoro::Task<> DesktopColorScheme::follow()
{
    // The slot below is named as a string and looked up at run time, so a change to its name or
    // parameters has to be repeated there or the connection fails without a compile error.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Subscribed first, so a change made while the value is read is not lost.
    bus.connect(DesktopPortal::service, DesktopPortal::path, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path, settingsInterface,
                                                       QStringLiteral("Read"));
    call.setArguments({appearanceGroup, colorSchemeKey});
    // The coroutine may resume after this object is gone; the guard lives in the coroutine's own
    // frame, so it can be tested before any member is touched.
    const QPointer<DesktopColorScheme> self(this);
    const QDBusPendingReply<QDBusVariant> reply = co_await bus.asyncCall(call, callTimeoutMs);
    if (self && reply.isValid())
        setScheme(fromPortalValue(QVariant::fromValue(reply.value())));
}

DesktopColorScheme::Scheme DesktopColorScheme::fromPortalValue(const QVariant &value)
{
    QVariant inner = value;
    // Two layers at most are peeled: a variant in a variant holding 1 takes two passes and gives
    // Dark. A third layer would stay wrapped and end as no preference.
    for (int depth = 0; depth < 2 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    if (inner.metaType() != QMetaType::fromType<uint>())
        return Scheme::NoPreference;
    switch (inner.toUInt()) {
    case 1:
        return Scheme::Dark;
    case 2:
        return Scheme::Light;
    default:
        return Scheme::NoPreference;
    }
}

// The signal is subscribed without a filter on its arguments, so changes of unrelated settings
// arrive here too and are dropped by group and key.
void DesktopColorScheme::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        setScheme(fromPortalValue(QVariant::fromValue(value)));
}

void DesktopColorScheme::setScheme(Scheme scheme)
{
    if (scheme == m_scheme)
        return;
    // Stored before the signal, so that a listener calling scheme() sees the new value.
    m_scheme = scheme;
    emit schemeChanged();
}
