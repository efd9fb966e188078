/*
 * Asks the bus for the published Status property and turns the answer into a line for a bar. fetch
 * makes one asynchronous property call and hands the text to parse; a missing connection, an
 * error, a timeout and unusable text all end as nullopt. Callers can then put notRunning in its
 * place, and line prints either object the same way.
 */
#include "app/RunningStatus.h"

#include "app/SingleInstance.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonDocument>

namespace RunningStatus {

namespace {

// A program that holds the name answers in about a millisecond; one that hangs must not hold up a bar.
constexpr int answerTimeoutMs = 1000;

} // namespace

QCoro::Task<std::optional<QJsonObject>> fetch(QDBusConnection bus)
{
    if (!bus.isConnected())
        co_return std::nullopt;
    QDBusMessage get =
        QDBusMessage::createMethodCall(SingleInstance::busName(), SingleInstance::objectPath(),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << SingleInstance::busName() << QStringLiteral("Status");
    // Otherwise the bus might start the program just to answer, if it has a service file for the
    // name.
    get.setAutoStartService(false);
    const QDBusMessage reply = co_await bus.asyncCall(get, answerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    // Get wraps the property in a variant, so it is unwrapped before it is read as text.
    co_return parse(reply.arguments().constFirst().value<QDBusVariant>().variant().toString());
}

std::optional<QJsonObject> parse(const QString &published)
{
    const QJsonDocument document = QJsonDocument::fromJson(published.toUtf8());
    if (!document.isObject() || !document.object().value(QStringLiteral("text")).isString())
        return std::nullopt;
    return document.object();
}

QJsonObject notRunning()
{
    // The same keys as StatusLine::describe, so a bar module finds each field whether or not the
    // program runs.
    return {{"text", QStringLiteral("考勤 未运行")},
            {"tooltip", QStringLiteral("蓝杉杉考勤没有运行")},
            {"class", QStringLiteral("not-running")},
            {"worked", QString()},
            {"next", QJsonObject{{"label", QString()}, {"value", QString()}}},
            {"departures", QJsonObject()},
            {"message", QString()}};
}

QByteArray line(const QJsonObject &status, bool json)
{
    // One status per line, whatever the text holds.
    QByteArray text = json ? QJsonDocument(status).toJson(QJsonDocument::Compact)
                           : status.value(QStringLiteral("text")).toString().simplified().toUtf8();
    return text + '\n';
}

} // namespace RunningStatus
