/*
 * Talks to the session bus's notification server without blocking the event loop. Showing a
 * notification first asks for the server's capabilities, so that a missing server is reported
 * before anything is sent, and then sends the notification. Both calls share one helper and one
 * time limit, and their D-Bus errors become the same kind of outcome. The id that the server
 * returns is kept under the replace key, and the next notification with that key passes it back.
 */
#include "platform/notifications/DesktopNotifications.h"

#include "platform/notifications/NotificationNames.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Qt's default of 25 s would leave a reminder check hanging on a stuck server.
constexpr int callTimeoutMs = 3000;

QDBusPendingCall callServer(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(NotificationNames::service, NotificationNames::path,
                                                       NotificationNames::interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().asyncCall(call, callTimeoutMs);
}

// Only an unowned service name counts as having no server, and it carries no text. Everything else
// is a failure with a message for the user; an unlisted error shows its D-Bus name.
DesktopNotifications::Outcome failure(const QDBusError &error)
{
    using Status = DesktopNotifications::Outcome::Status;
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
        return {Status::NoServer};
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return {Status::Failed, QStringLiteral("通知服务没有响应")};
    case QDBusError::Disconnected:
        return {Status::Failed, QStringLiteral("无法连接桌面会话总线")};
    default:
        return {Status::Failed, QStringLiteral("通知服务返回错误（%1）").arg(error.name())};
    }
}

// The installed icon's file, as a URI that every server reads (dunst, for one, looks up names only in
// the folders its configuration lists); the bare name when the icon is not installed.
QString iconReference(const QString &name)
{
    const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(name));
    return file.isEmpty() ? name : QUrl::fromLocalFile(file).toString();
}

} // namespace

DesktopNotifications::DesktopNotifications(QString appName, const QString &appIcon, QVariantMap hints, QObject *parent)
    : QObject(parent), m_appName(std::move(appName)), m_appIcon(iconReference(appIcon)), m_hints(std::move(hints))
{
}

QCoro::Task<DesktopNotifications::Outcome> DesktopNotifications::available()
{
    // Only whether the call succeeds matters here; the capabilities themselves are dropped.
    const QDBusPendingReply<QStringList> reply = co_await callServer(QStringLiteral("GetCapabilities"));
    co_return reply.isError() ? failure(reply.error()) : Outcome{};
}

QCoro::Task<DesktopNotifications::Outcome> DesktopNotifications::show(QString replaceKey, QString title, QString body)
{
    // This object may be destroyed while the coroutine is suspended, so members are touched only
    // after checking this pointer.
    const QPointer<DesktopNotifications> self(this);
    const Outcome server = co_await available();
    if (!self || server.status != Outcome::Status::Done)
        co_return server;

    // The variants' types form the call's D-Bus signature, so the id must stay unsigned. A key not
    // seen before gives 0, which asks for a new notification; -1 leaves the expiry to the server.
    const QVariantList arguments{
        m_appName, m_shownIds.value(replaceKey, 0u), m_appIcon, title, body, QStringList(), m_hints, -1};
    const QDBusPendingReply<uint> reply = co_await callServer(QStringLiteral("Notify"), arguments);
    if (reply.isError())
        co_return failure(reply.error());
    // Checked again because the second wait could also outlive the object.
    if (self)
        m_shownIds.insert(replaceKey, reply.value());
    co_return Outcome{};
}
