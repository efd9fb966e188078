#include "app/RunningStatus.h"

#include "app/SingleInstance.h"
#include "app/TrayOwner.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonDocument>

namespace RunningStatus {

namespace {

// A program that holds the name answers in about a millisecond; one that hangs must not hold up a bar.
constexpr int answerTimeoutMs = 1000;

// Markup made plain text, with the characters that were already escaped kept as they were.
QString escapedAgain(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.toHtmlEscaped();
}

} // namespace

QCoro::Task<std::optional<QJsonObject>> fetch(QDBusConnection bus)
{
    // Another program that holds the name is not asked: its line could say anything.
    const std::optional<TrayOwner::Owner> owner = co_await TrayOwner::find(bus);
    if (!owner || !owner->ours)
        co_return std::nullopt;
    QDBusMessage get =
        QDBusMessage::createMethodCall(owner->uniqueName, SingleInstance::objectPath(),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << SingleInstance::busName() << QStringLiteral("Status");
    get.setAutoStartService(false);
    const QDBusMessage reply = co_await bus.asyncCall(get, answerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    co_return parse(reply.arguments().constFirst().value<QDBusVariant>().variant().toString());
}

std::optional<QJsonObject> parse(const QString &published)
{
    const QJsonDocument document = QJsonDocument::fromJson(published.toUtf8());
    if (!document.isObject() || !document.object().value(QStringLiteral("text")).isString())
        return std::nullopt;
    // Bars read the text and the tooltip as markup. Ours holds none in its text and only escaped
    // characters in its tooltip, so passing them on unchanged to a bar rests on the publisher alone.
    QJsonObject status = document.object();
    status.insert(QStringLiteral("text"), status.value(QStringLiteral("text")).toString().toHtmlEscaped());
    status.insert(QStringLiteral("tooltip"), escapedAgain(status.value(QStringLiteral("tooltip")).toString()));
    return status;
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
