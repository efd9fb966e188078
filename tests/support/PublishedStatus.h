#pragma once

#include "app/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// What the running tray program publishes of its day on the session bus, as a bar's status line reads
// it; empty when nobody answers within a few seconds.
inline QJsonObject publishedStatus()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(SingleInstance::busName(), SingleInstance::objectPath(),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << SingleInstance::busName() << QStringLiteral("Status");
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(get, 2000);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 3000))
        return {};
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QString text = reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    return QJsonDocument::fromJson(text.toUtf8()).object();
}
