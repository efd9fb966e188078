#include "reminders/AttendanceNotifications.h"

#include "config.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString serverService = QStringLiteral("org.freedesktop.Notifications");
const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");
const QString serverInterface = QStringLiteral("org.freedesktop.Notifications");

// Qt's default of 25 s would leave a reminder check hanging on a stuck server.
constexpr int callTimeoutMs = 3000;

QDBusPendingCall callServer(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(serverService, serverPath, serverInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().asyncCall(call, callTimeoutMs);
}

NotificationError describe(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return {QStringLiteral("通知服务没有响应")};
    case QDBusError::Disconnected:
        return {QStringLiteral("无法连接桌面会话总线")};
    default:
        return {QStringLiteral("通知服务返回错误（%1）").arg(error.name())};
    }
}

bool meansNoServer(const QDBusError &error)
{
    return error.type() == QDBusError::ServiceUnknown;
}

} // namespace

AttendanceNotifications::AttendanceNotifications(QObject *parent) : QObject(parent) {}

QString AttendanceNotifications::reminderTitle(int target)
{
    return QStringLiteral("已打卡") + QString::asprintf("%g", target / 60.0) + QStringLiteral("h，记得打下班卡");
}

QCoro::Task<Result<bool, NotificationError>> AttendanceNotifications::authorize()
{
    const QDBusPendingReply<QStringList> reply = co_await callServer(QStringLiteral("GetCapabilities"));
    if (!reply.isError())
        co_return true;
    if (meansNoServer(reply.error()))
        co_return false;
    co_return describe(reply.error());
}

QCoro::Task<Result<bool, NotificationError>> AttendanceNotifications::send(std::optional<int> target, QString identifier)
{
    const QPointer<AttendanceNotifications> self(this);
    const Result<bool, NotificationError> permitted = co_await authorize();
    if (!self || !permitted.ok() || !permitted.value())
        co_return permitted;

    const QString title = target ? reminderTitle(*target) : QStringLiteral("蓝杉杉考勤 · 通知测试");
    const QString body = target ? QStringLiteral("暂未查询到下班卡。请打开飞书核对，先打卡，避免忘记。")
                                : QStringLiteral("通知测试成功。到达5h、7.5h、9h且未查询到下班卡时，将在这里提醒。");
    const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
                            {QStringLiteral("desktop-entry"), QStringLiteral(DYX_PROGRAM_NAME)}};
    const QVariantList arguments{QStringLiteral("蓝杉杉考勤"), m_shownIds.value(identifier, 0u), QString(), title,
                                 body, QStringList(), hints, -1};
    const QDBusPendingReply<uint> reply = co_await callServer(QStringLiteral("Notify"), arguments);
    if (reply.isError())
        co_return meansNoServer(reply.error()) ? Result<bool, NotificationError>(false) : describe(reply.error());
    if (self)
        m_shownIds.insert(identifier, reply.value());
    co_return true;
}
